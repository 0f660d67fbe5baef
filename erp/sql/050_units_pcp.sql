-- Stored units of production: scale items, production orders, boxes, the
-- stock ledger and pallets.

-- KOVAR_PCP.pkg_parametro_balanca_item.setar_porta_serial_balanca: stores the
-- serial port the scale answered on. A station without a scale item (id 0)
-- has nowhere to keep it.
CREATE OR REPLACE PROCEDURE pkg_parametro_balanca_item.setar_porta_serial_balanca(
  p_id_parametro_balanca_item numeric, p_porta text)
LANGUAGE plpgsql AS $$
DECLARE
  v_estacao boolean;
  v_empresa numeric;
BEGIN
  IF nullif(btrim(p_porta), '') IS NULL THEN
    RAISE EXCEPTION 'Porta serial da balança não informada!';
  END IF;
  -- What a station detects is one of its serial port names, never a path.
  IF upper(btrim(p_porta)) !~ '^COM[0-9]{1,3}$' THEN
    RAISE EXCEPTION 'Porta serial da balança inválida: %!', btrim(p_porta);
  END IF;
  SELECT b.id_parametro_balanca IS NOT NULL, b.codigo_empresa INTO v_estacao, v_empresa
    FROM kovar_pcp.parametro_balanca_item i
    LEFT JOIN kovar_pcp.parametro_balanca b ON b.id_parametro_balanca = i.id_parametro_balanca
   WHERE i.id_parametro_balanca_item = p_id_parametro_balanca_item
   FOR UPDATE OF i;
  IF NOT FOUND THEN
    RETURN;
  END IF;
  -- Only the scale of a station row, of a company the user is given.
  IF NOT v_estacao THEN
    RAISE EXCEPTION 'Balança % sem estação nos parâmetros de periféricos!', p_id_parametro_balanca_item;
  END IF;
  IF NOT kovar.empresa_permitida(v_empresa) THEN
    RAISE EXCEPTION 'Usuário % sem permissão na empresa %!', session_user, v_empresa;
  END IF;
  UPDATE kovar_pcp.parametro_balanca_item SET porta = btrim(p_porta)
   WHERE id_parametro_balanca_item = p_id_parametro_balanca_item;
END $$;

-- KOVAR_PCP.pkg_historico_horas_tabela_pcp: the production-hours state of an
-- order, from its latest history row.
CREATE OR REPLACE FUNCTION pkg_historico_horas_tabela_pcp.situacao_historico(p_id_tabela_pcp numeric)
RETURNS text LANGUAGE sql STABLE AS $$
  SELECT h.situacao::text FROM kovar_pcp.historico_horas_tabela_pcp h
   WHERE h.id_tabela_pcp = p_id_tabela_pcp
   ORDER BY h.data_inicio DESC, h.id_historico_horas_tabela_pcp DESC LIMIT 1
$$;

CREATE OR REPLACE FUNCTION pkg_historico_horas_tabela_pcp.situacao_tabela_pcp(p_id_tabela_pcp numeric)
RETURNS text LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN s IS NULL THEN 'Não Iniciada'
              WHEN s = 'F' THEN 'Finalizada'
              WHEN s = 'P' THEN 'Parada'
              ELSE 'Iniciada' END
    FROM (SELECT pkg_historico_horas_tabela_pcp.situacao_historico(p_id_tabela_pcp) AS s) h
$$;

-- KOVAR_PCP.PKG_LINHA_PRODUCAO.visualizaOpTurno: 1 when the order may be
-- produced now (its shift holds the current time), 0 outside the shift, null
-- when the order has no shift (callers count null as 1).
CREATE OR REPLACE FUNCTION pkg_linha_producao.visualizaopturno(
  p_id_tabela_pcp numeric, p_id_linha_producao numeric, p_tipo text)
RETURNS numeric LANGUAGE sql VOLATILE AS $$
  SELECT CASE
           WHEN tu.id_turno IS NULL THEN NULL
           WHEN tu.hora_inicio <= tu.hora_fim
             THEN CASE WHEN a.agora >= tu.hora_inicio AND a.agora < tu.hora_fim THEN 1 ELSE 0 END
           ELSE CASE WHEN a.agora >= tu.hora_inicio OR a.agora < tu.hora_fim THEN 1 ELSE 0 END
         END::numeric
    FROM (SELECT to_char(clock_timestamp(), 'HH24:MI') AS agora) a
   CROSS JOIN kovar_pcp.tabela_pcp t
    LEFT JOIN kovar_pcp.turno tu ON tu.id_turno = t.id_turno
   WHERE t.id_tabela_pcp = p_id_tabela_pcp
