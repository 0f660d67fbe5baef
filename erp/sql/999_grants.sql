-- Runs after every other file: the rights of KOVAR_USER, the operators'
-- role, on the ERP schemas (kovar*, pkg_*). An operator can do what a
-- station does and no more: read the ERP's tables, draw from its sequences,
-- write only the tables the modules' own statements write, with only the
-- verbs they use, and call only the routines the modules call. Writes the
-- modules make through a routine (a box's undo, a reversal, the layout's use
-- mark, an order's close) run with the routine owner's rights.
-- The base tables of the session-private scratch tables stay unreachable.
CREATE TEMPORARY TABLE direito_operador (objeto text, verbos text) ON COMMIT DROP;
CREATE TEMPORARY TABLE rotina_operador (rotina text) ON COMMIT DROP;

-- The tables the modules write and the verbs their statements use (reading
-- is granted on every table).
INSERT INTO direito_operador VALUES
  ('kovar.clausula_in', 'INSERT, DELETE'),
  ('kovar.kovar_session', 'INSERT, DELETE'),
  ('kovar_fis.inconsistencia_contabilizacao', 'INSERT, DELETE'),
  ('kovar_mat.endereco_almoxarifado', 'UPDATE'),
  ('kovar_pcp.arquivos_grf_impressao', 'INSERT'),
  ('kovar_pcp.controle_parada_producao', 'INSERT, UPDATE'),
  ('kovar_pcp.etiqueta_interna', 'UPDATE'),
  ('kovar_pcp.item_prateleira', 'UPDATE'),
  ('kovar_pcp.item_tabela_pcp', 'UPDATE'),
  ('kovar_pcp.lote_entrada', 'INSERT, UPDATE'),
  ('kovar_pcp.lote_entrada_lote_abate', 'INSERT, UPDATE'),
  ('kovar_pcp.pallet', 'INSERT, UPDATE'),
  ('kovar_pcp.parametro_balanca', 'UPDATE (porta_impressora_1)'),
  ('kovar_pcp.producao_automatica', 'INSERT, UPDATE'),
  ('kovar_pcp.quarteio', 'INSERT, UPDATE'),
  ('kovar_pcp.segunda_via', 'INSERT'),
  ('kovar_pec.registro_abate', 'UPDATE');

-- The routines the modules call, and those these call with the caller's rights.
INSERT INTO rotina_operador VALUES
  ('kovar.session_key'), ('kovar.retoma_sessao'), ('kovar.set_nls_parameters'), ('kovar.permissao_empresa'),
  ('kovar_ven.peso_bruto_produto'),
  ('pkg_erro.mensagem_pkg'), ('pkg_erro.mensagem_erro'), ('pkg_erro.texto_bruto'),
  ('pkg_historico_horas_tabela_pcp.situacao_historico'), ('pkg_historico_horas_tabela_pcp.situacao_tabela_pcp'),
  ('pkg_inconsistencia_contabil.grava_inconsistencia'), ('pkg_inconsistencia_contabil.zera_inconsistencia'),
  ('pkg_kovar.get_empresa'), ('pkg_kovar.set_empresa'),
  ('pkg_layout_exp.setar_data_utilizacao'),
  ('pkg_linha_producao.visualizaopturno'),
  ('pkg_lote_entrada.apagar_processos_fabricacao'), ('pkg_lote_entrada.busca_lote'),
  ('pkg_lote_entrada.cancela_lote_reprocessado'), ('pkg_lote_entrada.desfazer_etiqueta'),
  ('pkg_lote_entrada.estorna_lote_entrada'),
  ('pkg_pallet.adiciona_caixa_pallet'), ('pkg_pallet.alocar_pallet'),
  ('pkg_parametro_balanca_item.setar_porta_serial_balanca'),
  ('pkg_prateleira.colocar_caixa'),
  ('pkg_tabela_pcp.encerra_ordem_producao');

-- Routines that write what operators may not write themselves: they run
-- with their owner's rights, on a search path no caller can change.
DO $$
DECLARE
  f regprocedure;
BEGIN
  FOR f IN
    SELECT p.oid::regprocedure FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace
     WHERE n.nspname || '.' || p.proname IN (
             'pkg_layout_exp.setar_data_utilizacao', 'pkg_lote_entrada.desfazer_etiqueta',
             'pkg_lote_entrada.cancela_lote_reprocessado', 'pkg_lote_entrada.estorna_lote_entrada',
             'pkg_tabela_pcp.encerra_ordem_producao', 'pkg_parametro_balanca_item.setar_porta_serial_balanca')
  LOOP
    EXECUTE format('ALTER ROUTINE %s SECURITY DEFINER SET search_path = pg_catalog, oracle', f);
  END LOOP;
END $$;

DO $$
DECLARE
  s text;
  r record;
BEGIN
  FOR s IN
    SELECT n.nspname FROM pg_namespace n
     WHERE (n.nspname LIKE 'kovar%' OR n.nspname LIKE 'pkg\_%') AND n.nspname <> 'kovar_sessao'
     ORDER BY 1
  LOOP
    EXECUTE format('GRANT USAGE ON SCHEMA %I TO "KOVAR_USER"', s);
    EXECUTE format('REVOKE ALL ON ALL TABLES IN SCHEMA %I FROM "KOVAR_USER", PUBLIC', s);
    EXECUTE format('GRANT SELECT ON ALL TABLES IN SCHEMA %I TO "KOVAR_USER"', s);
    EXECUTE format('GRANT USAGE, SELECT ON ALL SEQUENCES IN SCHEMA %I TO "KOVAR_USER"', s);
    EXECUTE format('REVOKE ALL ON ALL ROUTINES IN SCHEMA %I FROM "KOVAR_USER", PUBLIC', s);
  END LOOP;
  FOR r IN SELECT objeto, verbos FROM direito_operador LOOP
    EXECUTE format('GRANT %s ON %s TO "KOVAR_USER"', r.verbos, r.objeto::regclass);
  END LOOP;
  FOR r IN
    SELECT p.oid::regprocedure f FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace
      JOIN rotina_operador o ON o.rotina = n.nspname || '.' || p.proname
  LOOP
    EXECUTE format('GRANT EXECUTE ON ROUTINE %s TO "KOVAR_USER"', r.f);
  END LOOP;
  -- A name in the lists that matches nothing is a mistake, not a right less.
  FOR r IN SELECT objeto FROM direito_operador WHERE to_regclass(objeto) IS NULL
           UNION ALL
           SELECT rotina FROM rotina_operador o
            WHERE NOT EXISTS (SELECT 1 FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace
                               WHERE o.rotina = n.nspname || '.' || p.proname) LOOP
    RAISE EXCEPTION 'grants: % does not exist', r.objeto;
  END LOOP;
END $$;
REVOKE ALL ON ALL TABLES IN SCHEMA kovar_sessao FROM "KOVAR_USER";
