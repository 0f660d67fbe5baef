-- Carcasses counted as heads entering an order of the slaughter lines: the
-- carcass weighing, its slaughter record, lot and cattle purchase order, the
-- slaughter destinations and the sales order's destination; what the
-- weighing screens read of a carcass label: species, slaughter lines, check
-- weighings, chamber openings, anomalies and the traceability compositions.

-- sequencial_produto_carcaca_1/_2: the stock product each side (hot weight
-- peso1/peso2) was classified into.
CREATE TABLE IF NOT EXISTS kovar_pec.carcaca_pesagem (
  id_carcaca_pesagem numeric(13) PRIMARY KEY,
  sequencial_produto_carcaca_1 numeric(10),
  sequencial_produto_carcaca_2 numeric(10)
);
ALTER TABLE kovar_pec.carcaca_pesagem ADD COLUMN IF NOT EXISTS peso1 numeric(15,3);
ALTER TABLE kovar_pec.carcaca_pesagem ADD COLUMN IF NOT EXISTS peso2 numeric(15,3);

CREATE TABLE IF NOT EXISTS kovar_pec.ordem_compra_gado (
  id_ordem_compra_gado numeric(12) PRIMARY KEY
);
ALTER TABLE kovar_pec.ordem_compra_gado ADD COLUMN IF NOT EXISTS data_abate timestamp(0);
ALTER TABLE kovar_pec.ordem_compra_gado ADD COLUMN IF NOT EXISTS codigo_empresa numeric(6);
-- tipo_abate 'T': slaughtered for a third party, the owner's cattle; its
-- pieces enter the warehouse related to the owner.
ALTER TABLE kovar_pec.ordem_compra_gado ADD COLUMN IF NOT EXISTS tipo_abate varchar(1);
ALTER TABLE kovar_pec.ordem_compra_gado ADD COLUMN IF NOT EXISTS id_entidade_proprietario numeric(10);
ALTER TABLE kovar_mat.almoxarifado ADD COLUMN IF NOT EXISTS id_entidade_relacionada numeric(10);

CREATE TABLE IF NOT EXISTS kovar_pec.destino_abate (
  id_destino_abate numeric(10) PRIMARY KEY
);
ALTER TABLE kovar_pec.destino_abate ADD COLUMN IF NOT EXISTS descricao varchar(200);
ALTER TABLE kovar_pec.destino_abate ADD COLUMN IF NOT EXISTS modelo_rastreabilidade varchar(1);
ALTER TABLE kovar_pec.destino_abate ADD COLUMN IF NOT EXISTS mercado_interno numeric(1) DEFAULT 0;
ALTER TABLE kovar_pec.destino_abate ADD COLUMN IF NOT EXISTS tipo_destino varchar(1);
-- 1 or no destination: a quarter's product must be of the carcass's sex
ALTER TABLE kovar_pec.destino_abate ADD COLUMN IF NOT EXISTS validar_sexo_carcaca_quarteio numeric(1);

CREATE TABLE IF NOT EXISTS kovar_pec.lote_abate (
  id_lote_abate numeric(12) PRIMARY KEY
);
ALTER TABLE kovar_pec.lote_abate ADD COLUMN IF NOT EXISTS id_ordem_compra_gado numeric(12);
ALTER TABLE kovar_pec.lote_abate ADD COLUMN IF NOT EXISTS id_destino_abate numeric(10);

ALTER TABLE kovar_pec.registro_abate ADD COLUMN IF NOT EXISTS id_lote_abate numeric(12);
ALTER TABLE kovar_pec.registro_abate ADD COLUMN IF NOT EXISTS id_carcaca_pesagem numeric(13);
-- A weighing's row check finds the carcass of the carcass weighing it names.
CREATE INDEX IF NOT EXISTS registro_abate_carcaca_pesagem_ix ON kovar_pec.registro_abate (id_carcaca_pesagem);
ALTER TABLE kovar_pec.registro_abate ADD COLUMN IF NOT EXISTS resultado_classificacao varchar(2);