$$;

-- KOVAR_PCP.pkg_tabela_pcp.encerra_ordem_producao: closes the order ('C')
-- when it has items and every one of them is closed. An order of a company
-- the user is not given is refused.
CREATE OR REPLACE PROCEDURE pkg_tabela_pcp.encerra_ordem_producao(p_id_tabela_pcp numeric)
LANGUAGE plpgsql AS $$
DECLARE
  v_empresa numeric;
BEGIN
  SELECT t.codigo_empresa INTO v_empresa FROM kovar_pcp.tabela_pcp t WHERE t.id_tabela_pcp = p_id_tabela_pcp;
  IF FOUND AND NOT kovar.empresa_permitida(v_empresa) THEN
    RAISE EXCEPTION 'Usuário % sem permissão na empresa %!', session_user, v_empresa;
  END IF;
  UPDATE kovar_pcp.tabela_pcp t
     SET situacao = 'C', data_encerramento = clock_timestamp()::timestamp(0), usuario_encerramento = session_user
   WHERE t.id_tabela_pcp = p_id_tabela_pcp
     AND t.situacao IS DISTINCT FROM 'C'
     AND EXISTS (SELECT 1 FROM kovar_pcp.item_tabela_pcp i WHERE i.id_tabela_pcp = t.id_tabela_pcp)
     AND NOT EXISTS (SELECT 1 FROM kovar_pcp.item_tabela_pcp i
                      WHERE i.id_tabela_pcp = t.id_tabela_pcp AND i.situacao IS DISTINCT FROM 'C');
END $$;

-- KOVAR_PCP.pkg_conta_corrente_lote.incluir: one movement of a box in the
-- stock ledger.
CREATE OR REPLACE PROCEDURE pkg_conta_corrente_lote.incluir(
  p_id_lote_entrada numeric,
  p_id_nota_fiscal numeric,
  p_id_item_nota_fiscal numeric,
  p_id_ordem_venda numeric,
  p_id_item_pedido_lote numeric,
  p_id_romaneio numeric,
  p_sequencial_produto numeric,
  p_codigo_almoxarifado numeric,
  p_numero_caixa text,
  p_data_producao timestamp,
  p_peso numeric,
  p_id_lote_entrada_origem numeric,
  p_tipo_movimento numeric,
  p_especie_movimento text,
  p_observacao text,
  p_tipo_lancamento text,
  p_estorno numeric)
LANGUAGE plpgsql AS $$
BEGIN
  IF p_id_lote_entrada IS NULL THEN
    RAISE EXCEPTION 'Conta corrente de lote: lote de entrada não informado!';
  END IF;
  IF p_tipo_lancamento IS NULL OR p_tipo_lancamento NOT IN ('E', 'S') THEN
    RAISE EXCEPTION 'Conta corrente de lote: tipo de lançamento inválido (%)!', coalesce(p_tipo_lancamento, 'nulo');
  END IF;
  INSERT INTO kovar_pcp.conta_corrente_lote (
    id_conta_corrente_lote, id_lote_entrada, id_nota_fiscal, id_item_nota_fiscal, id_ordem_venda,
    id_item_pedido_lote, id_romaneio, sequencial_produto, codigo_almoxarifado, numero_caixa, data_producao,
    peso, id_lote_entrada_origem, tipo_movimento, especie_movimento, observacao, tipo_lancamento, estorno,
    data_criacao, usuario_criacao)
  VALUES (
    nextval('kovar_pcp.sq_conta_corrente_lote'), p_id_lote_entrada, p_id_nota_fiscal, p_id_item_nota_fiscal,
    p_id_ordem_venda, p_id_item_pedido_lote, p_id_romaneio, p_sequencial_produto, p_codigo_almoxarifado,
    p_numero_caixa, p_data_producao, p_peso, p_id_lote_entrada_origem, p_tipo_movimento, p_especie_movimento,
    p_observacao, p_tipo_lancamento, coalesce(p_estorno, 0), clock_timestamp()::timestamp(0), session_user);
END $$;

