-- The label screen's tare, standard weight, dates, lot choice and print
-- layout: the switches it reads of the operator and the order item (the
-- company's are with the screen's set-up).

-- The operator may change the print date, reprint labels.
ALTER TABLE kovar_rh.funcionario ADD COLUMN IF NOT EXISTS permite_alterar_data_impressa numeric(1);
ALTER TABLE kovar_rh.funcionario ADD COLUMN IF NOT EXISTS permite_reimpressao_etiquetas numeric(1);

-- The order item's label layouts (the reprocess one apart).
ALTER TABLE kovar_pcp.item_tabela_pcp ADD COLUMN IF NOT EXISTS id_layout_exp numeric(10);
ALTER TABLE kovar_pcp.item_tabela_pcp ADD COLUMN IF NOT EXISTS id_layout_exp_reprocesso numeric(10);

-- Industrial containers a product may be weighed in, with its rods: the
-- product's switch and weight per rod; each box keeps its container and rod
-- count (kovar_pcp.lote_entrada).
CREATE TABLE IF NOT EXISTS kovar_pcp.recipiente_industrial (
  id_recipiente_industrial numeric(10) PRIMARY KEY,
  codigo numeric(10) NOT NULL UNIQUE,
  descricao varchar(200),
  peso numeric(15,4) DEFAULT 0
);
ALTER TABLE kovar_ven.produto ADD COLUMN IF NOT EXISTS utiliza_recipiente_industrial numeric(1);
ALTER TABLE kovar_ven.produto ADD COLUMN IF NOT EXISTS tara_vara numeric(15,4);
