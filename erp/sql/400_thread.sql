-- Label thread: fixed label layouts (records and their fields), second
-- copies of boxes and the printed marks of the slaughter records.

-- A fixed layout: each record is one output line; fixo = 1 pads its fields.
CREATE TABLE IF NOT EXISTS kovar_ven.layout_exp_registro (
  id_layout_exp_registro numeric(10) PRIMARY KEY,
  id_layout_exp numeric(10) NOT NULL
);
ALTER TABLE kovar_ven.layout_exp_registro ADD COLUMN IF NOT EXISTS ordem numeric(5);
ALTER TABLE kovar_ven.layout_exp_registro ADD COLUMN IF NOT EXISTS fixo numeric(1);
ALTER TABLE kovar_ven.layout_exp_registro ADD COLUMN IF NOT EXISTS descricao varchar(200);
CREATE INDEX IF NOT EXISTS layout_exp_registro_layout_ix ON kovar_ven.layout_exp_registro (id_layout_exp);
CREATE SEQUENCE IF NOT EXISTS kovar_ven.sq_layout_exp_registro;

-- Fields of a record: tipo 'V' a column of the layout's query, 'U' a column
-- holding hexadecimal UTF-16LE text, anything else constant text.
CREATE TABLE IF NOT EXISTS kovar_ven.layout_exp_campo (
  id_layout_exp_campo numeric(10) PRIMARY KEY,
  id_layout_exp_registro numeric(10) NOT NULL
);
ALTER TABLE kovar_ven.layout_exp_campo ADD COLUMN IF NOT EXISTS ordem numeric(5);
ALTER TABLE kovar_ven.layout_exp_campo ADD COLUMN IF NOT EXISTS tipo varchar(1);
ALTER TABLE kovar_ven.layout_exp_campo ADD COLUMN IF NOT EXISTS formato varchar(100);
ALTER TABLE kovar_ven.layout_exp_campo ADD COLUMN IF NOT EXISTS tamanho numeric(5);
ALTER TABLE kovar_ven.layout_exp_campo ADD COLUMN IF NOT EXISTS conteudo varchar(4000);
ALTER TABLE kovar_ven.layout_exp_campo ADD COLUMN IF NOT EXISTS nome varchar(100);
ALTER TABLE kovar_ven.layout_exp_campo ADD COLUMN IF NOT EXISTS elimina_espaco_vazio numeric(1);
CREATE INDEX IF NOT EXISTS layout_exp_campo_registro_ix ON kovar_ven.layout_exp_campo (id_layout_exp_registro);
CREATE SEQUENCE IF NOT EXISTS kovar_ven.sq_layout_exp_campo;

-- Boxes: the second-copy mark.
ALTER TABLE kovar_pcp.lote_entrada ADD COLUMN IF NOT EXISTS segunda_via numeric(1) DEFAULT 0;
ALTER TABLE kovar_pcp.lote_entrada ADD COLUMN IF NOT EXISTS numero_caixa varchar(30);

-- One row per second copy printed.
CREATE SEQUENCE IF NOT EXISTS kovar_pcp.sq_segunda_via;
CREATE TABLE IF NOT EXISTS kovar_pcp.segunda_via (
  id_segunda_via numeric(12) PRIMARY KEY DEFAULT nextval('kovar_pcp.sq_segunda_via')
);
ALTER TABLE kovar_pcp.segunda_via ADD COLUMN IF NOT EXISTS id_lote_entrada numeric(12);
ALTER TABLE kovar_pcp.segunda_via ADD COLUMN IF NOT EXISTS id_motivo_segunda_via numeric(10);
ALTER TABLE kovar_pcp.segunda_via ADD COLUMN IF NOT EXISTS estacao varchar(100);
ALTER TABLE kovar_pcp.segunda_via ADD COLUMN IF NOT EXISTS data_criacao timestamp(0) DEFAULT clock_timestamp()::timestamp(0);
ALTER TABLE kovar_pcp.segunda_via ADD COLUMN IF NOT EXISTS usuario_criacao varchar(128) DEFAULT session_user;
-- The login, also after a SET ROLE (which changes user).
ALTER TABLE kovar_pcp.segunda_via ALTER COLUMN usuario_criacao SET DEFAULT session_user;
CREATE INDEX IF NOT EXISTS segunda_via_lote_entrada_ix ON kovar_pcp.segunda_via (id_lote_entrada);

-- The reasons a second copy is printed for.
CREATE TABLE IF NOT EXISTS kovar_pcp.motivo_segunda_via (
  id_motivo_segunda_via numeric(10) PRIMARY KEY,
  descricao varchar(200)
);

-- Slaughter records: a carcass is its rows with the same first four badge
-- characters, slaughter date and company; imprimiu / segunda_via marks.
-- Its species, sex, place in the day's slaughter, the slaughter line of each
-- side (id_linha_abate_b empty: both sides on the first) and the flags of
-- the carcass labels already read, one per side (A, B) and piece (1-3).
CREATE TABLE IF NOT EXISTS kovar_pec.registro_abate (
  id_registro_abate numeric(13) PRIMARY KEY,
  id_especie numeric(10),
  sexo varchar(1),
  sequencia_abate numeric(10),
  id_linha_abate numeric(10),
  id_linha_abate_b numeric(10),
  a1 numeric(1) DEFAULT 0,
  a2 numeric(1) DEFAULT 0,
  a3 numeric(1) DEFAULT 0,
  b1 numeric(1) DEFAULT 0,
  b2 numeric(1) DEFAULT 0,
  b3 numeric(1) DEFAULT 0,
  procedencia_final numeric(10)  -- the destination the carcass ended in, over its lot's
);
ALTER TABLE kovar_pec.registro_abate ADD COLUMN IF NOT EXISTS cracha varchar(20);
ALTER TABLE kovar_pec.registro_abate ADD COLUMN IF NOT EXISTS data_abate timestamp(0);
ALTER TABLE kovar_pec.registro_abate ADD COLUMN IF NOT EXISTS codigo_empresa numeric(6);
ALTER TABLE kovar_pec.registro_abate ADD COLUMN IF NOT EXISTS imprimiu numeric(1) DEFAULT 0;
ALTER TABLE kovar_pec.registro_abate ADD COLUMN IF NOT EXISTS segunda_via numeric(1) DEFAULT 0;
ALTER TABLE kovar_pec.registro_abate ADD COLUMN IF NOT EXISTS usuario_segunda_via varchar(128);