-- KOVAR_PCP.pkg_lote_entrada. Package variables (session settings):
--   pkg_lote_entrada.v_cancelando_impressao  1 while a failed label is taken back
--   pkg_lote_entrada.v_motivo_nao_impressao  its reason (at most 4000 characters)
CREATE OR REPLACE PROCEDURE pkg_lote_entrada.set_v_cancelando_impressao(p_valor numeric)
LANGUAGE plpgsql AS $$
BEGIN
  PERFORM set_config('pkg_lote_entrada.v_cancelando_impressao', coalesce(p_valor, 0)::text, false);
END $$;

CREATE OR REPLACE PROCEDURE pkg_lote_entrada.set_v_motivo_nao_impressao(p_motivo text)
LANGUAGE plpgsql AS $$
BEGIN
  IF length(p_motivo) > 4000 THEN
    RAISE EXCEPTION 'Motivo da não impressão excede 4000 caracteres!';
  END IF;
  PERFORM set_config('pkg_lote_entrada.v_motivo_nao_impressao', coalesce(p_motivo, ''), false);
END $$;

CREATE OR REPLACE FUNCTION pkg_lote_entrada.v_cancelando_impressao()
RETURNS numeric LANGUAGE sql STABLE AS $$
  SELECT coalesce(nullif(current_setting('pkg_lote_entrada.v_cancelando_impressao', true), ''), '0')::numeric
$$;

CREATE OR REPLACE FUNCTION pkg_lote_entrada.v_motivo_nao_impressao()
RETURNS text LANGUAGE sql STABLE AS $$
  SELECT nullif(current_setting('pkg_lote_entrada.v_motivo_nao_impressao', true), '')
$$;

-- A box deleted while a failed label is taken back keeps its reason.
CREATE OR REPLACE FUNCTION pkg_lote_entrada.registra_nao_impressao()
RETURNS trigger LANGUAGE plpgsql AS $$
DECLARE
  v_motivo text := pkg_lote_entrada.v_motivo_nao_impressao();
BEGIN
  IF pkg_lote_entrada.v_cancelando_impressao() = 1 THEN
    IF length(v_motivo) > 4000 THEN
      RAISE EXCEPTION 'Motivo da não impressão excede 4000 caracteres!';
    END IF;
    INSERT INTO kovar_pcp.lote_entrada_nao_impresso (
      id_lote_entrada_nao_impresso, id_lote_entrada, numero_caixa, sequencial_produto, peso, motivo,
      nome_terminal, data_criacao, usuario_criacao)
    VALUES (nextval('kovar_pcp.sq_lote_entrada_nao_impresso'), OLD.id_lote_entrada, OLD.numero_caixa,
            OLD.sequencial_produto, OLD.peso, v_motivo, OLD.nome_terminal, clock_timestamp()::timestamp(0), session_user);
  END IF;
  RETURN OLD;
END $$;
DROP TRIGGER IF EXISTS lote_entrada_nao_impressao ON kovar_pcp.lote_entrada;
CREATE TRIGGER lote_entrada_nao_impressao BEFORE DELETE ON kovar_pcp.lote_entrada
  FOR EACH ROW EXECUTE FUNCTION pkg_lote_entrada.registra_nao_impressao();

CREATE OR REPLACE FUNCTION pkg_lote_entrada.busca_lote(p_id_lote_entrada numeric)
RETURNS kovar_pcp.lote_entrada LANGUAGE plpgsql AS $$
DECLARE
  l kovar_pcp.lote_entrada;
BEGIN
  SELECT * INTO l FROM kovar_pcp.lote_entrada WHERE id_lote_entrada = p_id_lote_entrada FOR UPDATE;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Lote de entrada % não encontrado!', coalesce(p_id_lote_entrada::text, 'nulo');
  END IF;
  RETURN l;
END $$;

-- KOVAR_PCP.PKG_LOTE_ENTRADA.APAGAR_PROCESSOS_FABRICACAO: the box's
-- manufacturing-process records go with its reversal; the stand-in keeps
-- none, so it only checks the box.
CREATE OR REPLACE PROCEDURE pkg_lote_entrada.apagar_processos_fabricacao(p_id_lote_entrada numeric)
LANGUAGE plpgsql AS $$
BEGIN
  PERFORM pkg_lote_entrada.busca_lote(p_id_lote_entrada);
END $$;

