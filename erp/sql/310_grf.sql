-- Printer graphics: packages of printer files (logos, marks) that label
-- layouts need in the printer's memory, the layouts' links to them, and the
-- log of every file sent to a printer.

CREATE TABLE IF NOT EXISTS kovar_pcp.pacote_grf (
  id_pacote_grf numeric(10) PRIMARY KEY,
  descricao varchar(200)
);

-- ARQUIVO: the printer file itself, sent byte for byte.
CREATE TABLE IF NOT EXISTS kovar_pcp.arquivos_grf (
  id_arquivos_grf numeric(10) PRIMARY KEY,
  id_pacote_grf numeric(10) NOT NULL REFERENCES kovar_pcp.pacote_grf (id_pacote_grf),
  nome_arquivo varchar(255),
  arquivo bytea
);
CREATE INDEX IF NOT EXISTS arquivos_grf_pacote_ix ON kovar_pcp.arquivos_grf (id_pacote_grf);

-- The log keeps its rows when a file or package is deleted later: no keys
-- to them.
CREATE TABLE IF NOT EXISTS kovar_pcp.arquivos_grf_impressao (
  id_arquivos_grf_impressao numeric(10) PRIMARY KEY,
  id_arquivos_grf numeric(10),
  descricao_pacote varchar(200),
  nome_arquivo varchar(255),
  data_impressao timestamp(0),
  usuario_impressao varchar(128),
  estacao_trabalho varchar(100),
  porta_impressao varchar(4000)
);
CREATE SEQUENCE IF NOT EXISTS kovar_pcp.sq_arquivos_grf_impressao;

ALTER TABLE kovar_ven.layout_exp ADD COLUMN IF NOT EXISTS descricao varchar(200);

-- Packages a layout needs. The ERP keeps no key here: a link may repeat or
-- name a package that was deleted since.
CREATE TABLE IF NOT EXISTS kovar_ven.layout_exp_grf (
  id_layout_exp numeric(10),
  id_pacote_grf numeric(10)
);
CREATE INDEX IF NOT EXISTS layout_exp_grf_layout_ix ON kovar_ven.layout_exp_grf (id_layout_exp);
