-- The label station's login: the database's user list (the dictionary view
-- ALL_USERS over the login roles), the line switches the label screen
-- reads, the company's production by location and the production locations
-- with the users who work at each.

-- Login roles as the dictionary lists users: upper-case names, a numeric id.
CREATE OR REPLACE VIEW public.all_users AS
SELECT r.rolname::varchar(128) AS username, r.oid::bigint::numeric AS user_id
  FROM pg_catalog.pg_roles r
 WHERE r.rolcanlogin;
GRANT SELECT ON public.all_users TO "KOVAR_USER";

-- Line switches: production steps (processes), the order and label options
-- of the label screen, pre-labels and the automated conveyor.
ALTER TABLE kovar_pcp.linha_producao ADD COLUMN IF NOT EXISTS permite_selecionar_op numeric(1);
ALTER TABLE kovar_pcp.linha_producao ADD COLUMN IF NOT EXISTS lote_abate_etiqueta_op_destino numeric(1);
ALTER TABLE kovar_pcp.linha_producao ADD COLUMN IF NOT EXISTS informar_qtde_pecas numeric(1);
ALTER TABLE kovar_pcp.linha_producao ADD COLUMN IF NOT EXISTS possui_etapas_producao numeric(1);
ALTER TABLE kovar_pcp.linha_producao ADD COLUMN IF NOT EXISTS permite_alt_dt_impres_sd_prd numeric(1);
ALTER TABLE kovar_pcp.linha_producao ADD COLUMN IF NOT EXISTS id_layout_etq_entrada_desossa numeric(10);
ALTER TABLE kovar_pcp.linha_producao ADD COLUMN IF NOT EXISTS utiliza_esteira_automatizada numeric(1);
ALTER TABLE kovar_pcp.linha_producao ADD COLUMN IF NOT EXISTS obriga_ordem_recebimento_op numeric(1);
ALTER TABLE kovar_pcp.linha_producao ADD COLUMN IF NOT EXISTS utiliza_pre_etq_quantidade numeric(1);
ALTER TABLE kovar_pcp.linha_producao ADD COLUMN IF NOT EXISTS pre_etiqueta_saida_producao numeric(1);
ALTER TABLE kovar_pcp.linha_producao ADD COLUMN IF NOT EXISTS fornecedor_esteira_automat varchar(30);
ALTER TABLE kovar_pcp.linha_producao ADD COLUMN IF NOT EXISTS pre_etiqueta_idalfanumerico numeric(1);

-- Production by location: when the company's switch is 1, every box
-- carries the operator's production location.
ALTER TABLE kovar_pcp.parametros ADD COLUMN IF NOT EXISTS producao_por_local numeric(1);
CREATE TABLE IF NOT EXISTS kovar_pcp.local_producao (
  id_local_producao numeric(10) PRIMARY KEY,
  descricao varchar(100)
);
CREATE TABLE IF NOT EXISTS kovar_pcp.local_producao_usuario (
  id_parametros numeric(10) NOT NULL,
  id_local_producao numeric(10) NOT NULL REFERENCES kovar_pcp.local_producao,
  usuario varchar(128) NOT NULL,
  PRIMARY KEY (id_parametros, id_local_producao, usuario)
);
CREATE INDEX IF NOT EXISTS local_producao_usuario_usuario_ix ON kovar_pcp.local_producao_usuario (upper(usuario));
