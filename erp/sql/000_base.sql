-- Oracle compatibility and the ERP's schemas.
CREATE EXTENSION IF NOT EXISTS orafce;
CREATE SCHEMA IF NOT EXISTS kovar;
CREATE SCHEMA IF NOT EXISTS kovar_pcp;
CREATE SCHEMA IF NOT EXISTS kovar_ven;
CREATE SCHEMA IF NOT EXISTS kovar_mat;
CREATE SCHEMA IF NOT EXISTS kovar_pec;
CREATE SCHEMA IF NOT EXISTS kovar_rh;
CREATE SCHEMA IF NOT EXISTS kovar_fis;

-- One schema per stored package (KOVAR_PCP.PKG_PALLET -> pkg_pallet).
CREATE SCHEMA IF NOT EXISTS pkg_kovar;
CREATE SCHEMA IF NOT EXISTS pkg_erro;
CREATE SCHEMA IF NOT EXISTS pkg_inconsistencia_contabil;
CREATE SCHEMA IF NOT EXISTS pkg_layout_exp;
CREATE SCHEMA IF NOT EXISTS pkg_parametro_balanca_item;
CREATE SCHEMA IF NOT EXISTS pkg_historico_horas_tabela_pcp;
CREATE SCHEMA IF NOT EXISTS pkg_conta_corrente_lote;
CREATE SCHEMA IF NOT EXISTS pkg_lote_entrada;
CREATE SCHEMA IF NOT EXISTS pkg_pallet;
CREATE SCHEMA IF NOT EXISTS pkg_tabela_pcp;
CREATE SCHEMA IF NOT EXISTS pkg_linha_producao;
CREATE SCHEMA IF NOT EXISTS pkg_prateleira;

-- Session-private base tables; reached only through the views in kovar.
CREATE SCHEMA IF NOT EXISTS kovar_sessao;
REVOKE ALL ON SCHEMA kovar_sessao FROM PUBLIC;

-- Rights of KOVAR_USER on what kovar_admin creates later in the ERP schemas:
-- reading; sequences, writes and routines only as 999_grants.sql lists them.
DO $$
DECLARE
  s text;
BEGIN
  FOREACH s IN ARRAY ARRAY['kovar', 'kovar_pcp', 'kovar_ven', 'kovar_mat', 'kovar_pec', 'kovar_rh', 'kovar_fis',
                           'pkg_kovar', 'pkg_erro', 'pkg_inconsistencia_contabil', 'pkg_layout_exp',
                           'pkg_parametro_balanca_item', 'pkg_historico_horas_tabela_pcp', 'pkg_conta_corrente_lote',
                           'pkg_lote_entrada', 'pkg_pallet', 'pkg_tabela_pcp', 'pkg_linha_producao'] LOOP
    EXECUTE format('GRANT USAGE ON SCHEMA %I TO "KOVAR_USER"', s);
    EXECUTE format('ALTER DEFAULT PRIVILEGES FOR ROLE kovar_admin IN SCHEMA %I '
                   'GRANT SELECT ON TABLES TO "KOVAR_USER"', s);
  END LOOP;
END $$;