-- The company of a box: its line's, else its order's.
CREATE OR REPLACE FUNCTION pkg_lote_entrada.empresa_lote(p_id_linha_producao numeric, p_id_tabela_pcp numeric)
RETURNS numeric LANGUAGE plpgsql STABLE AS $$
BEGIN
  RETURN coalesce((SELECT lp.codigo_empresa FROM kovar_pcp.linha_producao lp
                    WHERE lp.id_linha_producao = p_id_linha_producao),
                  (SELECT t.codigo_empresa FROM kovar_pcp.tabela_pcp t WHERE t.id_tabela_pcp = p_id_tabela_pcp));
END $$;

-- The company of a box by its id (null when there is no such box).
CREATE OR REPLACE FUNCTION pkg_lote_entrada.empresa_caixa(p_id_lote_entrada numeric)
RETURNS numeric LANGUAGE plpgsql STABLE AS $$
BEGIN
  RETURN (SELECT pkg_lote_entrada.empresa_lote(l.id_linha_producao, l.id_tabela_pcp)
            FROM kovar_pcp.lote_entrada l WHERE l.id_lote_entrada = p_id_lote_entrada);
END $$;

-- Whether every row a written row names (p_chaves[i], a row of the kind
-- p_tipos[i]; null: none) is of one of the companies p_empresas: a line, an
-- order, an order item, a lot parameter, a warehouse, an address, a pallet,
-- a box, a carcass, a carcass's weighing, or a company itself. A key that
-- names no row, or a row of no company, is not; but a box or a pallet the
-- same statement writes is not there yet while the statement runs (the
-- weighing writes its pallet, its box and itself in one statement): until
-- the end of the transaction (p_ate_o_fim) a box or pallet not found counts
-- for nothing either way. A written row that names no company passes only
-- when p_sem_referencia.
CREATE OR REPLACE FUNCTION kovar.referencias_permitidas(p_tipos text[], p_chaves numeric[], p_empresas numeric[],
                                                        p_sem_referencia boolean, p_ate_o_fim boolean)
RETURNS boolean LANGUAGE plpgsql STABLE AS $$
DECLARE
  v_empresa numeric;
  v_alguma boolean := false;
BEGIN
  FOR i IN 1 .. cardinality(p_tipos) LOOP
    -- The label station writes lot 0 for a box of no lot.
    CONTINUE WHEN p_chaves[i] IS NULL OR (p_tipos[i] = 'lote' AND p_chaves[i] = 0);
    CASE p_tipos[i]
      WHEN 'empresa' THEN
        v_empresa := p_chaves[i];
      WHEN 'linha' THEN
        SELECT x.codigo_empresa INTO v_empresa FROM kovar_pcp.linha_producao x WHERE x.id_linha_producao = p_chaves[i];
      WHEN 'ordem' THEN
        SELECT x.codigo_empresa INTO v_empresa FROM kovar_pcp.tabela_pcp x WHERE x.id_tabela_pcp = p_chaves[i];
      WHEN 'item' THEN
        SELECT t.codigo_empresa INTO v_empresa FROM kovar_pcp.item_tabela_pcp x
          JOIN kovar_pcp.tabela_pcp t ON t.id_tabela_pcp = x.id_tabela_pcp WHERE x.id_item_tabela_pcp = p_chaves[i];
      WHEN 'almoxarifado' THEN
        SELECT x.codigo_empresa INTO v_empresa FROM kovar_mat.almoxarifado x WHERE x.codigo_almoxarifado = p_chaves[i];
      WHEN 'endereco' THEN
        SELECT a.codigo_empresa INTO v_empresa FROM kovar_mat.endereco_almoxarifado x
          JOIN kovar_mat.almoxarifado a ON a.codigo_almoxarifado = x.codigo_almoxarifado
         WHERE x.id_endereco_almoxarifado = p_chaves[i];
      WHEN 'pallet' THEN
        -- A pallet's: its warehouse's, else its order item's.
        SELECT coalesce(a.codigo_empresa, t.codigo_empresa) INTO v_empresa FROM kovar_pcp.pallet x
          LEFT JOIN kovar_mat.almoxarifado a ON a.codigo_almoxarifado = x.codigo_almoxarifado
          LEFT JOIN kovar_pcp.item_tabela_pcp it ON it.id_item_tabela_pcp = x.id_item_tabela_pcp
          LEFT JOIN kovar_pcp.tabela_pcp t ON t.id_tabela_pcp = it.id_tabela_pcp
         WHERE x.id_pallet = p_chaves[i];
      WHEN 'caixa' THEN
        -- A box's: its line's, else its order's, else its warehouse's.
        SELECT coalesce(l.codigo_empresa, t.codigo_empresa, a.codigo_empresa) INTO v_empresa
          FROM kovar_pcp.lote_entrada x
          LEFT JOIN kovar_pcp.linha_producao l ON l.id_linha_producao = x.id_linha_producao
          LEFT JOIN kovar_pcp.tabela_pcp t ON t.id_tabela_pcp = x.id_tabela_pcp
          LEFT JOIN kovar_mat.almoxarifado a ON a.codigo_almoxarifado = x.codigo_almoxarifado
         WHERE x.id_lote_entrada = p_chaves[i];
      WHEN 'carcaca' THEN
        SELECT x.codigo_empresa INTO v_empresa FROM kovar_pec.registro_abate x WHERE x.id_registro_abate = p_chaves[i];
      WHEN 'lote' THEN
        SELECT x.codigo_empresa INTO v_empresa FROM kovar_pcp.parametro_lote x WHERE x.id_parametro_lote = p_chaves[i];
      WHEN 'pesagem_carcaca' THEN
        -- The company of the carcasses weighed so: of none, or of more than
        -- one, is no company.
        SELECT CASE WHEN count(DISTINCT x.codigo_empresa) = 1 AND count(x.codigo_empresa) = count(*)
                    THEN min(x.codigo_empresa) END INTO v_empresa
          FROM kovar_pec.registro_abate x WHERE x.id_carcaca_pesagem = p_chaves[i];
    END CASE;
    CONTINUE WHEN NOT FOUND AND NOT p_ate_o_fim AND p_tipos[i] IN ('caixa', 'pallet');
    IF v_empresa IS NULL OR NOT v_empresa = ANY (p_empresas) THEN
      RETURN false;
    END IF;
    v_alguma := true;
  END LOOP;
  RETURN v_alguma OR p_sem_referencia;
