-- Label layouts of the new format, the station's printer resolution and the
-- traced receptions whose balance the label checks read.

-- Layout data query and its ZPL template per printer resolution.
ALTER TABLE kovar_ven.layout_exp ADD COLUMN IF NOT EXISTS novo_layout numeric(1);
ALTER TABLE kovar_ven.layout_exp ADD COLUMN IF NOT EXISTS sql text;
ALTER TABLE kovar_ven.layout_exp ADD COLUMN IF NOT EXISTS layout_etiqueta text;
ALTER TABLE kovar_ven.layout_exp ADD COLUMN IF NOT EXISTS layout_etiqueta_300dpi text;
ALTER TABLE kovar_ven.layout_exp ADD COLUMN IF NOT EXISTS layout_etiqueta_600dpi text;

-- Station record: its id is the layout parameter MAQUINA; the resolution
-- '1' = 203 dpi, '2' = 300 dpi, '3' = 600 dpi.
CREATE TABLE IF NOT EXISTS kovar_pcp.parametro_balanca (
  id_parametro_balanca numeric(10) PRIMARY KEY
);
ALTER TABLE kovar_pcp.parametro_balanca ADD COLUMN IF NOT EXISTS estacao varchar(60);
ALTER TABLE kovar_pcp.parametro_balanca ADD COLUMN IF NOT EXISTS codigo_empresa numeric(6);
ALTER TABLE kovar_pcp.parametro_balanca ADD COLUMN IF NOT EXISTS resolucao_impressora_zebra varchar(1);

-- Traced receptions: the received product and its traced items; boxes point
-- at the item they were received as or produced from.
CREATE TABLE IF NOT EXISTS kovar_ven.recepcao_produto (
  id_recepcao_produto numeric(12) PRIMARY KEY,
  codigo_empresa numeric(6),
  data_recepcao timestamp(0),
  numero_documento varchar(30),
  numero_sif varchar(20)
);
CREATE SEQUENCE IF NOT EXISTS kovar_ven.sq_recepcao_produto;
CREATE TABLE IF NOT EXISTS kovar_pcp.recepcao_item_rastreado (
  id_recepcao_item_rastreado numeric(12) PRIMARY KEY,
  id_recepcao_produto numeric(12) NOT NULL,
  sequencial_produto numeric(10) NOT NULL,
  lote varchar(30),
  data_producao timestamp(0),
  data_validade timestamp(0),
  peso numeric(15,3),
  ignorar_recepcao numeric(1) DEFAULT 0
);
CREATE INDEX IF NOT EXISTS recepcao_item_rastreado_recepcao_ix
  ON kovar_pcp.recepcao_item_rastreado (id_recepcao_produto);
CREATE SEQUENCE IF NOT EXISTS kovar_pcp.sq_recepcao_item_rastreado;

ALTER TABLE kovar_ven.produto ADD COLUMN IF NOT EXISTS codigo_unidade_medida varchar(6);
ALTER TABLE kovar_pcp.lote_entrada ADD COLUMN IF NOT EXISTS peso numeric(15,3);
ALTER TABLE kovar_pcp.lote_entrada ADD COLUMN IF NOT EXISTS id_tabela_pcp numeric(10);
ALTER TABLE kovar_pcp.lote_entrada ADD COLUMN IF NOT EXISTS id_rastreio_origem numeric(12);
ALTER TABLE kovar_pcp.lote_entrada ADD COLUMN IF NOT EXISTS id_item_recepcao_produto numeric(12);
ALTER TABLE kovar_pcp.lote_entrada ADD COLUMN IF NOT EXISTS id_item_lote_devolucao numeric(12);
CREATE INDEX IF NOT EXISTS lote_entrada_rastreio_origem_ix ON kovar_pcp.lote_entrada (id_rastreio_origem);
