-- Carcasses counted as heads entering an order of the slaughter lines: the
-- carcass weighing, its slaughter record, lot and cattle purchase order, the
-- slaughter destinations and the sales order's destination.

CREATE TABLE IF NOT EXISTS kovar_pec.carcaca_pesagem (
  id_carcaca_pesagem numeric(13) PRIMARY KEY
);
ALTER TABLE kovar_pec.carcaca_pesagem ADD COLUMN IF NOT EXISTS peso1 numeric(15,3);
ALTER TABLE kovar_pec.carcaca_pesagem ADD COLUMN IF NOT EXISTS peso2 numeric(15,3);

CREATE TABLE IF NOT EXISTS kovar_pec.ordem_compra_gado (
  id_ordem_compra_gado numeric(12) PRIMARY KEY
);
ALTER TABLE kovar_pec.ordem_compra_gado ADD COLUMN IF NOT EXISTS data_abate timestamp(0);
ALTER TABLE kovar_pec.ordem_compra_gado ADD COLUMN IF NOT EXISTS codigo_empresa numeric(6);

CREATE TABLE IF NOT EXISTS kovar_pec.destino_abate (
  id_destino_abate numeric(10) PRIMARY KEY
);
ALTER TABLE kovar_pec.destino_abate ADD COLUMN IF NOT EXISTS descricao varchar(200);
ALTER TABLE kovar_pec.destino_abate ADD COLUMN IF NOT EXISTS modelo_rastreabilidade varchar(1);
ALTER TABLE kovar_pec.destino_abate ADD COLUMN IF NOT EXISTS mercado_interno numeric(1) DEFAULT 0;
ALTER TABLE kovar_pec.destino_abate ADD COLUMN IF NOT EXISTS tipo_destino varchar(1);

CREATE TABLE IF NOT EXISTS kovar_pec.lote_abate (
  id_lote_abate numeric(12) PRIMARY KEY
);
ALTER TABLE kovar_pec.lote_abate ADD COLUMN IF NOT EXISTS id_ordem_compra_gado numeric(12);
ALTER TABLE kovar_pec.lote_abate ADD COLUMN IF NOT EXISTS id_destino_abate numeric(10);

ALTER TABLE kovar_pec.registro_abate ADD COLUMN IF NOT EXISTS id_lote_abate numeric(12);
ALTER TABLE kovar_pec.registro_abate ADD COLUMN IF NOT EXISTS id_carcaca_pesagem numeric(13);
ALTER TABLE kovar_pec.registro_abate ADD COLUMN IF NOT EXISTS resultado_classificacao varchar(2);

CREATE TABLE IF NOT EXISTS kovar_ven.ordem_venda (
  id_ordem_venda numeric(10) PRIMARY KEY
);
ALTER TABLE kovar_ven.ordem_venda ADD COLUMN IF NOT EXISTS id_destino_abate numeric(10);
