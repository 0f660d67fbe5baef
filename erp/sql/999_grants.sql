-- Runs after every other file: the rights of KOVAR_USER, the operators'
-- role, on the ERP schemas (kovar*, pkg_*). An operator can do what a
-- station does and no more: read the ERP's tables, draw from the sequences
-- the modules draw, write only the columns the modules' own statements
-- write, with only the verbs they use, on rows of the companies it is given,
-- and call only the routines the modules call. Writes the modules make
-- through a routine (a box's undo, a reversal, the layout's use mark, an
-- order's close) run with the rights of KOVAR_ROTINAS, which owns those
-- routines and holds only what they need; each checks its caller and row.
-- The base tables of the session-private scratch tables stay unreachable.
CREATE TEMPORARY TABLE direito_operador (objeto text, verbos text) ON COMMIT DROP;
CREATE TEMPORARY TABLE sequencia_operador (sequencia text) ON COMMIT DROP;
CREATE TEMPORARY TABLE rotina_operador (rotina text) ON COMMIT DROP;
CREATE TEMPORARY TABLE direito_rotinas (objeto text, verbos text) ON COMMIT DROP;
CREATE TEMPORARY TABLE rotina_rotinas (rotina text) ON COMMIT DROP;

-- The tables the modules write, the verbs and the columns their statements
-- use (reading is granted on every table). A statement that sets another
-- column is refused: it belongs here only when a station writes it.
INSERT INTO direito_operador VALUES
  ('kovar.clausula_in', 'INSERT, DELETE'),
  ('kovar.kovar_session', 'INSERT, DELETE'),
  ('kovar_fis.inconsistencia_contabilizacao', 'INSERT, DELETE'),
  ('kovar_mat.endereco_almoxarifado', 'UPDATE (alocado)'),
  ('kovar_pcp.arquivos_grf_impressao',
   'INSERT (id_arquivos_grf_impressao, id_arquivos_grf, descricao_pacote, nome_arquivo, data_impressao,'
   ' usuario_impressao, estacao_trabalho, porta_impressao)'),
  ('kovar_pcp.controle_parada_producao',
   'INSERT (id_controle_parada_producao, id_linha_producao, id_tabela_pcp, estacao_trabalho, data_hora_inicio,'
   ' operador, origem_parada),'
   ' UPDATE (operador, data_hora_final, id_categoria_parada_motivo)'),
  ('kovar_pcp.etiqueta_interna', 'UPDATE (id_lote_entrada)'),
  ('kovar_pcp.item_prateleira', 'UPDATE (id_lote_entrada)'),
  ('kovar_pcp.item_tabela_pcp', 'UPDATE (situacao, id_parametro_lote)'),
  -- The label station's box and the weighing screens' stock box; the
  -- second-copy mark and the pallet a box is put on.
  ('kovar_pcp.lote_entrada',
   'INSERT (id_lote_entrada, numero_caixa, data_producao, sequencial_produto, peso, tipo_movimento,'
   ' especie_movimento, id_parametro_lote, data_validade, quantidade, tipo_embalagem, tara_total, reimpressao,'
   ' producao, reprocessamento, tara_embalagem, tara_caixa, id_tabela_pcp, id_idioma, id_item_tabela_pcp,'
   ' data_impressa, data_abate, id_lote_anterior, data_congelamento, sexo, codigo_sif, id_local_producao,'
   ' id_linha_producao, id_ordem_venda, id_pallet, nome_terminal, peso_padrao_real, id_processo,'
   ' agruparprocesso, utiliza_processo_producao, qtde_vara, id_recipiente_industrial, tara_total_vara,'
   ' peso_recipiente, id_recepcao_origem, id_rastreio_origem, codigo_almoxarifado, id_endereco_almoxarifado,'
   ' id_camara, quarteio, id_item_recepcao_produto, corte_menor, quarteio_sem_corte_menor, id_gancheira,'
   ' quantidade_gancheira),'
   ' UPDATE (segunda_via, id_pallet)'),
  ('kovar_pcp.lote_entrada_lote_abate',
   'INSERT (id_lote_entrada_lote_abate, id_lote_entrada, id_lote_abate, quantidade_peca),'
   ' UPDATE (quantidade_peca)'),
  -- The label station's and the weighing screens' pallets; their state and
  -- their address.
  ('kovar_pcp.pallet',
   'INSERT (id_pallet, sequencial_produto, id_endereco_almoxarifado, id_camara, data_abertura, data_encerramento,'
   ' usuario_abertura, usuario_encerramento, destino, situacao, codigo_almoxarifado, codigo_cliente, id_contrato,'
   ' peso, data_alocacao, usuario_alocacao, id_ordem_venda, id_destino_abate, desmontar_automatico, tipo,'
   ' nome_terminal, tara_pallet, tara_rack, tara_strech, tara_cantoneira, id_item_tabela_pcp, origem),'
   ' UPDATE (situacao, id_endereco_almoxarifado, id_camara)'),
  ('kovar_pcp.parametro_balanca', 'UPDATE (porta_impressora_1)'),
  ('kovar_pcp.producao_automatica',
   'INSERT (id_producao_automatica, id_linha_producao, id_pre_etiqueta, id_lote_entrada, data_producao,'
   ' data_criacao, usuario_criacao, string_plc, mensagem_erro, id_tabela_pcp, origem_automatica),'
   ' UPDATE (id_lote_entrada, mensagem_erro)'),
  ('kovar_pcp.quarteio',
   'INSERT (id_quarteio, codigo_almoxarifado, id_endereco_almoxarifado, sequencial_produto, id_carcaca_pesagem,'
   ' data_movimentacao, peso, tara, usuario_criacao, id_linha_producao, forma_pesagem, tipo_peca,'
   ' id_lote_entrada_saida, id_registro_abate, banda, origem, historico_estoque, id_pallet, nome_terminal,'
   ' id_tabela_pcp, id_lote_entrada, id_lote_anterior),'
   ' UPDATE (id_pallet, data_estorno, usuario_estorno)'),
  ('kovar_pcp.segunda_via', 'INSERT (id_lote_entrada, id_motivo_segunda_via, estacao)'),
  ('kovar_pec.registro_abate', 'UPDATE (imprimiu, segunda_via, usuario_segunda_via)');

-- The sequences the modules draw from (and the defaults of what they insert).
INSERT INTO sequencia_operador VALUES
  ('kovar_pcp.sq_arquivos_grf_impressao'), ('kovar_pcp.sq_controle_parada_producao'),
  ('kovar_pcp.sq_lote_entrada'), ('kovar_pcp.sq_lote_entrada_lote_abate'), ('kovar_pcp.sq_numero_caixa'),
  ('kovar_pcp.sq_pallet'), ('kovar_pcp.sq_producao_automatica'), ('kovar_pcp.sq_quarteio'),
  ('kovar_pcp.sq_segunda_via');

-- The routines the modules call, and those these (and the row checks
-- below) call with the caller's rights.
INSERT INTO rotina_operador VALUES
  ('kovar.session_key'), ('kovar.retoma_sessao'), ('kovar.set_nls_parameters'), ('kovar.permissao_empresa'),
  ('kovar.empresa_permitida'), ('kovar.usuario_dono'), ('kovar.empresas_do_usuario'), ('kovar.referencias_permitidas'),
  ('kovar_ven.peso_bruto_produto'),
  ('pkg_erro.mensagem_pkg'), ('pkg_erro.mensagem_erro'), ('pkg_erro.texto_bruto'),
  ('pkg_historico_horas_tabela_pcp.situacao_historico'), ('pkg_historico_horas_tabela_pcp.situacao_tabela_pcp'),
  ('pkg_inconsistencia_contabil.grava_inconsistencia'), ('pkg_inconsistencia_contabil.zera_inconsistencia'),
  ('pkg_kovar.get_empresa'), ('pkg_kovar.set_empresa'),
  ('pkg_layout_exp.setar_data_utilizacao'),
  ('pkg_linha_producao.visualizaopturno'),
  ('pkg_lote_entrada.apagar_processos_fabricacao'), ('pkg_lote_entrada.busca_lote'),
  ('pkg_lote_entrada.cancela_lote_reprocessado'), ('pkg_lote_entrada.desfazer_etiqueta'),
  ('pkg_lote_entrada.estorna_lote_entrada'), ('pkg_lote_entrada.empresa_lote'),
  ('pkg_lote_entrada.empresa_caixa'), ('pkg_lote_entrada.direito_estorno'), ('pkg_lote_entrada.confere_caixa'),
  ('pkg_lote_entrada.confere_caixa_estorno'), ('pkg_lote_entrada.limite_estorno'),
  ('pkg_lote_entrada.confere_limite_estorno'),
  ('pkg_lote_entrada.momento_pesagem'), ('pkg_lote_entrada.oferta_estorno_pesagem'),
  ('pkg_lote_entrada.oferta_estorno_quarteio'), ('pkg_lote_entrada.oferta_estorno_gancheira'),
  ('pkg_lote_entrada.marca_etiqueta_impressa'),
  ('pkg_pallet.adiciona_caixa_pallet'), ('pkg_pallet.alocar_pallet'),
  ('pkg_parametro_balanca_item.setar_porta_serial_balanca'),
  ('pkg_prateleira.colocar_caixa'),
  ('pkg_tabela_pcp.encerra_ordem_producao');

-- What the owner's-rights routines read and write, and call.
INSERT INTO direito_rotinas VALUES
  ('kovar.config_kovar', 'SELECT'), ('kovar.usuario_empresa', 'SELECT'),
  ('kovar_mat.material', 'SELECT'), ('kovar_ven.produto', 'SELECT'),
  ('kovar_pcp.linha_producao', 'SELECT'), ('kovar_pcp.parametro_usuario_estorno', 'SELECT'),
  ('kovar_pcp.segunda_via', 'SELECT'), ('kovar_pcp.balanca', 'SELECT'),
  ('kovar_pcp.parametro_balanca', 'SELECT'), ('kovar_pcp.parametros', 'SELECT'),
  ('kovar_pec.pesagem_desossa', 'SELECT'), ('kovar_pcp.producao_automatica', 'SELECT'),
  ('kovar_ven.layout_exp', 'SELECT, UPDATE (data_utilizacao)'),
  ('kovar_pcp.item_prateleira', 'SELECT, UPDATE (id_lote_entrada)'),
  ('kovar_pcp.lote_entrada',
   'SELECT, DELETE, UPDATE (reprocessamento, cancelado, estorno, id_motivo_estorno, data_estorno, usuario_estorno,'
   ' id_pallet, impressa, impressao_sessao, id_conta_corrente_reprocesso)'),
  ('kovar_pcp.parametro_lote', 'SELECT'), ('kovar_pcp.parametro_lote_usuario', 'SELECT'),
  ('kovar_pcp.lote_entrada_nao_impresso', 'SELECT, INSERT, UPDATE (id_lote_anterior, id_conta_corrente_lote)'),
  ('kovar_pcp.conta_corrente_lote', 'SELECT, INSERT, DELETE'),
  ('kovar_pcp.solicitacao_estorno_producao', 'SELECT, INSERT'),
  ('kovar_pcp.tabela_pcp', 'SELECT, UPDATE (situacao, data_encerramento, usuario_encerramento)'),
  ('kovar_pcp.item_tabela_pcp', 'SELECT'),
  ('kovar_pcp.parametro_balanca_item', 'SELECT, UPDATE (porta)'),
  ('kovar_sessao.sessao_retomada', 'SELECT, INSERT, DELETE'),
  ('kovar_sessao.kovar_session', 'SELECT, DELETE'),
  ('kovar_sessao.clausula_in', 'SELECT, DELETE'),
  ('kovar_sessao.inconsistencia_contabilizacao', 'SELECT, DELETE'),
  ('kovar_pcp.sq_conta_corrente_lote', 'USAGE'),
  ('kovar_pcp.sq_lote_entrada_nao_impresso', 'USAGE'),
  ('kovar_pcp.sq_solicitacao_estorno_producao', 'USAGE');
-- A failed label's undo looks for every row that names its box.
INSERT INTO direito_rotinas SELECT DISTINCT tabela::text, 'SELECT' FROM pkg_lote_entrada.colunas_caixa();
INSERT INTO rotina_rotinas VALUES
  ('kovar.session_key'), ('kovar.permissao_empresa'), ('kovar.empresa_permitida'), ('kovar.usuario_dono'),
  ('kovar_sessao.chave'), ('kovar_sessao.inicio_da_chave'),
  ('pkg_kovar.get_empresa'),
  ('pkg_conta_corrente_lote.incluir'), ('pkg_layout_exp.setar_data_utilizacao'),
  ('pkg_lote_entrada.busca_lote'), ('pkg_lote_entrada.empresa_lote'), ('pkg_lote_entrada.direito_estorno'),
  ('pkg_lote_entrada.confere_caixa'), ('pkg_lote_entrada.ultima_caixa_estacao'),
  ('pkg_lote_entrada.confere_caixa_estorno'), ('pkg_lote_entrada.limite_estorno'),
  ('pkg_lote_entrada.confere_limite_estorno'), ('pkg_lote_entrada.oferta_estorno_etiqueta'),
  ('pkg_lote_entrada.confere_desfazer'), ('pkg_lote_entrada.colunas_caixa'),
  ('pkg_lote_entrada.set_v_cancelando_impressao'), ('pkg_lote_entrada.set_v_motivo_nao_impressao'),
  ('pkg_lote_entrada.v_cancelando_impressao'), ('pkg_lote_entrada.v_motivo_nao_impressao');

-- Routines that write what operators may not write themselves, and the
-- session routines: they run with the rights of KOVAR_ROTINAS, on a search
-- path no caller can change (temporary objects last).
DO $$
DECLARE
  f regprocedure;
BEGIN
  FOR f IN
    SELECT p.oid::regprocedure FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace
     WHERE n.nspname || '.' || p.proname IN (
             'pkg_layout_exp.setar_data_utilizacao', 'pkg_lote_entrada.desfazer_etiqueta',
             'pkg_lote_entrada.cancela_lote_reprocessado', 'pkg_lote_entrada.estorna_lote_entrada',
             'pkg_lote_entrada.marca_etiqueta_impressa',
             'pkg_tabela_pcp.encerra_ordem_producao', 'pkg_parametro_balanca_item.setar_porta_serial_balanca')
        OR (p.prosecdef AND (n.nspname LIKE 'kovar%' OR n.nspname LIKE 'pkg\_%'))
  LOOP
    EXECUTE format('ALTER ROUTINE %s SECURITY DEFINER SET search_path = pg_catalog, oracle, pg_temp', f);
    EXECUTE format('ALTER ROUTINE %s OWNER TO "KOVAR_ROTINAS"', f);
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
    EXECUTE format('GRANT USAGE ON SCHEMA %I TO "KOVAR_USER", "KOVAR_ROTINAS"', s);
    EXECUTE format('REVOKE ALL ON ALL TABLES IN SCHEMA %I FROM "KOVAR_USER", "KOVAR_ROTINAS", PUBLIC', s);
    EXECUTE format('GRANT SELECT ON ALL TABLES IN SCHEMA %I TO "KOVAR_USER"', s);
    EXECUTE format('REVOKE ALL ON ALL SEQUENCES IN SCHEMA %I FROM "KOVAR_USER", "KOVAR_ROTINAS", PUBLIC', s);
    EXECUTE format('REVOKE ALL ON ALL ROUTINES IN SCHEMA %I FROM "KOVAR_USER", "KOVAR_ROTINAS", PUBLIC', s);
  END LOOP;
  EXECUTE 'GRANT USAGE ON SCHEMA kovar_sessao TO "KOVAR_ROTINAS"';
  FOR r IN SELECT objeto, verbos FROM direito_operador LOOP
    EXECUTE format('GRANT %s ON %s TO "KOVAR_USER"', r.verbos, r.objeto::regclass);
  END LOOP;
  FOR r IN SELECT sequencia FROM sequencia_operador LOOP
    EXECUTE format('GRANT USAGE ON SEQUENCE %s TO "KOVAR_USER"', r.sequencia::regclass);
  END LOOP;
  FOR r IN
    SELECT p.oid::regprocedure f FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace
      JOIN rotina_operador o ON o.rotina = n.nspname || '.' || p.proname
  LOOP
    EXECUTE format('GRANT EXECUTE ON ROUTINE %s TO "KOVAR_USER"', r.f);
  END LOOP;
  FOR r IN SELECT d.objeto, d.verbos, c.relkind FROM direito_rotinas d JOIN pg_class c ON c.oid = to_regclass(d.objeto) LOOP
    EXECUTE format('GRANT %s ON %s %s TO "KOVAR_ROTINAS"', r.verbos,
                   CASE WHEN r.relkind = 'S' THEN 'SEQUENCE' ELSE 'TABLE' END, r.objeto::regclass);
  END LOOP;
  FOR r IN
    SELECT p.oid::regprocedure f FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace
      JOIN rotina_rotinas o ON o.rotina = n.nspname || '.' || p.proname
  LOOP
    EXECUTE format('GRANT EXECUTE ON ROUTINE %s TO "KOVAR_ROTINAS"', r.f);
  END LOOP;
  -- A name in the lists that matches nothing is a mistake, not a right less.
  FOR r IN SELECT objeto FROM direito_operador WHERE to_regclass(objeto) IS NULL
           UNION ALL
           SELECT objeto FROM direito_rotinas WHERE to_regclass(objeto) IS NULL
           UNION ALL
           SELECT sequencia FROM sequencia_operador WHERE to_regclass(sequencia) IS NULL
           UNION ALL
           SELECT rotina FROM (SELECT rotina FROM rotina_operador UNION ALL SELECT rotina FROM rotina_rotinas) o
            WHERE NOT EXISTS (SELECT 1 FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace
                               WHERE o.rotina = n.nspname || '.' || p.proname) LOOP
    RAISE EXCEPTION 'grants: % does not exist', r.objeto;
  END LOOP;
END $$;
REVOKE ALL ON ALL TABLES IN SCHEMA kovar_sessao FROM "KOVAR_USER";

-- Routines created later run for nobody but their owner until granted
-- here; tables created later are readable (000_base.sql), nothing more.
ALTER DEFAULT PRIVILEGES FOR ROLE kovar_admin REVOKE EXECUTE ON ROUTINES FROM PUBLIC;

-- The compatibility extension: its Oracle functions (nvl, decode, dual, ...)
-- stay everyone's, its packages (pipes, alerts, files, dynamic SQL, ...)
-- nobody's; the modules call none of them.
DO $$
DECLARE
  s text;
BEGIN
  FOR s IN
    SELECT DISTINCT n.nspname FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace
      JOIN pg_depend d ON d.classid = 'pg_proc'::regclass AND d.objid = p.oid AND d.deptype = 'e'
      JOIN pg_extension e ON e.oid = d.refobjid AND e.extname = 'orafce'
     WHERE n.nspname NOT IN ('oracle', 'pg_catalog', 'public')
  LOOP
    EXECUTE format('REVOKE ALL ON ALL ROUTINES IN SCHEMA %I FROM PUBLIC', s);
    EXECUTE format('REVOKE ALL ON ALL TABLES IN SCHEMA %I FROM PUBLIC', s);
    EXECUTE format('REVOKE ALL ON SCHEMA %I FROM PUBLIC', s);
  END LOOP;
END $$;

-- Every column an operator may write, and every column that gives a row it
-- updates its company, in exactly one class (the catalog's column rights
-- are checked against this list by erp_grants_test):
--   referencia  names a row of the kind tipo, which exists by the end of
--               the transaction and is of the user's companies;
--   autoria     who or when, the server's: tipo usuario (the login) or agora
--               (the server's clock), with "?" only when the statement gives
--               one; estorno: the weighing reversal's own (its trigger);
--   valor       a plain value; tipo says why no row check applies.
CREATE TABLE IF NOT EXISTS kovar.coluna_operador (
  tabela text,
  coluna name,
  classe text NOT NULL CHECK (classe IN ('referencia', 'autoria', 'valor')),
  tipo text,
  PRIMARY KEY (tabela, coluna)
);
DELETE FROM kovar.coluna_operador;
INSERT INTO kovar.coluna_operador (tabela, coluna, classe, tipo)
SELECT t.tabela, unnest(t.colunas), t.classe, t.tipo FROM (VALUES
  -- Session-private scratch rows: their views show a session only its own.
  ('kovar.clausula_in', ARRAY['chave', 'numero', 'data', 'caracter'], 'valor', 'the session''s own scratch row'),
  ('kovar.kovar_session', ARRAY['name', 'n_value', 'c_value'], 'valor', 'the session''s own scratch row'),
  ('kovar_fis.inconsistencia_contabilizacao',
   ARRAY['codigo_empresa', 'data', 'chave', 'especie', 'documento', 'descricao_erro'], 'valor',
   'the session''s own scratch row'),
  ('kovar_mat.endereco_almoxarifado', ARRAY['codigo_almoxarifado'], 'referencia', 'almoxarifado'),
  ('kovar_mat.endereco_almoxarifado', ARRAY['alocado'], 'valor', 'the address''s occupied mark'),
  ('kovar_pcp.arquivos_grf_impressao', ARRAY['id_arquivos_grf_impressao'], 'valor', 'the row''s own key'),
  ('kovar_pcp.arquivos_grf_impressao', ARRAY['id_arquivos_grf', 'descricao_pacote', 'nome_arquivo'], 'valor',
   'the print file sent: the plant''s files are every company''s'),
  ('kovar_pcp.arquivos_grf_impressao', ARRAY['estacao_trabalho', 'porta_impressao'], 'valor',
   'where the station sent it, in the station''s words'),
  ('kovar_pcp.arquivos_grf_impressao', ARRAY['usuario_impressao'], 'autoria', 'usuario'),
  ('kovar_pcp.arquivos_grf_impressao', ARRAY['data_impressao'], 'autoria', 'agora'),
  ('kovar_pcp.controle_parada_producao', ARRAY['id_controle_parada_producao'], 'valor', 'the row''s own key'),
  ('kovar_pcp.controle_parada_producao', ARRAY['id_linha_producao'], 'referencia', 'linha'),
  ('kovar_pcp.controle_parada_producao', ARRAY['id_tabela_pcp'], 'referencia', 'ordem'),
  ('kovar_pcp.controle_parada_producao', ARRAY['estacao_trabalho', 'origem_parada'], 'valor',
   'the station and the way the stop was taken, in the station''s words'),
  ('kovar_pcp.controle_parada_producao', ARRAY['data_hora_inicio'], 'valor',
   'the stop''s start as the station saw it: the line stood before the stop is recorded'),
  ('kovar_pcp.controle_parada_producao', ARRAY['id_categoria_parada_motivo'], 'valor',
   'the plant''s list of motives, every company''s'),
  ('kovar_pcp.controle_parada_producao', ARRAY['operador'], 'autoria', 'usuario'),
  ('kovar_pcp.controle_parada_producao', ARRAY['data_hora_final'], 'autoria', 'agora?'),
  ('kovar_pcp.etiqueta_interna', ARRAY['id_lote_entrada'], 'referencia', 'caixa'),
  ('kovar_pcp.item_prateleira', ARRAY['id_lote_entrada'], 'referencia', 'caixa'),
  ('kovar_pcp.item_tabela_pcp', ARRAY['id_tabela_pcp'], 'referencia', 'ordem'),
  ('kovar_pcp.item_tabela_pcp', ARRAY['id_parametro_lote'], 'referencia', 'lote'),
  ('kovar_pcp.item_tabela_pcp', ARRAY['situacao'], 'valor', 'the item''s state'),
  ('kovar_pcp.lote_entrada', ARRAY['id_lote_entrada'], 'valor', 'the row''s own key'),
  ('kovar_pcp.lote_entrada', ARRAY['id_linha_producao'], 'referencia', 'linha'),
  ('kovar_pcp.lote_entrada', ARRAY['id_tabela_pcp'], 'referencia', 'ordem'),
  ('kovar_pcp.lote_entrada', ARRAY['id_item_tabela_pcp'], 'referencia', 'item'),
  ('kovar_pcp.lote_entrada', ARRAY['id_parametro_lote'], 'referencia', 'lote'),
  ('kovar_pcp.lote_entrada', ARRAY['id_pallet'], 'referencia', 'pallet'),
  ('kovar_pcp.lote_entrada', ARRAY['codigo_almoxarifado'], 'referencia', 'almoxarifado'),
  ('kovar_pcp.lote_entrada', ARRAY['id_endereco_almoxarifado'], 'referencia', 'endereco'),
  ('kovar_pcp.lote_entrada', ARRAY['id_lote_anterior'], 'referencia', 'caixa'),
  ('kovar_pcp.lote_entrada',
   ARRAY['numero_caixa', 'data_producao', 'peso', 'tipo_movimento', 'especie_movimento', 'data_validade',
         'quantidade', 'tipo_embalagem', 'tara_total', 'reimpressao', 'producao', 'reprocessamento', 'quarteio',
         'segunda_via', 'tara_embalagem', 'tara_caixa', 'data_impressa', 'data_abate', 'data_congelamento', 'sexo',
         'codigo_sif', 'peso_padrao_real', 'agruparprocesso', 'utiliza_processo_producao', 'qtde_vara',
         'tara_total_vara', 'peso_recipiente', 'corte_menor', 'quarteio_sem_corte_menor', 'id_gancheira',
         'quantidade_gancheira'],
   'valor', 'what the label says of the box'),
  ('kovar_pcp.lote_entrada', ARRAY['nome_terminal'], 'valor', 'the station''s name, the client''s word'),
  ('kovar_pcp.lote_entrada',
   ARRAY['sequencial_produto', 'id_idioma', 'id_processo', 'id_recipiente_industrial', 'id_camara',
         'id_local_producao', 'id_ordem_venda'],
   'valor', 'a record of the plant''s, every company''s'),
  ('kovar_pcp.lote_entrada', ARRAY['id_recepcao_origem', 'id_rastreio_origem', 'id_item_recepcao_produto'],
   'valor', 'the receiving the box is traced to, as the station read it'),
  ('kovar_pcp.lote_entrada_lote_abate', ARRAY['id_lote_entrada_lote_abate'], 'valor', 'the row''s own key'),
  ('kovar_pcp.lote_entrada_lote_abate', ARRAY['id_lote_entrada'], 'referencia', 'caixa'),
  ('kovar_pcp.lote_entrada_lote_abate', ARRAY['id_lote_abate', 'quantidade_peca'], 'valor',
   'the slaughter lot and pieces the box holds, as the station read them'),
  ('kovar_pcp.pallet', ARRAY['id_pallet'], 'valor', 'the row''s own key'),
  ('kovar_pcp.pallet', ARRAY['codigo_almoxarifado'], 'referencia', 'almoxarifado'),
  ('kovar_pcp.pallet', ARRAY['id_endereco_almoxarifado'], 'referencia', 'endereco'),
  ('kovar_pcp.pallet', ARRAY['id_item_tabela_pcp'], 'referencia', 'item'),
  ('kovar_pcp.pallet', ARRAY['usuario_abertura', 'usuario_encerramento', 'usuario_alocacao'], 'autoria',
   'usuario?'),
  ('kovar_pcp.pallet', ARRAY['data_abertura', 'data_encerramento', 'data_alocacao'], 'autoria', 'agora?'),
  ('kovar_pcp.pallet',
   ARRAY['situacao', 'desmontar_automatico', 'tipo', 'tara_pallet', 'tara_rack', 'tara_strech', 'tara_cantoneira',
         'origem', 'destino', 'peso'],
   'valor', 'what the pallet''s label says of it'),
  ('kovar_pcp.pallet', ARRAY['nome_terminal'], 'valor', 'the station''s name, the client''s word'),
  ('kovar_pcp.pallet',
   ARRAY['sequencial_produto', 'codigo_cliente', 'id_camara', 'id_ordem_venda', 'id_destino_abate', 'id_contrato'],
   'valor', 'a record of the plant''s, every company''s'),
  ('kovar_pcp.parametro_balanca', ARRAY['codigo_empresa'], 'referencia', 'empresa'),
  ('kovar_pcp.parametro_balanca', ARRAY['porta_impressora_1'], 'valor',
   'a port name: only the station map makes it a device'),
  ('kovar_pcp.producao_automatica', ARRAY['id_producao_automatica'], 'valor', 'the row''s own key'),
  ('kovar_pcp.producao_automatica', ARRAY['id_linha_producao'], 'referencia', 'linha'),
  ('kovar_pcp.producao_automatica', ARRAY['id_tabela_pcp'], 'referencia', 'ordem'),
  ('kovar_pcp.producao_automatica', ARRAY['id_lote_entrada'], 'referencia', 'caixa'),
  ('kovar_pcp.producao_automatica',
   ARRAY['id_pre_etiqueta', 'data_producao', 'string_plc', 'mensagem_erro', 'origem_automatica'], 'valor',
   'what the automation sent, as the station read it'),
  ('kovar_pcp.producao_automatica', ARRAY['usuario_criacao'], 'autoria', 'usuario'),
  ('kovar_pcp.producao_automatica', ARRAY['data_criacao'], 'autoria', 'agora'),
  ('kovar_pcp.quarteio', ARRAY['id_quarteio'], 'valor', 'the row''s own key'),
  ('kovar_pcp.quarteio', ARRAY['id_linha_producao'], 'referencia', 'linha'),
  ('kovar_pcp.quarteio', ARRAY['id_tabela_pcp'], 'referencia', 'ordem'),
  ('kovar_pcp.quarteio', ARRAY['codigo_almoxarifado'], 'referencia', 'almoxarifado'),
  ('kovar_pcp.quarteio', ARRAY['id_endereco_almoxarifado'], 'referencia', 'endereco'),
  ('kovar_pcp.quarteio', ARRAY['id_pallet'], 'referencia', 'pallet'),
  ('kovar_pcp.quarteio', ARRAY['id_lote_entrada', 'id_lote_entrada_saida', 'id_lote_anterior'], 'referencia',
   'caixa'),
  ('kovar_pcp.quarteio', ARRAY['id_registro_abate'], 'referencia', 'carcaca'),
  ('kovar_pcp.quarteio', ARRAY['id_carcaca_pesagem'], 'referencia', 'pesagem_carcaca'),
  ('kovar_pcp.quarteio',
   ARRAY['peso', 'tara', 'forma_pesagem', 'tipo_peca', 'banda', 'origem', 'historico_estoque'], 'valor',
   'what the scale and the screen say of the piece'),
  ('kovar_pcp.quarteio', ARRAY['data_movimentacao'], 'valor',
   'the movement''s date as the entry screen gives it (no time limit counts from it)'),
  ('kovar_pcp.quarteio', ARRAY['nome_terminal'], 'valor', 'the station''s name, the client''s word'),
  ('kovar_pcp.quarteio', ARRAY['sequencial_produto'], 'valor', 'a record of the plant''s, every company''s'),
  ('kovar_pcp.quarteio', ARRAY['usuario_criacao'], 'autoria', 'usuario'),
  ('kovar_pcp.quarteio', ARRAY['data_estorno', 'usuario_estorno'], 'autoria', 'estorno'),
  ('kovar_pcp.segunda_via', ARRAY['id_lote_entrada'], 'referencia', 'caixa'),
  ('kovar_pcp.segunda_via', ARRAY['id_motivo_segunda_via'], 'valor', 'a record of the plant''s, every company''s'),
  ('kovar_pcp.segunda_via', ARRAY['estacao'], 'valor', 'the station''s name, the client''s word'),
  ('kovar_pec.registro_abate', ARRAY['codigo_empresa'], 'referencia', 'empresa'),
  ('kovar_pec.registro_abate', ARRAY['imprimiu', 'segunda_via'], 'valor', 'marks that once set stay set'),
  ('kovar_pec.registro_abate', ARRAY['usuario_segunda_via'], 'autoria', 'usuario')
) AS t (tabela, colunas, classe, tipo);
-- Rows that may name no box at all (a free slot, a free label).
CREATE TEMPORARY TABLE livre_tabela (tabela text) ON COMMIT DROP;
INSERT INTO livre_tabela VALUES ('kovar_pcp.etiqueta_interna'), ('kovar_pcp.item_prateleira');

-- A name in the list that is no column, or a kind no check knows, is a
-- mistake: the rights are not given at all.
DO $$
DECLARE
  r record;
BEGIN
  FOR r IN
    SELECT o.tabela, o.coluna, o.classe, o.tipo FROM kovar.coluna_operador o
     WHERE to_regclass(o.tabela) IS NULL
        OR NOT EXISTS (SELECT 1 FROM pg_attribute a WHERE a.attrelid = to_regclass(o.tabela) AND a.attname = o.coluna
                                                      AND a.attnum > 0 AND NOT a.attisdropped)
        OR (o.classe = 'referencia' AND o.tipo NOT IN ('empresa', 'linha', 'ordem', 'item', 'lote', 'almoxarifado',
                                                      'endereco', 'pallet', 'caixa', 'carcaca', 'pesagem_carcaca'))
        OR (o.classe = 'autoria' AND o.tipo NOT IN ('usuario', 'agora', 'usuario?', 'agora?', 'estorno'))
        OR (o.classe = 'valor' AND coalesce(o.tipo, '') = '')
  LOOP
    RAISE EXCEPTION 'grants: %.% (%, %) is no column of a known class', r.tabela, r.coluna, r.classe, r.tipo;
  END LOOP;
END $$;

-- Rows an operator writes belong to the companies it is given: every row a
-- written row names (the references above) is of one of them, and a row
-- that names none is refused (a free shelf slot or internal label names no
-- box and is anyone's). One predicate, kovar.referencias_permitidas, judges
-- every case, in one trigger, kovar.confere_referencias: before a row is
-- written, the row an update or delete finds and the row it leaves; at the
-- end of the transaction, once more, a row naming a box or a pallet, which
-- the same statement may write after it (the weighing writes its pallet,
-- its box and itself in one statement). Reading stays open; the
-- owner's-rights routines check their rows themselves (their owner passes).
--
-- A trigger, not row-level security: under a policy, even one that lets
-- every row through, a statement's own conditions serve as index keys only
-- when their operators are leak-proof, and the numeric ones (every key
-- here) are not; every slot, box and weighing would be read whole.
CREATE OR REPLACE FUNCTION kovar.confere_referencias()
RETURNS trigger LANGUAGE plpgsql AS $$
DECLARE
  -- Arguments: the table's key, whether a row may name nothing, then the
  -- kind and the column of each reference.
  ate_o_fim boolean := TG_WHEN = 'AFTER';
  relida boolean := false;
  tipos text[] := '{}';
  chaves numeric[];
  empresas numeric[];
  linhas jsonb[];
  linha jsonb;
  i integer := 0;
BEGIN
  -- The ERP's owner and the owner's-rights routines pass (those check
  -- their rows themselves); a call in an expression needs its right even
  -- when not reached. A refusal is a missing right, as a refused column is.
  IF NOT (kovar.usuario_dono() OR current_user = 'KOVAR_ROTINAS') THEN
    empresas := kovar.empresas_do_usuario();
    FOR a IN 2 .. TG_NARGS - 2 BY 2 LOOP
      tipos := tipos || TG_ARGV[a];
    END LOOP;
    IF ate_o_fim OR TG_OP = 'INSERT' THEN
      linhas := ARRAY[to_jsonb(NEW)];
    ELSIF TG_OP = 'DELETE' THEN
      linhas := ARRAY[to_jsonb(OLD)];
    ELSE
      linhas := ARRAY[to_jsonb(OLD), to_jsonb(NEW)];
    END IF;
    WHILE i < cardinality(linhas) LOOP
      i := i + 1;
      linha := linhas[i];
      chaves := '{}';
      FOR a IN 3 .. TG_NARGS - 1 BY 2 LOOP
        chaves := chaves || (linha ->> TG_ARGV[a])::numeric;
      END LOOP;
      CONTINUE WHEN kovar.referencias_permitidas(tipos, chaves, empresas, TG_ARGV[1]::boolean, ate_o_fim);
      IF ate_o_fim AND NOT relida THEN
        -- Judged as the transaction leaves it: a row deleted since names
        -- nothing, one changed since is judged as it is now.
        EXECUTE format('SELECT to_jsonb(t) FROM %I.%I t WHERE t.%I = $1', TG_TABLE_SCHEMA, TG_TABLE_NAME, TG_ARGV[0])
          INTO linha USING (linha ->> TG_ARGV[0])::numeric;
        relida := true;
        EXIT WHEN linha IS NULL;
        linhas := linhas || linha;
        CONTINUE;
      END IF;
      IF ate_o_fim THEN
        RAISE EXCEPTION 'Operação não permitida: a linha % de %.% nomeia caixa ou pallet inexistente ou de uma empresa que não é do usuário %!',
          linha ->> TG_ARGV[0], TG_TABLE_SCHEMA, TG_TABLE_NAME, session_user USING ERRCODE = 'insufficient_privilege';
      END IF;
      RAISE EXCEPTION 'Operação não permitida: a linha de %.% não é de uma empresa do usuário %!',
        TG_TABLE_SCHEMA, TG_TABLE_NAME, session_user USING ERRCODE = 'insufficient_privilege';
    END LOOP;
  END IF;
  IF ate_o_fim THEN
    RETURN NULL;
  ELSIF TG_OP = 'DELETE' THEN
    RETURN OLD;
  END IF;
  RETURN NEW;
END $$;
REVOKE ALL ON FUNCTION kovar.confere_referencias() FROM PUBLIC;

DO $$
DECLARE
  r record;
  v_tabela text;
BEGIN
  FOR r IN
    SELECT o.tabela, string_agg(format('%L, %L', o.tipo, o.coluna), ', ' ORDER BY o.tipo, o.coluna) argumentos,
           string_agg(format('%I', o.coluna), ', ' ORDER BY o.coluna) FILTER (WHERE o.tipo IN ('caixa', 'pallet')) ate_o_fim,
           string_agg(format('NEW.%I IS NOT NULL', o.coluna), ' OR ' ORDER BY o.coluna)
             FILTER (WHERE o.tipo IN ('caixa', 'pallet')) quando,
           (SELECT a.attname FROM pg_index i JOIN pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = i.indkey[0]
             WHERE i.indrelid = c.oid AND i.indisprimary AND i.indnkeyatts = 1) chave,
           EXISTS (SELECT 1 FROM livre_tabela l WHERE l.tabela = o.tabela) livre
      FROM kovar.coluna_operador o JOIN pg_class c ON c.oid = o.tabela::regclass
     WHERE o.classe = 'referencia'
     GROUP BY o.tabela, c.oid
  LOOP
    v_tabela := r.tabela::regclass::text;
    IF r.chave IS NULL THEN
      RAISE EXCEPTION 'grants: % has no one-column key for its row check', v_tabela;
    END IF;
    EXECUTE format('ALTER TABLE %s DISABLE ROW LEVEL SECURITY', v_tabela);
    EXECUTE format('DROP POLICY IF EXISTS operador_le ON %s', v_tabela);
    EXECUTE format('DROP POLICY IF EXISTS operador_insere ON %s', v_tabela);
    EXECUTE format('DROP POLICY IF EXISTS operador_altera ON %s', v_tabela);
    EXECUTE format('DROP POLICY IF EXISTS operador_apaga ON %s', v_tabela);
    EXECUTE format('DROP TRIGGER IF EXISTS confere_referencias ON %s', v_tabela);
    EXECUTE format('CREATE TRIGGER confere_referencias BEFORE INSERT OR UPDATE OR DELETE ON %s FOR EACH ROW '
                   'EXECUTE FUNCTION kovar.confere_referencias(%L, %L, %s)', v_tabela, r.chave, r.livre, r.argumentos);
    EXECUTE format('DROP TRIGGER IF EXISTS confere_referencias_no_fim ON %s', v_tabela);
    IF r.ate_o_fim IS NOT NULL THEN
      EXECUTE format('CREATE CONSTRAINT TRIGGER confere_referencias_no_fim AFTER INSERT OR UPDATE OF %s ON %s '
                     'DEFERRABLE INITIALLY DEFERRED FOR EACH ROW WHEN (current_user <> ''KOVAR_ROTINAS'' AND (%s)) '
                     'EXECUTE FUNCTION kovar.confere_referencias(%L, %L, %s)',
                     r.ate_o_fim, v_tabela, r.quando, r.chave, r.livre, r.argumentos);
    END IF;
  END LOOP;
END $$;

-- What a station only ever sets stays set: a carcass's printed, second-copy
-- and read marks, a weighing's reversal. A reversal needs the user's
-- reversal right in the weighing's company and is one a weighing screen
-- offers (pkg_lote_entrada.oferta_estorno_pesagem): the last weighing
-- within the company's time limit, counted from a moment the server wrote;
-- with "T" also a label's weighing; never of a cancelled box. Its user and
-- moment are the server's. Stable, so that every row of a statement is
-- judged against the table as it was before the statement: reversing
-- several weighings at once leaves no "last" one to a later row.
CREATE OR REPLACE FUNCTION kovar.marca_so_se_liga()
RETURNS trigger LANGUAGE plpgsql STABLE AS $$
DECLARE
  c text;
  v_empresa numeric;
  v_direito text;
  v_oferta text;
  l kovar_pcp.lote_entrada;
BEGIN
  IF kovar.usuario_dono() OR current_user = 'KOVAR_ROTINAS' THEN
    RETURN NEW;
  END IF;
  FOREACH c IN ARRAY TG_ARGV LOOP
    IF (to_jsonb(OLD) ->> c) IS NOT NULL AND (to_jsonb(OLD) ->> c) <> '0'
       AND (to_jsonb(NEW) ->> c) IS DISTINCT FROM (to_jsonb(OLD) ->> c) THEN
      RAISE EXCEPTION 'Operação não permitida: % de %.% já gravado não pode ser alterado!', c, TG_TABLE_SCHEMA, TG_TABLE_NAME;
    END IF;
  END LOOP;
  IF TG_TABLE_NAME <> 'quarteio' THEN
    RETURN NEW;
  END IF;
  IF OLD.data_estorno IS NOT NULL THEN
    IF NEW.usuario_estorno IS DISTINCT FROM OLD.usuario_estorno THEN
      RAISE EXCEPTION 'Operação não permitida: usuario_estorno de %.% já gravado não pode ser alterado!', TG_TABLE_SCHEMA, TG_TABLE_NAME;
    END IF;
    RETURN NEW;
  END IF;
  IF NEW.usuario_estorno IS NOT DISTINCT FROM OLD.usuario_estorno AND NEW.data_estorno IS NULL THEN
    RETURN NEW;
  END IF;
  IF NEW.data_estorno IS NULL THEN
    RAISE EXCEPTION 'Operação não permitida: usuario_estorno de %.% só é gravado com o estorno!', TG_TABLE_SCHEMA, TG_TABLE_NAME;
  END IF;
  v_empresa := coalesce(pkg_lote_entrada.empresa_lote(OLD.id_linha_producao, OLD.id_tabela_pcp),
                        pkg_kovar.get_empresa());
  v_direito := pkg_lote_entrada.direito_estorno(v_empresa, false);
  IF v_direito IS NULL THEN
    RAISE EXCEPTION 'ATENÇÃO: Usuário sem Permissão para Estornar Etiquetas! Verificar Permissões no cadastro de Parâmetros Módulo Produção -> Aba Permissões -> Aba Estorno Produção.';
  END IF;
  SELECT * INTO l FROM kovar_pcp.lote_entrada x WHERE x.id_lote_entrada = OLD.id_lote_entrada;
  IF coalesce(l.cancelado, 0) = 1 THEN
    RAISE EXCEPTION 'Esta etiqueta está cancelada no sistema!';
  END IF;
  v_oferta := pkg_lote_entrada.oferta_estorno_pesagem(OLD, v_direito);
  IF v_oferta IS NULL THEN
    RAISE EXCEPTION 'ATENÇÃO: Usuário sem Permissão para Estornar Etiquetas! Verificar Permissões no cadastro de Parâmetros Módulo Produção -> Aba Permissões -> Aba Estorno Produção.';
  END IF;
  IF v_oferta = 'U' THEN
    PERFORM pkg_lote_entrada.confere_limite_estorno(v_empresa, pkg_lote_entrada.momento_pesagem(OLD));
  END IF;
  NEW.data_estorno := clock_timestamp()::timestamp(0);
  NEW.usuario_estorno := session_user;
  RETURN NEW;
END $$;
REVOKE ALL ON FUNCTION kovar.marca_so_se_liga() FROM PUBLIC;
DROP TRIGGER IF EXISTS marca_so_se_liga ON kovar_pec.registro_abate;
CREATE TRIGGER marca_so_se_liga BEFORE UPDATE ON kovar_pec.registro_abate FOR EACH ROW
  EXECUTE FUNCTION kovar.marca_so_se_liga('imprimiu', 'segunda_via',
                                          'a1', 'a2', 'a3', 'b1', 'b2', 'b3');
DROP TRIGGER IF EXISTS marca_so_se_liga ON kovar_pcp.quarteio;
CREATE TRIGGER marca_so_se_liga BEFORE UPDATE ON kovar_pcp.quarteio FOR EACH ROW
  EXECUTE FUNCTION kovar.marca_so_se_liga('data_estorno');

-- Who wrote a row and when, where a station's statement writes the
-- session's user or the server's time: the server's, whatever the
-- statement says (the ERP's owner writes what it says). Each argument is
-- column=usuario or column=agora; a trailing "?" only when the statement
-- gives a value. An update sets only what the statement changes.
CREATE OR REPLACE FUNCTION kovar.grava_autoria()
RETURNS trigger LANGUAGE plpgsql AS $$
DECLARE
  a text;
  c text;
  novo jsonb;
  antigo jsonb;
  valores jsonb := '{}';
  agora jsonb := to_jsonb(clock_timestamp()::timestamp(0));
BEGIN
  IF kovar.usuario_dono() THEN
    RETURN NEW;
  END IF;
  novo := to_jsonb(NEW);
  IF TG_OP = 'UPDATE' THEN
    antigo := to_jsonb(OLD);
  END IF;
  FOREACH a IN ARRAY TG_ARGV LOOP
    c := split_part(a, '=', 1);
    IF NOT novo ? c THEN
      RAISE EXCEPTION 'grava_autoria: % não é coluna de %.%!', c, TG_TABLE_SCHEMA, TG_TABLE_NAME;
    END IF;
    CONTINUE WHEN TG_OP = 'UPDATE' AND (novo -> c) IS NOT DISTINCT FROM (antigo -> c);
    CONTINUE WHEN right(a, 1) = '?' AND (novo ->> c) IS NULL;
    valores := valores || jsonb_build_object(c, CASE WHEN rtrim(split_part(a, '=', 2), '?') = 'usuario'
                                                     THEN to_jsonb(session_user::text)
                                                     ELSE agora END);
  END LOOP;
  IF valores <> '{}' THEN
    NEW := jsonb_populate_record(NEW, valores);
  END IF;
  RETURN NEW;
END $$;
REVOKE ALL ON FUNCTION kovar.grava_autoria() FROM PUBLIC;
-- The triggers, from the list above: on the verbs by which an operator may
-- write those columns. The reversal's user and moment are its own trigger's.
DO $$
DECLARE
  r record;
BEGIN
  FOR r IN
    SELECT t.oid::regclass tabela,
           concat_ws(' OR ', CASE WHEN bool_or(has_column_privilege('KOVAR_USER', t.oid, o.coluna, 'INSERT')) THEN 'INSERT' END,
                     CASE WHEN bool_or(has_column_privilege('KOVAR_USER', t.oid, o.coluna, 'UPDATE')) THEN 'UPDATE' END) quando,
           string_agg(quote_literal(o.coluna || '=' || o.tipo), ', ' ORDER BY o.coluna) colunas
      FROM kovar.coluna_operador o JOIN pg_class t ON t.oid = o.tabela::regclass
     WHERE o.classe = 'autoria' AND o.tipo <> 'estorno'
     GROUP BY t.oid
  LOOP
    EXECUTE format('DROP TRIGGER IF EXISTS grava_autoria ON %s', r.tabela);
    CONTINUE WHEN r.quando = '';
    EXECUTE format('CREATE TRIGGER grava_autoria BEFORE %s ON %s FOR EACH ROW EXECUTE FUNCTION kovar.grava_autoria(%s)',
                   r.quando, r.tabela, r.colunas);
  END LOOP;
  FOR r IN
    SELECT DISTINCT o.tabela FROM kovar.coluna_operador o
     WHERE o.classe = 'autoria' AND o.tipo = 'estorno'
       AND NOT EXISTS (SELECT 1 FROM pg_trigger g WHERE g.tgrelid = o.tabela::regclass AND g.tgname = 'marca_so_se_liga')
  LOOP
    RAISE EXCEPTION 'grants: % has no reversal trigger for its reversal''s user and moment', r.tabela;
  END LOOP;
END $$;
