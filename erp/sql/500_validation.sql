-- Label validation, numbering and recording of boxes: production lines and
-- their numbering parameters, lots, the product data the checks read, the
-- box's child rows (slaughter lots, shelf slot, internal labels, automatic
-- production), the yield and return tables, and the units the recording and
-- the undo of a label call.

-- Production lines: factory code of the box number, company, process type
-- ('D' boning, 'M' slaughter/carcass, ...).
CREATE TABLE IF NOT EXISTS kovar_pcp.linha_producao (
  id_linha_producao numeric(10) PRIMARY KEY
);
ALTER TABLE kovar_pcp.linha_producao ADD COLUMN IF NOT EXISTS descricao varchar(200);
ALTER TABLE kovar_pcp.linha_producao ADD COLUMN IF NOT EXISTS codigo_empresa numeric(6);
ALTER TABLE kovar_pcp.linha_producao ADD COLUMN IF NOT EXISTS codigo_fabrica varchar(10);
ALTER TABLE kovar_pcp.linha_producao ADD COLUMN IF NOT EXISTS tipo_processo varchar(1);
ALTER TABLE kovar_pcp.linha_producao ADD COLUMN IF NOT EXISTS ativa numeric(1) DEFAULT 1;
ALTER TABLE kovar_pcp.linha_producao ADD COLUMN IF NOT EXISTS codigo_almoxarifado_producao numeric(10);
ALTER TABLE kovar_pcp.linha_producao ADD COLUMN IF NOT EXISTS id_endereco_almoxarifado numeric(10);
ALTER TABLE kovar_pcp.linha_producao ADD COLUMN IF NOT EXISTS dias_limite_data_abate numeric(5);
ALTER TABLE kovar_pcp.linha_producao ADD COLUMN IF NOT EXISTS localiza_op_said_prod_codbarra numeric(1);
ALTER TABLE kovar_pcp.linha_producao ADD COLUMN IF NOT EXISTS identifica_produto_produzir varchar(1);