END $$;

-- The reversal right of the logged-in user in the company (null: none); for
-- a row of no company, the widest right it has in a company it is given.
-- p_forma_leitura: only a right with a way of reading the box.
CREATE OR REPLACE FUNCTION pkg_lote_entrada.direito_estorno(p_codigo_empresa numeric, p_forma_leitura boolean)
RETURNS text LANGUAGE plpgsql STABLE AS $$
BEGIN
  RETURN (SELECT nullif(btrim(d.tipo_permissao_estorno), '') FROM kovar_pcp.parametro_usuario_estorno d
           WHERE upper(d.usuario) = upper(session_user::text)
             AND (d.codigo_empresa = p_codigo_empresa
                  OR (p_codigo_empresa IS NULL AND kovar.empresa_permitida(d.codigo_empresa)))
             AND nullif(btrim(d.tipo_permissao_estorno), '') IS NOT NULL
             AND (NOT p_forma_leitura OR nullif(btrim(d.forma_leitura), '') IS NOT NULL)
           ORDER BY d.tipo_permissao_estorno = 'T' DESC
           LIMIT 1);
END $$;

DROP FUNCTION IF EXISTS pkg_lote_entrada.ultima_caixa_estacao(kovar_pcp.lote_entrada);
-- The box is the newest of the station's list (its order's boxes printed
-- there), in the order of the label screen's box list (all processes, or
-- only the box's own).
CREATE OR REPLACE FUNCTION pkg_lote_entrada.ultima_caixa_estacao(l kovar_pcp.lote_entrada, p_nome_terminal text)
RETURNS boolean LANGUAGE sql STABLE AS $$
  -- A station with no such list has no last box (not an unknown one).
  SELECT coalesce(l.id_lote_entrada IN (
           (SELECT x.id_lote_entrada FROM kovar_pcp.lote_entrada x
             WHERE x.id_tabela_pcp IS NOT DISTINCT FROM l.id_tabela_pcp
               AND x.nome_terminal = p_nome_terminal
             ORDER BY x.data_etiqueta DESC, x.id_lote_entrada DESC LIMIT 1),
           (SELECT x.id_lote_entrada FROM kovar_pcp.lote_entrada x
             WHERE x.id_tabela_pcp IS NOT DISTINCT FROM l.id_tabela_pcp
               AND x.nome_terminal = p_nome_terminal
               AND x.id_processo IS NOT DISTINCT FROM l.id_processo
             ORDER BY x.data_etiqueta DESC, x.id_lote_entrada DESC LIMIT 1)), false)
$$;