CREATE TABLE IF NOT EXISTS kovar_ven.ordem_venda (
  id_ordem_venda numeric(10) PRIMARY KEY
);
ALTER TABLE kovar_ven.ordem_venda ADD COLUMN IF NOT EXISTS id_destino_abate numeric(10);

-- Cattle species: the carcass raw-material product of each and its sex.
CREATE TABLE IF NOT EXISTS kovar_pec.especie_gado (
  id_especie_gado numeric(10) PRIMARY KEY,
  descricao varchar(200),
  sequencial_produto numeric(10),
  sexo varchar(1)
);

-- Slaughter lines (rails) of the slaughter floor.
CREATE TABLE IF NOT EXISTS kovar_pec.linha_abate (
  id_linha_abate numeric(10) PRIMARY KEY,
  descricao varchar(200)
);

-- Check weighings of a carcass side after chilling: the cold weight and
-- whether it was released ('L').
CREATE TABLE IF NOT EXISTS kovar_pec.carcaca_pesagem_conferencia (
  id_carcaca_pesagem_conferencia numeric(12) PRIMARY KEY,
  id_carcaca_pesagem numeric(13),
  id_registro_abate numeric(13),
  banda numeric(2),
  peso_conferencia numeric(15,3),
  situacao varchar(1)
);
CREATE INDEX IF NOT EXISTS carcaca_pesagem_conferencia_registro_ix
  ON kovar_pec.carcaca_pesagem_conferencia (id_registro_abate, banda);

-- The carcass sides taken out at each opening of a chilling chamber and
-- whether each must be check-weighed before quartering.
CREATE TABLE IF NOT EXISTS kovar_pec.historico_abertura_camara_item (
  id_historico_abertura_camara numeric(12) NOT NULL,
  id_registro_abate numeric(13) NOT NULL,
  banda numeric(2) NOT NULL,
  conferir_pesagem numeric(1) DEFAULT 0,
  PRIMARY KEY (id_historico_abertura_camara, id_registro_abate, banda)
);
CREATE INDEX IF NOT EXISTS historico_abertura_camara_item_registro_ix
  ON kovar_pec.historico_abertura_camara_item (id_registro_abate, banda);

-- Anomalies found on a carcass: each downgrade motive (its sigla).
CREATE TABLE IF NOT EXISTS kovar_pec.historico_anomalia (
  id_historico_anomalia numeric(12) PRIMARY KEY,
  id_registro_abate numeric(13) NOT NULL,
  motivo_desclassificacao varchar(10)
);
CREATE INDEX IF NOT EXISTS historico_anomalia_registro_ix ON kovar_pec.historico_anomalia (id_registro_abate);

-- The products a product is made of, for traceability.
CREATE TABLE IF NOT EXISTS kovar_ven.composicao_rastreabilidade (
  sequencial_produto numeric(10) NOT NULL,
  sequencial_produto_filho numeric(10) NOT NULL,
  PRIMARY KEY (sequencial_produto, sequencial_produto_filho)
);

-- The slaughter lines a product may be quartered from (none: any line).
CREATE TABLE IF NOT EXISTS kovar_pcp.parametro_quarteio_linha (
  sequencial_produto numeric(10) NOT NULL,
  id_linha_abate numeric(10) NOT NULL,
  PRIMARY KEY (sequencial_produto, id_linha_abate)
);

-- KOVAR_PEC.PARAMETROS: the slaughter parameters of a company; the carcass
-- classification labels are printed with their layout, so many copies.
CREATE TABLE IF NOT EXISTS kovar_pec.parametros (
  codigo_empresa numeric(6) PRIMARY KEY
);
ALTER TABLE kovar_pec.parametros ADD COLUMN IF NOT EXISTS layout_etiqueta_classificacao numeric(10);
ALTER TABLE kovar_pec.parametros ADD COLUMN IF NOT EXISTS quantidade_etiquetas numeric(3);
