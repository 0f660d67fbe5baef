-- The label screen's box confirmation and label request: the print date
-- window and the per-box product confirmation of the company's parameters,
-- whether a product's production label is printed, the raw-material return
-- of a lot, and an order item's secondary layout.
ALTER TABLE kovar_pcp.parametros ADD COLUMN IF NOT EXISTS dias_limite_producao numeric(5);
ALTER TABLE kovar_pcp.parametros ADD COLUMN IF NOT EXISTS confirmar_produto_saida_prod numeric(1);
ALTER TABLE kovar_pcp.parametros ADD COLUMN IF NOT EXISTS reclassificacao numeric(10);
ALTER TABLE kovar_ven.produto ADD COLUMN IF NOT EXISTS imprimir_etiqueta_producao numeric(1) DEFAULT 1;
ALTER TABLE kovar_pcp.parametro_lote ADD COLUMN IF NOT EXISTS retorno_materia_prima numeric(1);
ALTER TABLE kovar_pcp.item_tabela_pcp ADD COLUMN IF NOT EXISTS id_layout_exp_secundario numeric(10);