-- The operators a line is open to, and the processes of a line (a label
-- line's weighing steps, in sequence).
CREATE TABLE IF NOT EXISTS kovar_pcp.usuario_linha_producao (
  id_linha_producao numeric(10) NOT NULL,
  usuario varchar(128) NOT NULL,
  PRIMARY KEY (id_linha_producao, usuario)
);
CREATE TABLE IF NOT EXISTS kovar_pcp.processo (
  id_processo numeric(10) PRIMARY KEY
);
ALTER TABLE kovar_pcp.processo ADD COLUMN IF NOT EXISTS descricao varchar(30);
CREATE TABLE IF NOT EXISTS kovar_pcp.linha_producao_processo (
  id_linha_producao_processo numeric(10) PRIMARY KEY
);
ALTER TABLE kovar_pcp.linha_producao_processo ADD COLUMN IF NOT EXISTS id_linha_producao numeric(10);
ALTER TABLE kovar_pcp.linha_producao_processo ADD COLUMN IF NOT EXISTS id_processo numeric(10);
ALTER TABLE kovar_pcp.linha_producao_processo ADD COLUMN IF NOT EXISTS sequencia numeric(5);
ALTER TABLE kovar_pcp.linha_producao_processo ADD COLUMN IF NOT EXISTS pesagem_entrada varchar(1);
ALTER TABLE kovar_pcp.linha_producao_processo ADD COLUMN IF NOT EXISTS pesagem_saida varchar(1);
ALTER TABLE kovar_pcp.linha_producao_processo ADD COLUMN IF NOT EXISTS agrupar numeric(1);
ALTER TABLE kovar_pcp.linha_producao_processo ADD COLUMN IF NOT EXISTS imprimir_etiqueta numeric(1);
ALTER TABLE kovar_pcp.linha_producao_processo ADD COLUMN IF NOT EXISTS codigo_almoxarifado numeric(10);
CREATE INDEX IF NOT EXISTS linha_producao_processo_linha_ix ON kovar_pcp.linha_producao_processo (id_linha_producao);

-- Box numbering per company.
CREATE TABLE IF NOT EXISTS kovar_pcp.parametro_numero_etiqueta (
  codigo_empresa numeric(6) PRIMARY KEY
);
ALTER TABLE kovar_pcp.parametro_numero_etiqueta ADD COLUMN IF NOT EXISTS formato_numero_caixa varchar(30);
ALTER TABLE kovar_pcp.parametro_numero_etiqueta ADD COLUMN IF NOT EXISTS imprime_empresa numeric(1) DEFAULT 0;
CREATE SEQUENCE IF NOT EXISTS kovar_pcp.sq_numero_caixa;

-- Lots.
CREATE TABLE IF NOT EXISTS kovar_pcp.parametro_lote (
  id_parametro_lote numeric(10) PRIMARY KEY
);
ALTER TABLE kovar_pcp.parametro_lote ADD COLUMN IF NOT EXISTS numero_lote numeric(10);
ALTER TABLE kovar_pcp.parametro_lote ADD COLUMN IF NOT EXISTS descricao varchar(200);
-- 1: the weighing screens keep a piece within its weight range
ALTER TABLE kovar_pcp.parametro_lote ADD COLUMN IF NOT EXISTS valida_peso numeric(1);

-- Products: unit, group, raw material and piece type.
ALTER TABLE kovar_ven.produto ADD COLUMN IF NOT EXISTS codigo_unidade_medida varchar(6);
ALTER TABLE kovar_ven.produto ADD COLUMN IF NOT EXISTS id_grupo numeric(10);
ALTER TABLE kovar_ven.produto ADD COLUMN IF NOT EXISTS codigo_material numeric(10);
ALTER TABLE kovar_ven.produto ADD COLUMN IF NOT EXISTS tipo_peca varchar(10);
ALTER TABLE kovar_ven.produto ADD COLUMN IF NOT EXISTS codigo_almoxarifado numeric(10);

-- Product descriptions per language.
CREATE TABLE IF NOT EXISTS kovar_ven.produto_pcp (
  sequencial_produto numeric(10) NOT NULL,
  id_idioma numeric(10) NOT NULL,
  PRIMARY KEY (sequencial_produto, id_idioma)
);
ALTER TABLE kovar_ven.produto_pcp ADD COLUMN IF NOT EXISTS descricao varchar(200);

-- Materials parameters per company: how many days ahead stock may be dated.
CREATE TABLE IF NOT EXISTS kovar_mat.parametro_materiais (
  codigo_empresa numeric(6) PRIMARY KEY
);
ALTER TABLE kovar_mat.parametro_materiais ADD COLUMN IF NOT EXISTS dias_futuros_estoque numeric(5);
ALTER TABLE kovar_mat.almoxarifado ADD COLUMN IF NOT EXISTS codigo_empresa numeric(6);

CREATE TABLE IF NOT EXISTS kovar_mat.material (
  codigo_material numeric(10) PRIMARY KEY
);
ALTER TABLE kovar_mat.material ADD COLUMN IF NOT EXISTS descricao varchar(200);
ALTER TABLE kovar_mat.material ADD COLUMN IF NOT EXISTS codigo_almoxarifado numeric(10);

-- Order items: quantity produced by hand and the boning traceability factor.
ALTER TABLE kovar_pcp.item_tabela_pcp ADD COLUMN IF NOT EXISTS quantidade_produzida numeric(15,3) DEFAULT 0;
ALTER TABLE kovar_pcp.item_tabela_pcp ADD COLUMN IF NOT EXISTS fator_rastreabilidade_desossa numeric(15,4);
ALTER TABLE kovar_pcp.item_tabela_pcp ADD COLUMN IF NOT EXISTS id_ordem_venda numeric(10);
ALTER TABLE kovar_pcp.tabela_pcp ADD COLUMN IF NOT EXISTS data_programacao timestamp(0);

-- Groups, families and their raw materials (yield), compositions.
CREATE TABLE IF NOT EXISTS kovar_pcp.familia (
  id_familia numeric(10) PRIMARY KEY
);
ALTER TABLE kovar_pcp.familia ADD COLUMN IF NOT EXISTS descricao varchar(200);
CREATE TABLE IF NOT EXISTS kovar_pcp.grupo (
  id_grupo numeric(10) PRIMARY KEY
);
ALTER TABLE kovar_pcp.grupo ADD COLUMN IF NOT EXISTS descricao varchar(200);
ALTER TABLE kovar_pcp.grupo ADD COLUMN IF NOT EXISTS id_familia numeric(10);
CREATE TABLE IF NOT EXISTS kovar_pcp.familia_materia_prima (
  id_familia numeric(10) NOT NULL,
  codigo_material numeric(10) NOT NULL,
  PRIMARY KEY (id_familia, codigo_material)
);
CREATE TABLE IF NOT EXISTS kovar_pcp.grupo_materia_prima (
  id_grupo numeric(10) NOT NULL,
  sequencial_produto numeric(10) NOT NULL,
  PRIMARY KEY (id_grupo, sequencial_produto)
);
-- The groups a product is made of.
CREATE TABLE IF NOT EXISTS kovar_pcp.familia_composicao_produto (
  sequencial_produto numeric(10) NOT NULL,
  id_grupo numeric(10) NOT NULL,
  PRIMARY KEY (sequencial_produto, id_grupo)
);

-- Production orders of a plan and the boning weighings. An order's raw
-- material (sequencial_produto) and, when it is bound to one, the slaughter
-- date its carcasses must come from.
CREATE TABLE IF NOT EXISTS kovar_pcp.ordem_producao (
  id_ordem_producao numeric(12) PRIMARY KEY,
  sequencial_produto numeric(10),
  data_abate timestamp(0)
);
ALTER TABLE kovar_pcp.ordem_producao ADD COLUMN IF NOT EXISTS id_tabela_pcp numeric(10);
ALTER TABLE kovar_pcp.ordem_producao ADD COLUMN IF NOT EXISTS id_linha_producao numeric(10);
CREATE INDEX IF NOT EXISTS ordem_producao_tabela_ix ON kovar_pcp.ordem_producao (id_tabela_pcp);
CREATE TABLE IF NOT EXISTS kovar_pec.pesagem_desossa (
  id_pesagem_desossa numeric(12) PRIMARY KEY
);
ALTER TABLE kovar_pec.pesagem_desossa ADD COLUMN IF NOT EXISTS id_ordem_producao numeric(12);
ALTER TABLE kovar_pec.pesagem_desossa ADD COLUMN IF NOT EXISTS sequencial_produto numeric(10);
ALTER TABLE kovar_pec.pesagem_desossa ADD COLUMN IF NOT EXISTS peso numeric(15,3);
CREATE INDEX IF NOT EXISTS pesagem_desossa_ordem_ix ON kovar_pec.pesagem_desossa (id_ordem_producao);

-- Raw-material return: the company's parameters, the piece types a product
-- returns, and the return weights entered per production order.
CREATE TABLE IF NOT EXISTS kovar_pcp.parametros (
  id_parametros numeric(10) PRIMARY KEY
);
ALTER TABLE kovar_pcp.parametros ADD COLUMN IF NOT EXISTS codigo_empresa numeric(6);
CREATE TABLE IF NOT EXISTS kovar_pcp.parametros_produto_retorno (
  id_parametros_produto_retorno numeric(10) PRIMARY KEY
);
ALTER TABLE kovar_pcp.parametros_produto_retorno ADD COLUMN IF NOT EXISTS id_parametros numeric(10);
ALTER TABLE kovar_pcp.parametros_produto_retorno ADD COLUMN IF NOT EXISTS sequencial_produto numeric(10);
ALTER TABLE kovar_pcp.parametros_produto_retorno ADD COLUMN IF NOT EXISTS tipo_peca_retorno varchar(10);
CREATE TABLE IF NOT EXISTS kovar_pec.entrada_desossa_retorno (
  id_entrada_desossa_retorno numeric(12) PRIMARY KEY
);
ALTER TABLE kovar_pec.entrada_desossa_retorno ADD COLUMN IF NOT EXISTS id_ordem_producao numeric(12);
ALTER TABLE kovar_pec.entrada_desossa_retorno ADD COLUMN IF NOT EXISTS peso_retorno numeric(15,3);

-- The box's child rows. A box taken back takes its slaughter-lot counts and
-- its automatic-production row with it and frees its shelf slot and its
-- internal labels.
CREATE SEQUENCE IF NOT EXISTS kovar_pcp.sq_lote_entrada_lote_abate;
CREATE TABLE IF NOT EXISTS kovar_pcp.lote_entrada_lote_abate (
  id_lote_entrada_lote_abate numeric(12) PRIMARY KEY,
  id_lote_entrada numeric(12) NOT NULL REFERENCES kovar_pcp.lote_entrada (id_lote_entrada) ON DELETE CASCADE,
  id_lote_abate numeric(12) NOT NULL,
  quantidade_peca numeric(10) DEFAULT 0
);
CREATE UNIQUE INDEX IF NOT EXISTS lote_entrada_lote_abate_uk
  ON kovar_pcp.lote_entrada_lote_abate (id_lote_entrada, id_lote_abate);

-- Shelves (sequencial_produto null: shelves of any product) and their slots.
CREATE TABLE IF NOT EXISTS kovar_pcp.prateleira (
  id_prateleira numeric(10) PRIMARY KEY
);
ALTER TABLE kovar_pcp.prateleira ADD COLUMN IF NOT EXISTS sequencial_produto numeric(10);
ALTER TABLE kovar_pcp.prateleira ADD COLUMN IF NOT EXISTS corredor numeric(5);
ALTER TABLE kovar_pcp.prateleira ADD COLUMN IF NOT EXISTS numero_prateleira numeric(5);
CREATE TABLE IF NOT EXISTS kovar_pcp.item_prateleira (
  id_item_prateleira numeric(12) PRIMARY KEY,
  id_prateleira numeric(10) NOT NULL REFERENCES kovar_pcp.prateleira (id_prateleira),
  ordem numeric(5) NOT NULL,
  id_lote_entrada numeric(12) REFERENCES kovar_pcp.lote_entrada (id_lote_entrada) ON DELETE SET NULL
);
-- A box sits in one slot at most.
CREATE UNIQUE INDEX IF NOT EXISTS item_prateleira_lote_uk ON kovar_pcp.item_prateleira (id_lote_entrada);
-- What placement asks of each shelf (its last slot, its lowest free order,
-- its highest occupied order) is one index probe, whatever the slot count.
DROP INDEX IF EXISTS kovar_pcp.item_prateleira_prateleira_ix;
CREATE INDEX IF NOT EXISTS item_prateleira_ultima_ix ON kovar_pcp.item_prateleira (id_prateleira, id_item_prateleira);
CREATE INDEX IF NOT EXISTS item_prateleira_livre_ix ON kovar_pcp.item_prateleira (id_prateleira, ordem, id_item_prateleira)
  WHERE id_lote_entrada IS NULL;
CREATE INDEX IF NOT EXISTS item_prateleira_ocupada_ix ON kovar_pcp.item_prateleira (id_prateleira, ordem)
  WHERE id_lote_entrada IS NOT NULL;
CREATE INDEX IF NOT EXISTS prateleira_produto_ix ON kovar_pcp.prateleira (sequencial_produto, corredor, numero_prateleira);

-- Puts a box on a shelf slot: type 'P' the product's shelves, 'A' the shelves
-- of no product. When some shelf number is full (its last slot taken), the
-- lowest free order of each shelf number; else the order after the highest
-- one taken; the first such free slot by corridor and shelf number.
-- A slot another session is taking right now is passed over, never waited
-- for: returns the slot taken, 0 when no slot qualifies, -1 when every slot
-- that qualifies is being taken by another session (the caller looks again
-- on fresh data). With p_espera = 1 it waits for such a slot instead, as long
-- as the caller's lock_timeout lets it.
CREATE OR REPLACE FUNCTION pkg_prateleira.colocar_caixa(
  p_tipo text,
  p_sequencial_produto numeric,
  p_id_lote_entrada numeric,
  p_espera numeric)
RETURNS numeric LANGUAGE plpgsql AS $$
DECLARE
  v_prateleiras numeric[];
  v_candidatas numeric[];
  v_candidata numeric;
  v_vaga numeric;
BEGIN
  IF p_id_lote_entrada IS NULL THEN
    RETURN 0;
  ELSIF p_tipo = 'P' THEN
    v_prateleiras := ARRAY(SELECT id_prateleira FROM kovar_pcp.prateleira
                            WHERE sequencial_produto = p_sequencial_produto);
  ELSIF p_tipo = 'A' THEN
    v_prateleiras := ARRAY(SELECT id_prateleira FROM kovar_pcp.prateleira WHERE sequencial_produto IS NULL);
  ELSE
    RETURN 0;
  END IF;

  -- The slots that qualify, in the order they are taken (a few per shelf),
  -- decided on one view of the slots. A shelf number is full when the last
  -- slot of its shelves is taken.
  v_candidatas := ARRAY(
    WITH prat AS (
      SELECT p.id_prateleira, p.corredor, p.numero_prateleira
        FROM kovar_pcp.prateleira p WHERE p.id_prateleira = ANY (v_prateleiras)),
    cheia AS (
      SELECT EXISTS (
        SELECT 1
          FROM (SELECT max(u.ultima) ultima
                  FROM prat p
                 CROSS JOIN LATERAL (SELECT max(i.id_item_prateleira) ultima FROM kovar_pcp.item_prateleira i
                                      WHERE i.id_prateleira = p.id_prateleira) u
                 WHERE p.numero_prateleira IS NOT NULL
                 GROUP BY p.numero_prateleira) g
          JOIN kovar_pcp.item_prateleira i ON i.id_item_prateleira = g.ultima
         WHERE i.id_lote_entrada IS NOT NULL) sim),
    proxima AS (
      SELECT nvl(max(o.maior), 0) + 1 ordem
        FROM prat p
       CROSS JOIN LATERAL (SELECT max(i.ordem) maior FROM kovar_pcp.item_prateleira i
                            WHERE i.id_prateleira = p.id_prateleira AND i.id_lote_entrada IS NOT NULL) o),
    alvo AS (
      -- Full: the lowest free order of each shelf number (0 when none is
      -- free); else the order after the highest one taken.
      SELECT p.id_prateleira, p.corredor, p.numero_prateleira,
             CASE WHEN c.sim THEN nvl(min(m.menor) OVER (PARTITION BY p.numero_prateleira), 0)
                  ELSE x.ordem END ordem
        FROM prat p
       CROSS JOIN cheia c
       CROSS JOIN proxima x
       CROSS JOIN LATERAL (SELECT min(i.ordem) menor FROM kovar_pcp.item_prateleira i
                            WHERE i.id_prateleira = p.id_prateleira AND i.id_lote_entrada IS NULL) m
       WHERE NOT c.sim OR p.numero_prateleira IS NOT NULL)
    SELECT i.id_item_prateleira
      FROM alvo a
      JOIN kovar_pcp.item_prateleira i ON i.id_prateleira = a.id_prateleira AND i.ordem = a.ordem
     WHERE i.id_lote_entrada IS NULL
     ORDER BY a.corredor, a.numero_prateleira, i.id_item_prateleira);
  IF cardinality(v_candidatas) = 0 THEN
    RETURN 0;
  END IF;

  -- Each look at a slot sees it as committed now: one taken meanwhile is passed.
  FOREACH v_candidata IN ARRAY v_candidatas LOOP
    IF p_espera = 1 THEN
      SELECT id_item_prateleira INTO v_vaga FROM kovar_pcp.item_prateleira
       WHERE id_item_prateleira = v_candidata AND id_lote_entrada IS NULL FOR UPDATE;
    ELSE
      SELECT id_item_prateleira INTO v_vaga FROM kovar_pcp.item_prateleira
       WHERE id_item_prateleira = v_candidata AND id_lote_entrada IS NULL FOR UPDATE SKIP LOCKED;
    END IF;
    IF v_vaga IS NOT NULL THEN
      UPDATE kovar_pcp.item_prateleira SET id_lote_entrada = p_id_lote_entrada WHERE id_item_prateleira = v_vaga;
      RETURN v_vaga;
    END IF;
  END LOOP;
  RETURN -1;
END $$;

CREATE TABLE IF NOT EXISTS kovar_pcp.etiqueta_interna (
  id_etiqueta_interna numeric(12) PRIMARY KEY,
  id_lote_entrada numeric(12) REFERENCES kovar_pcp.lote_entrada (id_lote_entrada) ON DELETE SET NULL
);

CREATE SEQUENCE IF NOT EXISTS kovar_pcp.sq_producao_automatica;
CREATE TABLE IF NOT EXISTS kovar_pcp.producao_automatica (
  id_producao_automatica numeric(12) PRIMARY KEY,
  id_linha_producao numeric(10),
  id_pre_etiqueta numeric(12),
  id_lote_entrada numeric(12) REFERENCES kovar_pcp.lote_entrada (id_lote_entrada) ON DELETE CASCADE,
  data_producao timestamp(0),
  data_criacao timestamp(0),
  usuario_criacao varchar(128),
  string_plc varchar(200),
  mensagem_erro varchar(4000),
  id_tabela_pcp numeric(10),
  origem_automatica numeric(1) DEFAULT 0
);

-- Boxes of an order and product (balances and quotas).
CREATE INDEX IF NOT EXISTS lote_entrada_tabela_produto_ix ON kovar_pcp.lote_entrada (id_tabela_pcp, sequencial_produto);

-- The user who recorded a box is the login, as Oracle's USER is, also while
-- the session works under the operators' role.
ALTER TABLE kovar_pcp.lote_entrada ALTER COLUMN usuario_criacao SET DEFAULT session_user;

-- A failed label's undo that restored a reprocessed box keeps which box and
-- which ledger row it restored with its not-printed row (its user is there).
ALTER TABLE kovar_pcp.lote_entrada_nao_impresso ADD COLUMN IF NOT EXISTS id_lote_anterior numeric(12);
ALTER TABLE kovar_pcp.lote_entrada_nao_impresso ADD COLUMN IF NOT EXISTS id_conta_corrente_lote numeric(12);

-- Whether a box's label went out: set by the label job's mark of the
-- layout's use for the box (kept for the boxes recorded before it: they are
-- printed boxes); a box whose label printed is never taken back.
ALTER TABLE kovar_pcp.lote_entrada ADD COLUMN IF NOT EXISTS impressa numeric(1) DEFAULT 1;
ALTER TABLE kovar_pcp.lote_entrada ALTER COLUMN impressa SET DEFAULT 0;
-- The session whose label job may still take the box back: the one that
-- recorded it (its key, as a session that took it over keeps it), until its
-- label went out (only a fixed layout's first mark before the send keeps
-- it, should the send fail) or a statement other than the owner's routines
-- changed the box (put it on a pallet, marked a second copy). The job's
-- minute counts from data_criacao, the server's moment of the insert.
ALTER TABLE kovar_pcp.lote_entrada ADD COLUMN IF NOT EXISTS impressao_sessao text;
ALTER TABLE kovar_pcp.lote_entrada ALTER COLUMN impressao_sessao SET DEFAULT kovar.session_key();
CREATE INDEX IF NOT EXISTS lote_entrada_impressao_sessao_ix ON kovar_pcp.lote_entrada (impressao_sessao)
  WHERE impressao_sessao IS NOT NULL;
