-- The receiving order a production order works on: the box request of the
-- label screen carries it when the line requires it.
ALTER TABLE kovar_pcp.ordem_producao ADD COLUMN IF NOT EXISTS id_recepcao_produto numeric(12);
ALTER TABLE kovar_pcp.ordem_producao ADD COLUMN IF NOT EXISTS id_recepcao_item_rastreado numeric(12);
