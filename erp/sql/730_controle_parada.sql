-- Production stops: a station idle past the company's time (minutes; none or
-- 0: 30 seconds) or declared stopped records a stop of its line and order,
-- closed with the reason the operator names.
ALTER TABLE kovar_pcp.parametros ADD COLUMN IF NOT EXISTS tempo_ocioso_ctrl_paradas numeric(5);
ALTER TABLE kovar_pcp.parametros ADD COLUMN IF NOT EXISTS utiliza_controle_paradas numeric(1) DEFAULT 0;

CREATE TABLE IF NOT EXISTS kovar_pcp.categoria_parada (
  id_categoria_parada numeric(10) PRIMARY KEY,
  descricao varchar(100) NOT NULL
);
CREATE TABLE IF NOT EXISTS kovar_pcp.categoria_parada_motivo (
  id_categoria_parada_motivo numeric(10) PRIMARY KEY,
  id_categoria_parada numeric(10) NOT NULL REFERENCES kovar_pcp.categoria_parada (id_categoria_parada),
  descricao varchar(100) NOT NULL
);
CREATE INDEX IF NOT EXISTS categoria_parada_motivo_cat_ix
  ON kovar_pcp.categoria_parada_motivo (id_categoria_parada);

-- origem_parada: 1 a production-exit station, 0 a deboning intake.
CREATE TABLE IF NOT EXISTS kovar_pcp.controle_parada_producao (
  id_controle_parada_producao numeric(12) PRIMARY KEY,
  id_linha_producao numeric(10),
  id_tabela_pcp numeric(10),
  estacao_trabalho varchar(100) NOT NULL,
  data_hora_inicio timestamp(0) NOT NULL,
  operador varchar(128),
  origem_parada numeric(1),
  data_hora_final timestamp(0),
  id_categoria_parada_motivo numeric(10) REFERENCES kovar_pcp.categoria_parada_motivo (id_categoria_parada_motivo)
);
CREATE SEQUENCE IF NOT EXISTS kovar_pcp.sq_controle_parada_producao;
-- The station's open stop is looked up at every monitoring start.
CREATE INDEX IF NOT EXISTS controle_parada_producao_aberta_ix
  ON kovar_pcp.controle_parada_producao (estacao_trabalho) WHERE data_hora_final IS NULL;

-- Deboning intake weighings carry their station and moment.
ALTER TABLE kovar_pec.pesagem_desossa ADD COLUMN IF NOT EXISTS nome_terminal varchar(100);
ALTER TABLE kovar_pec.pesagem_desossa ADD COLUMN IF NOT EXISTS data_movimento timestamp(0);
