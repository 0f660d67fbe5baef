-- The slaughter lots a box's pieces came from: the lots of an order's raw
-- material, their sequence and number, and the destination's rule that asks
-- the label station for them.
ALTER TABLE kovar_pec.lote_abate ADD COLUMN IF NOT EXISTS numero_lote numeric(12);
ALTER TABLE kovar_pec.lote_abate ADD COLUMN IF NOT EXISTS sequencia numeric(10);
CREATE INDEX IF NOT EXISTS lote_abate_sequencia_ix ON kovar_pec.lote_abate (sequencia);

CREATE TABLE IF NOT EXISTS kovar_pcp.ordem_producao_lote (
  id_ordem_producao_lote numeric(12) PRIMARY KEY,
  id_ordem_producao numeric(12) NOT NULL,
  id_lote_abate numeric(12) NOT NULL
);
CREATE INDEX IF NOT EXISTS ordem_producao_lote_ordem_ix ON kovar_pcp.ordem_producao_lote (id_ordem_producao);

ALTER TABLE kovar_pec.destino_abate ADD COLUMN IF NOT EXISTS lote_abate_testeira numeric(1);
