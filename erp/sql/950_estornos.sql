-- What each reversal screen offers, which is the server's rule: a reversal
-- is accepted only when a screen of its kind, in a state its user can give
-- it, reverses that very row. Each answers how its screen offers the row:
-- 'E' by its label number (no time limit), 'U' as the last one (within the
-- company's time limit), null not at all. A right of null is no right.

-- The moment a weighing's reversal limit counts from: its box's label, never
-- later than the weighing itself; a weighing without a box, the weighing's.
-- Both are moments the server wrote (null: none known).
CREATE OR REPLACE FUNCTION pkg_lote_entrada.momento_pesagem(q kovar_pcp.quarteio)
RETURNS timestamp LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN l.id_lote_entrada IS NULL THEN q.data_criacao
              WHEN l.data_etiqueta IS NOT NULL THEN least(l.data_etiqueta, q.data_criacao) END
    FROM (SELECT q.id_lote_entrada) r
    LEFT JOIN kovar_pcp.lote_entrada l ON l.id_lote_entrada = r.id_lote_entrada
$$;

-- The quartering screen's dialog. With "T", by the label number: a stock box
-- (of an order, not shipped, on no hook rack, in no order's lot, a product
-- with a stock box) and its newest weighing. With any right, the last
-- weighing: the user's own newest standing one, deboning and hook racks
-- aside, when the look-up finds its stock box (of an order) or it weighed a
-- product moved without a box. Never what shipping or reception made, nor
-- the weighing of a cancelled box.
CREATE OR REPLACE FUNCTION pkg_lote_entrada.oferta_estorno_quarteio(q kovar_pcp.quarteio, p_direito text)
RETURNS text LANGUAGE plpgsql STABLE AS $$
DECLARE
  l kovar_pcp.lote_entrada;
  v_caixa boolean;
  v_estoque boolean;
BEGIN
  IF p_direito IS NULL OR q.data_estorno IS NOT NULL OR coalesce(q.origem, ' ') IN ('E', 'R', 'G') THEN
    RETURN NULL;
  END IF;
  SELECT x.* INTO l FROM kovar_pcp.lote_entrada x WHERE x.id_lote_entrada = q.id_lote_entrada;
  v_caixa := FOUND;
  IF coalesce(l.cancelado, 0) = 1 THEN
    RETURN NULL;
  END IF;
  v_estoque := v_caixa AND l.expedido = 0 AND l.id_gancheira IS NULL AND l.id_item_pedido_lote IS NULL
               AND EXISTS (SELECT 1 FROM kovar_ven.produto p WHERE p.sequencial_produto = l.sequencial_produto
                              AND coalesce(p.forma_movimentacao, ' ') <> 'S');
  IF p_direito = 'T' AND v_estoque IS TRUE AND l.id_tabela_pcp IS NOT NULL
     AND q.id_quarteio = (SELECT max(x.id_quarteio) FROM kovar_pcp.quarteio x
                           WHERE x.id_lote_entrada = l.id_lote_entrada) THEN
    RETURN 'E';
  END IF;
  IF q.usuario_criacao IS DISTINCT FROM session_user::text OR q.origem IS NULL OR q.origem = 'D'
     OR q.id_quarteio IS DISTINCT FROM (SELECT max(x.id_quarteio) FROM kovar_pcp.quarteio x
                                         WHERE x.usuario_criacao = session_user::text AND x.data_estorno IS NULL
                                           AND x.origem NOT IN ('D', 'G')) THEN
    RETURN NULL;
  END IF;
  IF v_estoque IS TRUE THEN
    RETURN CASE WHEN l.id_tabela_pcp IS NOT NULL THEN 'U' END;
  END IF;
  IF EXISTS (SELECT 1 FROM kovar_ven.produto p
              WHERE p.sequencial_produto = q.sequencial_produto AND p.forma_movimentacao = 'S') THEN
    RETURN 'U';
  END IF;
  RETURN NULL;
END $$;

-- The hook screens' dialog (the hook-rack screen's "G" weighings, the
-- boning line's "C"): a weighing of the screen on its line, whose box is of
-- an order, not shipped, on no hook rack, in no order's lot, not cancelled.
-- With "T", by the label number: the box's newest such weighing. With any
-- right, the last weighing: the line's newest standing one of that screen
-- whose box is of the same order, whoever weighed it.
CREATE OR REPLACE FUNCTION pkg_lote_entrada.oferta_estorno_gancheira(q kovar_pcp.quarteio, p_direito text)
RETURNS text LANGUAGE plpgsql STABLE AS $$
DECLARE
  l kovar_pcp.lote_entrada;
BEGIN
  IF p_direito IS NULL OR q.data_estorno IS NOT NULL OR coalesce(q.origem, ' ') NOT IN ('G', 'C')
     OR q.id_linha_producao IS NULL THEN
    RETURN NULL;
  END IF;
  SELECT x.* INTO l FROM kovar_pcp.lote_entrada x
   WHERE x.id_lote_entrada = q.id_lote_entrada AND x.id_tabela_pcp IS NOT NULL AND x.expedido = 0
     AND x.id_gancheira IS NULL AND x.id_item_pedido_lote IS NULL AND coalesce(x.cancelado, 0) <> 1
     AND EXISTS (SELECT 1 FROM kovar_ven.produto p WHERE p.sequencial_produto = x.sequencial_produto);
  IF NOT FOUND THEN
    RETURN NULL;
  END IF;
  IF p_direito = 'T' AND q.id_quarteio = (SELECT max(x.id_quarteio) FROM kovar_pcp.quarteio x
                                           WHERE x.id_lote_entrada = l.id_lote_entrada AND x.data_estorno IS NULL
                                             AND x.origem = q.origem AND x.id_linha_producao = q.id_linha_producao) THEN
    RETURN 'E';
  END IF;
  IF q.id_quarteio = (SELECT max(x.id_quarteio) FROM kovar_pcp.quarteio x
                        JOIN kovar_pcp.lote_entrada le ON le.id_lote_entrada = x.id_lote_entrada
                       WHERE x.data_estorno IS NULL AND x.origem = q.origem
                         AND x.id_linha_producao = q.id_linha_producao AND le.id_tabela_pcp = l.id_tabela_pcp) THEN
    RETURN 'U';
  END IF;
  RETURN NULL;
END $$;

-- A weighing's reversal, from whichever weighing screen offers it; by its
-- number rather than as the last one when both do.
CREATE OR REPLACE FUNCTION pkg_lote_entrada.oferta_estorno_pesagem(q kovar_pcp.quarteio, p_direito text)
RETURNS text LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN 'E' IN (a, b) THEN 'E' WHEN 'U' IN (a, b) THEN 'U' END
    FROM (SELECT pkg_lote_entrada.oferta_estorno_quarteio(q, p_direito) a,
                 pkg_lote_entrada.oferta_estorno_gancheira(q, p_direito) b) o
$$;

-- The label screen: "T" reverses any box its label-number dialog finds (in
-- no order's lot); "U" only the station's last box (its list's newest), not
-- one made from a pre-label; no other right reverses there.
CREATE OR REPLACE FUNCTION pkg_lote_entrada.oferta_estorno_etiqueta(
  l kovar_pcp.lote_entrada, p_direito text, p_nome_terminal text)
RETURNS text LANGUAGE sql STABLE AS $$
  SELECT CASE
           WHEN l.id_item_pedido_lote IS NOT NULL THEN NULL
           WHEN p_direito = 'T' THEN 'E'
           WHEN p_direito = 'U' AND pkg_lote_entrada.ultima_caixa_estacao(l, p_nome_terminal)
                AND NOT EXISTS (SELECT 1 FROM kovar_pcp.producao_automatica a
                                 WHERE a.id_lote_entrada = l.id_lote_entrada) THEN 'U'
         END
$$;