-- Seconds a last label may still be reversed in, by the company's
-- production parameters (p_sem_valor when not set: the weighing screens
-- take 5, the label screen 0).
DROP FUNCTION IF EXISTS pkg_lote_entrada.limite_estorno(numeric);
CREATE OR REPLACE FUNCTION pkg_lote_entrada.limite_estorno(p_codigo_empresa numeric, p_sem_valor numeric DEFAULT 5)
RETURNS numeric LANGUAGE plpgsql STABLE AS $$
BEGIN
  RETURN coalesce((SELECT p.limite_tempo_estorno_etiqueta FROM kovar_pcp.parametros p
                    WHERE p.codigo_empresa = p_codigo_empresa
                    ORDER BY p.id_parametros LIMIT 1), p_sem_valor);
END $$;

-- Refuses the reversal of a last label older than the company's limit (a
-- label of no known moment is past it). p_data_etiqueta is a moment the
-- server wrote, never one a statement gave.
DROP FUNCTION IF EXISTS pkg_lote_entrada.confere_limite_estorno(numeric, timestamp);
CREATE OR REPLACE FUNCTION pkg_lote_entrada.confere_limite_estorno(
  p_codigo_empresa numeric, p_data_etiqueta timestamp, p_sem_valor numeric DEFAULT 5)
RETURNS void LANGUAGE plpgsql STABLE AS $$
DECLARE
  v_limite numeric := pkg_lote_entrada.limite_estorno(p_codigo_empresa, p_sem_valor);
BEGIN
  IF p_data_etiqueta IS NULL
     OR extract(epoch FROM clock_timestamp()::timestamp(0) - p_data_etiqueta) > v_limite THEN
    RAISE EXCEPTION 'ATENÇÃO: Não foi possível estornar a útlima etiqueta produzida. A mesma ultrapassou o limite de % segundos parametrizados. Data Produção Etiqueta: %!',
      trim_scale(v_limite), coalesce(p_data_etiqueta::text, '');
  END IF;
END $$;

-- Refuses a reversal the screens never offer, whatever the right: a
-- cancelled box (unless an automatic deboning weighing made it) or a box
-- of an order no longer open.
CREATE OR REPLACE FUNCTION pkg_lote_entrada.confere_caixa_estorno(l kovar_pcp.lote_entrada)
RETURNS void LANGUAGE plpgsql STABLE AS $$
BEGIN
  IF coalesce(l.cancelado, 0) = 1
     AND NOT EXISTS (SELECT 1 FROM kovar_pec.pesagem_desossa d
                      WHERE d.id_lote_entrada = l.id_lote_entrada AND d.pesagem_gerada_processo_autom = 1) THEN
    RAISE EXCEPTION 'Etiqueta está Cancelada!';
  END IF;
  IF l.id_tabela_pcp IS NOT NULL
     AND (SELECT t.situacao FROM kovar_pcp.tabela_pcp t WHERE t.id_tabela_pcp = l.id_tabela_pcp)
         IS DISTINCT FROM 'A' THEN
    RAISE EXCEPTION 'A Ordem de Produção % já foi encerrada.', trim_scale(l.id_tabela_pcp);
  END IF;
END $$;

-- KOVAR_PCP.PKG_LOTE_ENTRADA.ESTORNA_LOTE_ENTRADA: reverses the box's
-- production entry, or queues the reversal for approval when the global
-- configuration UTILIZA_WF_PRODUCAO is 1. The caller needs the reversal
-- right of the box's company and a box the label screen offers it
-- (pkg_lote_entrada.oferta_estorno_etiqueta): "T" any box, "U" only the
-- last box of the caller's station (a station of that company) and order,
-- within the company's time limit.
DROP PROCEDURE IF EXISTS pkg_lote_entrada.estorna_lote_entrada(numeric, numeric);
CREATE OR REPLACE PROCEDURE pkg_lote_entrada.estorna_lote_entrada(
  p_id_lote_entrada numeric, p_id_motivo numeric, p_nome_terminal text DEFAULT NULL)
LANGUAGE plpgsql AS $$
DECLARE
  l kovar_pcp.lote_entrada := pkg_lote_entrada.busca_lote(p_id_lote_entrada);
  v_empresa numeric := coalesce(pkg_lote_entrada.empresa_lote(l.id_linha_producao, l.id_tabela_pcp),
                                pkg_kovar.get_empresa());
  v_direito text;
  v_oferta text;