CREATE OR REPLACE FUNCTION pkg_lote_entrada.fecha_desfazer()
RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  IF current_user::text <> 'KOVAR_ROTINAS' AND NOT kovar.usuario_dono() THEN
    NEW.impressao_sessao := NULL;
  END IF;
  RETURN NEW;
END $$;
REVOKE ALL ON FUNCTION pkg_lote_entrada.fecha_desfazer() FROM PUBLIC;
DROP TRIGGER IF EXISTS fecha_desfazer ON kovar_pcp.lote_entrada;
CREATE TRIGGER fecha_desfazer BEFORE UPDATE ON kovar_pcp.lote_entrada FOR EACH ROW
  WHEN (OLD.impressao_sessao IS NOT NULL) EXECUTE FUNCTION pkg_lote_entrada.fecha_desfazer();
-- The ledger exit a reprocessing box's cancel of the earlier box wrote: its
-- undo takes that back, whoever calls it and however.
ALTER TABLE kovar_pcp.lote_entrada ADD COLUMN IF NOT EXISTS id_conta_corrente_reprocesso numeric(12);

-- The layout's use for a box's label; the box, when it is the caller's own,
-- counts as printed. p_antes_do_envio = 1: the mark comes before the file is
-- sent (the session may still take the box back should the send fail, but
-- only for the box's first label: a second layout's mark finds the first
-- out). The box this session marked before is out by now.
CREATE OR REPLACE PROCEDURE pkg_lote_entrada.marca_etiqueta_impressa(
  p_id_lote_entrada numeric, p_id_layout_exp numeric, p_antes_do_envio numeric)
