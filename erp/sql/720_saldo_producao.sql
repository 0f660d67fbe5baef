-- The label screen's small dialogs: the ceiling of a multiple-label run, and
-- the customers and contracts the production balance shows per order.
ALTER TABLE kovar_pcp.parametros ADD COLUMN IF NOT EXISTS quantidade_max_etiq_multipla numeric(10) DEFAULT 0;

CREATE SCHEMA IF NOT EXISTS kovar_fin;
CREATE TABLE IF NOT EXISTS kovar_fin.cliente (
  codigo_cliente numeric(10) PRIMARY KEY,
  razao_social varchar(200)
);

-- Sales contracts; an order may be produced for one.
CREATE TABLE IF NOT EXISTS kovar_pcp.contrato (
  id_contrato numeric(10) PRIMARY KEY,
  descricao varchar(200),
  codigo_cliente numeric(10) REFERENCES kovar_fin.cliente (codigo_cliente)
);
CREATE SEQUENCE IF NOT EXISTS kovar_pcp.sq_contrato;
ALTER TABLE kovar_pcp.tabela_pcp ADD COLUMN IF NOT EXISTS id_contrato numeric(10);