BEGIN
  IF NOT kovar.usuario_dono() THEN
    IF NOT kovar.empresa_permitida(v_empresa) THEN
      RAISE EXCEPTION 'Usuário % sem permissão na empresa %!', session_user, v_empresa;
    END IF;
    -- The label screen reverses only for a user with a way of reading the box.
    v_direito := pkg_lote_entrada.direito_estorno(v_empresa, true);
    IF v_direito IS NULL THEN
      RAISE EXCEPTION 'ATENÇÃO: Usuário sem Permissão para Estornar Etiquetas! Verificar Permissões no cadastro de Parâmetros Módulo Produção -> Aba Permissões -> Aba Estorno Produção.';
    END IF;
    PERFORM pkg_lote_entrada.confere_caixa_estorno(l);
    IF v_direito <> 'T' THEN
      IF NOT EXISTS (SELECT 1 FROM kovar_pcp.parametro_balanca b
                      WHERE b.estacao = p_nome_terminal AND b.codigo_empresa = v_empresa) THEN
        RAISE EXCEPTION 'Estação % não cadastrada nos parâmetros de periféricos da empresa %!',
          coalesce(p_nome_terminal, 'nula'), v_empresa;
      END IF;
    END IF;
    v_oferta := pkg_lote_entrada.oferta_estorno_etiqueta(l, v_direito, p_nome_terminal);
    IF v_oferta IS NULL THEN
      RAISE EXCEPTION 'ATENÇÃO: Usuário sem Permissão para Estornar Etiquetas! Verificar Permissões no cadastro de Parâmetros Módulo Produção -> Aba Permissões -> Aba Estorno Produção.';
    END IF;
    IF v_oferta = 'U' THEN
      -- The label screen counts an unset limit as 0.
      PERFORM pkg_lote_entrada.confere_limite_estorno(v_empresa, l.data_etiqueta, 0);
    END IF;
  END IF;
  IF coalesce(l.estorno, 0) <> 0 THEN
    RAISE EXCEPTION 'A Etiqueta % já passou pelo Estorno!', l.numero_caixa;
  END IF;
  IF coalesce(l.expedido, 0) <> 0 THEN
    RAISE EXCEPTION 'A Etiqueta % já foi Expedida!', l.numero_caixa;
  END IF;
  IF coalesce((SELECT c.utiliza_wf_producao FROM kovar.config_kovar c LIMIT 1), 0) = 1 THEN
    IF EXISTS (SELECT 1 FROM kovar_pcp.solicitacao_estorno_producao s
                WHERE s.id_lote_entrada = l.id_lote_entrada AND s.situacao = 'P') THEN
      RAISE EXCEPTION 'O Estorno da Etiqueta % já aguarda aprovação!', l.numero_caixa;
    END IF;
    INSERT INTO kovar_pcp.solicitacao_estorno_producao (
      id_solicitacao_estorno_producao, id_lote_entrada, id_motivo_estorno_producao, situacao,
      data_solicitacao, usuario_solicitacao)
    VALUES (nextval('kovar_pcp.sq_solicitacao_estorno_producao'), l.id_lote_entrada, p_id_motivo, 'P',
            clock_timestamp()::timestamp(0), session_user);
    RETURN;
  END IF;
  UPDATE kovar_pcp.lote_entrada
     SET estorno = 1, id_motivo_estorno = p_id_motivo, data_estorno = clock_timestamp()::timestamp(0),
         usuario_estorno = session_user, id_pallet = NULL
   WHERE id_lote_entrada = l.id_lote_entrada;
  CALL pkg_conta_corrente_lote.incluir(l.id_lote_entrada, NULL, NULL, NULL, NULL, NULL, l.sequencial_produto,
                                       l.codigo_almoxarifado, l.numero_caixa, l.data_producao, l.peso,
                                       l.id_lote_entrada, l.tipo_movimento, l.especie_movimento,
                                       'Estorno de produção', 'S', 1);
END $$;