LANGUAGE plpgsql AS $$
DECLARE
  v_sessao text;
BEGIN
  IF p_id_layout_exp IS NOT NULL THEN
    CALL pkg_layout_exp.setar_data_utilizacao(p_id_layout_exp);
  END IF;
  IF p_id_lote_entrada IS NULL THEN
    RETURN;
  END IF;
  v_sessao := kovar.session_key();
  UPDATE kovar_pcp.lote_entrada SET impressao_sessao = NULL
   WHERE impressao_sessao = v_sessao AND impressa = 1 AND id_lote_entrada <> p_id_lote_entrada;
  UPDATE kovar_pcp.lote_entrada
     SET impressa = 1,
         impressao_sessao = CASE WHEN p_antes_do_envio = 1 AND coalesce(impressa, 0) = 0
                                  AND impressao_sessao = v_sessao
                                 THEN v_sessao END
   WHERE id_lote_entrada = p_id_lote_entrada
     AND (kovar.usuario_dono() OR upper(usuario_criacao) = upper(session_user::text));
END $$;

-- Reprocessing: cancels the earlier box and writes its exit to the stock
-- ledger; returns the ledger row written (null when the box does not exist),
-- so the undo of this label removes that row and no other. Only a box that
-- the caller's own box just recorded (not printed, in a lot the caller is
-- given) names as the one it reprocesses, standing (not cancelled, reversed
-- or shipped, in no order's lot), of a company the caller is given and the
-- new box's, once. The reprocessing box
-- keeps the ledger row, so its undo always restores the earlier box.
CREATE OR REPLACE FUNCTION pkg_lote_entrada.cancela_lote_reprocessado(p_id_lote_anterior numeric)
RETURNS numeric LANGUAGE plpgsql AS $$
DECLARE
  l kovar_pcp.lote_entrada;
  n kovar_pcp.lote_entrada;
  v_almoxarifado numeric;
  v_dono boolean := kovar.usuario_dono();
BEGIN
  SELECT * INTO l FROM kovar_pcp.lote_entrada WHERE id_lote_entrada = p_id_lote_anterior FOR UPDATE;
  IF NOT FOUND THEN
    RETURN NULL;
  END IF;
  SELECT * INTO n FROM kovar_pcp.lote_entrada r
   WHERE r.id_lote_anterior = l.id_lote_entrada AND r.reprocessamento = 1
     AND r.id_lote_entrada <> l.id_lote_entrada AND r.id_conta_corrente_reprocesso IS NULL
     AND coalesce(r.cancelado, 0) = 0 AND coalesce(r.estorno, 0) = 0
     AND (v_dono OR (upper(r.usuario_criacao) = upper(session_user::text) AND coalesce(r.impressa, 0) = 0))
   ORDER BY r.id_lote_entrada DESC LIMIT 1 FOR UPDATE;
  IF NOT v_dono THEN
    PERFORM pkg_lote_entrada.confere_caixa(l, true);
    IF n.id_lote_entrada IS NULL THEN
      RAISE EXCEPTION 'A Etiqueta % não foi reprocessada pelo usuário %!', l.numero_caixa, session_user;
    END IF;
    -- A box the label-number dialog finds: of the line's company, not tied
    -- to an order's lot.
    IF l.id_item_pedido_lote IS NOT NULL
       OR pkg_lote_entrada.empresa_lote(n.id_linha_producao, n.id_tabela_pcp)
          IS DISTINCT FROM pkg_lote_entrada.empresa_lote(l.id_linha_producao, l.id_tabela_pcp) THEN
      RAISE EXCEPTION 'A Etiqueta % não está disponível para reprocessar pela Etiqueta %!',
        l.numero_caixa, n.numero_caixa;
    END IF;
    IF NOT EXISTS (SELECT 1 FROM kovar_pcp.parametro_lote_usuario u
                     JOIN kovar_pcp.parametro_lote p ON p.id_parametro_lote = u.id_parametro_lote
                    WHERE u.id_parametro_lote = n.id_parametro_lote AND u.usuario = session_user::text
                      AND p.codigo_empresa = pkg_lote_entrada.empresa_lote(l.id_linha_producao, l.id_tabela_pcp))
    THEN
      RAISE EXCEPTION 'Usuário % sem permissão para reprocessar a Etiqueta % no lote da Etiqueta %!',
        session_user, l.numero_caixa, n.numero_caixa;
    END IF;
  END IF;
  SELECT nvl(l.codigo_almoxarifado, m.codigo_almoxarifado) INTO v_almoxarifado
    FROM (SELECT 1) x
    LEFT JOIN kovar_ven.produto p ON p.sequencial_produto = l.sequencial_produto
    LEFT JOIN kovar_mat.material m ON m.codigo_material = p.codigo_material;
  UPDATE kovar_pcp.lote_entrada SET reprocessamento = 1, cancelado = 1 WHERE id_lote_entrada = l.id_lote_entrada;
  CALL pkg_conta_corrente_lote.incluir(l.id_lote_entrada, NULL, NULL, NULL, NULL, NULL, l.sequencial_produto,
                                       v_almoxarifado, l.numero_caixa, l.data_producao, l.peso,
                                       l.id_lote_entrada, l.tipo_movimento, l.especie_movimento, NULL, 'S', 0);
  UPDATE kovar_pcp.lote_entrada SET id_conta_corrente_reprocesso = currval('kovar_pcp.sq_conta_corrente_lote')
   WHERE id_lote_entrada = n.id_lote_entrada;
  RETURN currval('kovar_pcp.sq_conta_corrente_lote');
END $$;

-- The columns of the ERP's tables that name a box, read from the catalog so
-- that a table added later counts too: every column with a foreign key to
-- the box, and every one named as the box's key is (id_lote_entrada,
-- id_lote_entrada_..., but a table's own key) or id_lote_anterior. da_caixa:
-- the box's own rows, which its delete takes along or lets go as its key
-- says (its slaughter-lot counts, its automatic-production row, its internal
-- labels, its shelf slot).
CREATE OR REPLACE FUNCTION pkg_lote_entrada.colunas_caixa()
RETURNS TABLE (tabela regclass, coluna name, da_caixa boolean) LANGUAGE sql STABLE AS $$
  SELECT c.oid::regclass, a.attname,
         EXISTS (SELECT 1 FROM pg_catalog.pg_constraint f
                  WHERE f.contype = 'f' AND f.conrelid = c.oid AND f.conkey = ARRAY[a.attnum]
                    AND f.confrelid = 'kovar_pcp.lote_entrada'::regclass AND f.confdeltype IN ('c', 'n'))
    FROM pg_catalog.pg_class c
    JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace
    JOIN pg_catalog.pg_attribute a ON a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped
   WHERE c.relkind IN ('r', 'p') AND (n.nspname LIKE 'kovar%' OR n.nspname LIKE 'pkg\_%')
     AND NOT EXISTS (SELECT 1 FROM pg_catalog.pg_index i
                      WHERE i.indrelid = c.oid AND i.indisprimary AND i.indkey[0] = a.attnum)
     AND (a.attname IN ('id_lote_entrada', 'id_lote_anterior') OR a.attname LIKE 'id\_lote\_entrada\_%'
          OR EXISTS (SELECT 1 FROM pg_catalog.pg_constraint f
                      WHERE f.contype = 'f' AND f.conrelid = c.oid AND f.conkey = ARRAY[a.attnum]
                        AND f.confrelid = 'kovar_pcp.lote_entrada'::regclass))
$$;

-- Whether the label job may take the box back (raises why not): the one rule
-- of every undo, whoever asks. Only the box that job has just recorded: from
-- the session that recorded it or the one that took it over when its
-- connection went, within the job's minute by the server's clock, never
-- once its label went out (but a fixed layout's file that the same session
-- marked before a send that failed), and only while no other row names it.
-- An operator: only a box of its own, of a company it is given, standing,
-- never printed again. p_libera_prateleira = 1: the job placed the box on
-- its shelf slot, which the undo frees; any other slot is another's.
-- p_apaga_lote = 0: the box stays (only its slot is freed), so neither its
-- session nor what names it matters.
CREATE OR REPLACE FUNCTION pkg_lote_entrada.confere_desfazer(
  l kovar_pcp.lote_entrada, p_motivo text, p_libera_prateleira numeric, p_apaga_lote numeric)
RETURNS void LANGUAGE plpgsql STABLE AS $$
DECLARE
  v_sessao text := kovar.session_key();
  r record;
  v_nomeia boolean;
BEGIN
  IF coalesce(l.impressa, 0) <> 0
     AND NOT (p_motivo LIKE '04-%' AND l.impressao_sessao IS NOT DISTINCT FROM v_sessao) THEN
    RAISE EXCEPTION 'A Etiqueta % já foi impressa: não pode ser desfeita!', l.numero_caixa;
  END IF;
  IF NOT kovar.usuario_dono() THEN
    IF upper(l.usuario_criacao) IS DISTINCT FROM upper(session_user::text) THEN
      RAISE EXCEPTION 'A Etiqueta % não foi gravada pelo usuário %: não pode ser desfeita!', l.numero_caixa, session_user;
    END IF;
    PERFORM pkg_lote_entrada.confere_caixa(l, true);
    IF coalesce(l.segunda_via, 0) <> 0
       OR EXISTS (SELECT 1 FROM kovar_pcp.segunda_via v WHERE v.id_lote_entrada = l.id_lote_entrada) THEN
      RAISE EXCEPTION 'A Etiqueta % já foi impressa: não pode ser desfeita!', l.numero_caixa;
    END IF;
  END IF;
  IF p_apaga_lote IS DISTINCT FROM 1 THEN
    RETURN;
  END IF;
  IF l.impressao_sessao IS DISTINCT FROM v_sessao
     OR NOT (clock_timestamp()::timestamp(0) - l.data_criacao BETWEEN interval '0' AND interval '1 minute') THEN
    RAISE EXCEPTION 'A Etiqueta % não é mais da gravação desta estação: não pode ser desfeita!', l.numero_caixa;
  END IF;
  FOR r IN SELECT * FROM pkg_lote_entrada.colunas_caixa() LOOP
    CONTINUE WHEN r.da_caixa AND (r.tabela <> 'kovar_pcp.item_prateleira'::regclass OR p_libera_prateleira = 1);
    EXECUTE format('SELECT EXISTS (SELECT 1 FROM %s x WHERE x.%I = $1%s)', r.tabela, r.coluna,
                   CASE WHEN r.tabela = 'kovar_pcp.lote_entrada'::regclass THEN ' AND x.id_lote_entrada <> $1' END)
      INTO v_nomeia USING l.id_lote_entrada;
    IF v_nomeia THEN
      RAISE EXCEPTION 'A Etiqueta % já está em uso (%.%): não pode ser desfeita!', l.numero_caixa, r.tabela, r.coluna;
    END IF;
  END LOOP;
END $$;

-- Takes back a failed label in one statement, so all of it applies or none:
-- frees the box's shelf slot, deletes the box with the reason of the failure
-- (the package variables tell the box's delete trigger), and restores the
-- box a reprocessing had cancelled, removing the ledger row it wrote (the
-- one the reprocessing box keeps, also when the caller does not name it).
-- Returns 1 when the box was there and was taken back, 0 when there is no
-- such box (nothing to undo). Only a box confere_desfazer lets go; an
-- operator restores only the box it reprocessed with the ledger row of that
-- reprocessing: anything else is refused and nothing changes.
CREATE OR REPLACE FUNCTION pkg_lote_entrada.desfazer_etiqueta(
  p_libera_prateleira numeric,
  p_apaga_lote numeric,
  p_id_lote_entrada numeric,
  p_motivo text,
  p_id_lote_anterior numeric,
  p_id_conta_corrente_lote numeric)
RETURNS numeric LANGUAGE plpgsql AS $$
DECLARE
  l kovar_pcp.lote_entrada;
  a kovar_pcp.lote_entrada;
  v_dono boolean := kovar.usuario_dono();
  v_anterior numeric := p_id_lote_anterior;
  v_conta numeric := p_id_conta_corrente_lote;
BEGIN
  SELECT * INTO l FROM kovar_pcp.lote_entrada WHERE id_lote_entrada = p_id_lote_entrada FOR UPDATE;
  IF NOT FOUND THEN
    -- 0 only when a box was to be removed: its caller then names it.
    RETURN CASE WHEN p_apaga_lote = 1 THEN 0 ELSE 1 END;
  END IF;
  -- What this box's reprocessing cancelled comes back with it, and only
  -- with it: never while the box stays.
  IF NOT v_dono AND v_anterior IS NOT NULL AND p_apaga_lote IS DISTINCT FROM 1 THEN
    RAISE EXCEPTION 'A Etiqueta % não foi reprocessada pela Etiqueta %: não pode ser restaurada!',
      v_anterior, l.numero_caixa;
  END IF;
  IF l.id_conta_corrente_reprocesso IS NOT NULL AND p_apaga_lote = 1 THEN
    IF v_anterior IS NULL THEN
      v_anterior := l.id_lote_anterior;
      v_conta := l.id_conta_corrente_reprocesso;
    ELSIF v_anterior IS DISTINCT FROM l.id_lote_anterior
          OR v_conta IS DISTINCT FROM l.id_conta_corrente_reprocesso THEN
      RAISE EXCEPTION 'A Etiqueta % não foi reprocessada pela Etiqueta %: não pode ser restaurada!',
        v_anterior, l.numero_caixa;
    END IF;
  END IF;
  IF v_anterior IS NOT NULL THEN
    -- Only the box this box reprocessed, cancelled by that reprocessing, and
    -- the exit that reprocessing wrote to the ledger (the box's last row).
    SELECT * INTO a FROM kovar_pcp.lote_entrada WHERE id_lote_entrada = v_anterior FOR UPDATE;
    IF NOT v_dono AND (
         l.id_lote_anterior IS DISTINCT FROM v_anterior OR coalesce(l.reprocessamento, 0) <> 1
         OR a.id_lote_entrada IS NULL OR coalesce(a.cancelado, 0) <> 1 OR coalesce(a.reprocessamento, 0) <> 1
         OR coalesce(a.estorno, 0) <> 0 OR coalesce(a.expedido, 0) <> 0
         OR NOT EXISTS (SELECT 1 FROM kovar_pcp.conta_corrente_lote c
                         WHERE c.id_conta_corrente_lote = v_conta
                           AND c.id_lote_entrada = v_anterior AND c.tipo_lancamento = 'S'
                           AND coalesce(c.estorno, 0) = 0 AND c.observacao IS NULL
                           AND upper(c.usuario_criacao) = upper(session_user::text)
                           AND c.data_criacao >= l.data_criacao
                           AND c.id_conta_corrente_lote = (SELECT max(x.id_conta_corrente_lote)
                                                             FROM kovar_pcp.conta_corrente_lote x
                                                            WHERE x.id_lote_entrada = v_anterior))) THEN
      RAISE EXCEPTION 'A Etiqueta % não foi reprocessada pela Etiqueta %: não pode ser restaurada!',
        coalesce(a.numero_caixa, v_anterior::text), l.numero_caixa;
    END IF;
  END IF;
  PERFORM pkg_lote_entrada.confere_desfazer(l, p_motivo, p_libera_prateleira, p_apaga_lote);
  IF p_libera_prateleira = 1 THEN
    UPDATE kovar_pcp.item_prateleira SET id_lote_entrada = NULL WHERE id_lote_entrada = p_id_lote_entrada;
  END IF;
  IF p_apaga_lote = 1 THEN
    BEGIN
      CALL pkg_lote_entrada.set_v_cancelando_impressao(1);
      CALL pkg_lote_entrada.set_v_motivo_nao_impressao(p_motivo);
      DELETE FROM kovar_pcp.lote_entrada WHERE id_lote_entrada = p_id_lote_entrada;
      CALL pkg_lote_entrada.set_v_cancelando_impressao(0);
    EXCEPTION WHEN OTHERS THEN
      CALL pkg_lote_entrada.set_v_cancelando_impressao(0);
      RAISE;
    END;
  END IF;
  IF v_anterior IS NOT NULL THEN
    UPDATE kovar_pcp.lote_entrada SET reprocessamento = 0, cancelado = 0 WHERE id_lote_entrada = v_anterior;
    DELETE FROM kovar_pcp.conta_corrente_lote
     WHERE id_conta_corrente_lote = v_conta AND id_lote_entrada = v_anterior;
    IF p_apaga_lote = 0 THEN
      UPDATE kovar_pcp.lote_entrada SET id_conta_corrente_reprocesso = NULL WHERE id_lote_entrada = p_id_lote_entrada;
    END IF;
    -- Who restored it, with the row the undo left.
    IF p_apaga_lote = 1 THEN
      UPDATE kovar_pcp.lote_entrada_nao_impresso
         SET id_lote_anterior = v_anterior, id_conta_corrente_lote = v_conta
       WHERE id_lote_entrada_nao_impresso = (SELECT max(n.id_lote_entrada_nao_impresso)
                                               FROM kovar_pcp.lote_entrada_nao_impresso n
                                              WHERE n.id_lote_entrada = p_id_lote_entrada);
    END IF;
  END IF;
  RETURN 1;
END $$;