-- KOVAR_PCP.PKG_PALLET.ALOCAR_PALLET: places the pallet at an address of the
-- chamber (the address's own chamber when none is given).
CREATE OR REPLACE PROCEDURE pkg_pallet.alocar_pallet(
  p_id_pallet numeric, p_id_endereco_almoxarifado numeric, p_id_camara numeric)
LANGUAGE plpgsql AS $$
DECLARE
  p kovar_pcp.pallet;
  e kovar_mat.endereco_almoxarifado;
BEGIN
  SELECT * INTO p FROM kovar_pcp.pallet WHERE id_pallet = p_id_pallet FOR UPDATE;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Pallet % não encontrado!', coalesce(p_id_pallet::text, 'nulo');
  END IF;
  IF p_id_endereco_almoxarifado IS NULL THEN
    RAISE EXCEPTION 'Endereço não informado para o Pallet %!', p.id_pallet;
  END IF;
  SELECT * INTO e FROM kovar_mat.endereco_almoxarifado
   WHERE id_endereco_almoxarifado = p_id_endereco_almoxarifado FOR UPDATE;
  IF NOT FOUND OR coalesce(e.ativo, 0) <> 1 THEN
    RAISE EXCEPTION 'Endereço % não encontrado ou inativo!', p_id_endereco_almoxarifado;
  END IF;
  IF p_id_camara IS NOT NULL AND e.id_camara IS DISTINCT FROM p_id_camara THEN
    RAISE EXCEPTION 'Endereço % não pertence à Câmara %!', e.id_endereco_almoxarifado, p_id_camara;
  END IF;
  IF coalesce(e.unico, 0) = 1 AND coalesce(e.alocado, 0) = 1
     AND p.id_endereco_almoxarifado IS DISTINCT FROM e.id_endereco_almoxarifado THEN
    RAISE EXCEPTION 'Endereço % já alocado!', e.id_endereco_almoxarifado;
  END IF;
  UPDATE kovar_pcp.pallet
     SET id_endereco_almoxarifado = e.id_endereco_almoxarifado, id_camara = coalesce(p_id_camara, e.id_camara)
   WHERE id_pallet = p.id_pallet;
  IF coalesce(e.unico, 0) = 1 THEN
    UPDATE kovar_mat.endereco_almoxarifado SET alocado = 1
     WHERE id_endereco_almoxarifado = e.id_endereco_almoxarifado;
  END IF;
END $$;

-- A box still standing: neither cancelled, reversed nor shipped; with
-- p_empresa, also of a company the user is given. Raises otherwise.
CREATE OR REPLACE FUNCTION pkg_lote_entrada.confere_caixa(l kovar_pcp.lote_entrada, p_empresa boolean)
RETURNS void LANGUAGE plpgsql STABLE AS $$
DECLARE
  v_empresa numeric;
BEGIN
  IF p_empresa THEN
    v_empresa := pkg_lote_entrada.empresa_lote(l.id_linha_producao, l.id_tabela_pcp);
    IF NOT kovar.empresa_permitida(v_empresa) THEN
      RAISE EXCEPTION 'Usuário % sem permissão na empresa %!', session_user, v_empresa;
    END IF;
  END IF;
  IF coalesce(l.cancelado, 0) <> 0 OR coalesce(l.estorno, 0) <> 0 THEN
    RAISE EXCEPTION 'Etiqueta % cancelada ou estornada!', l.numero_caixa;
  END IF;
  IF coalesce(l.expedido, 0) <> 0 THEN
    RAISE EXCEPTION 'A Etiqueta % já foi Expedida!', l.numero_caixa;
  END IF;
END $$;

-- KOVAR_PCP.PKG_PALLET.ADICIONA_CAIXA_PALLET: puts one stock box on the pallet.
CREATE OR REPLACE PROCEDURE pkg_pallet.adiciona_caixa_pallet(
  p_id_pallet numeric, p_id_camara numeric, p_id_lote_entrada numeric)
LANGUAGE plpgsql AS $$
DECLARE
  l kovar_pcp.lote_entrada;
BEGIN
  IF NOT EXISTS (SELECT 1 FROM kovar_pcp.pallet WHERE id_pallet = p_id_pallet) THEN
    RAISE EXCEPTION 'Pallet % não encontrado!', coalesce(p_id_pallet::text, 'nulo');
  END IF;
  l := pkg_lote_entrada.busca_lote(p_id_lote_entrada);
  PERFORM pkg_lote_entrada.confere_caixa(l, false);
  IF l.id_pallet IS NOT NULL AND l.id_pallet <> p_id_pallet THEN
    RAISE EXCEPTION 'Etiqueta % pertence ao Pallet %!', l.numero_caixa, l.id_pallet;
  END IF;
  UPDATE kovar_pcp.lote_entrada SET id_pallet = p_id_pallet WHERE id_lote_entrada = l.id_lote_entrada;
  UPDATE kovar_pcp.pallet SET id_camara = coalesce(id_camara, p_id_camara) WHERE id_pallet = p_id_pallet;
END $$;
