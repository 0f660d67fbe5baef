-- Session-private scratch tables (Oracle global temporary tables).
-- Each row carries the key of the session that wrote it: the backend pid and
-- the backend's start time, so a later session that reuses the pid never sees
-- a dead session's rows. The base tables live in kovar_sessao, which
-- KOVAR_USER cannot reach; the views in the ERP schemas show and let a
-- session change only its own rows (the view owner's rights reach the base).
-- They are security barriers: a caller's own condition, however cheap it
-- claims to be, sees only the rows the view lets through.

CREATE OR REPLACE FUNCTION kovar_sessao.chave(p_pid integer, p_inicio timestamptz)
RETURNS text LANGUAGE sql IMMUTABLE STRICT AS $$
  SELECT p_pid::text || '.' || (extract(epoch FROM p_inicio) * 1000000)::bigint::text
$$;

-- Sessions that took the key of an earlier session over (a station whose
-- connection was made again after a loss keeps its rows): the backend's own
-- key (dono) and the key it uses. Written by kovar.retoma_sessao only.
CREATE TABLE IF NOT EXISTS kovar_sessao.sessao_retomada (
  dono text PRIMARY KEY,
  chave text NOT NULL UNIQUE
);
REVOKE ALL ON kovar_sessao.sessao_retomada FROM PUBLIC;

-- The key of this session: the backend's pid and start time as the server
-- records them. Security definer so that the backend start is readable also
-- after SET ROLE. The settings are only what was asked for: a key counts
-- when it is this backend's own, or the key this backend took over (its own
-- key is recorded with it by kovar.retoma_sessao), so neither setting set by
-- hand reaches another session's rows.
CREATE OR REPLACE FUNCTION kovar.session_key()
RETURNS text LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = pg_catalog AS $$
DECLARE
  k text := current_setting('kovar.session_key', true);
  propria text;
BEGIN
  SELECT kovar_sessao.chave(a.pid, a.backend_start) INTO propria
    FROM pg_stat_get_activity(pg_backend_pid()) a;
  IF propria IS NULL THEN
    RAISE EXCEPTION 'Sessão do banco de dados não identificada!';
  END IF;
  IF k = propria THEN
    RETURN k;
  END IF;
  IF k IS NOT NULL AND k <> '' AND current_setting('kovar.session_own', true) = propria
     AND EXISTS (SELECT 1 FROM kovar_sessao.sessao_retomada r WHERE r.dono = propria AND r.chave = k) THEN
    RETURN k;
  END IF;
  PERFORM set_config('kovar.session_key', propria, false);
  RETURN propria;
END $$;
REVOKE ALL ON FUNCTION kovar.session_key() FROM PUBLIC;
GRANT EXECUTE ON FUNCTION kovar.session_key() TO "KOVAR_USER";

-- The start of a session as its key holds it (null when the key is not one).
CREATE OR REPLACE FUNCTION kovar_sessao.inicio_da_chave(p_chave text)
RETURNS timestamptz LANGUAGE sql IMMUTABLE STRICT AS $$
  SELECT CASE WHEN split_part(p_chave, '.', 2) ~ '^-?[0-9]{1,18}$'
              THEN to_timestamp(split_part(p_chave, '.', 2)::bigint / 1000000.0) END
$$;

-- Deletes the rows of sessions that no longer exist, at most once every five
-- minutes per session and by one session at a time (others skip, never wait).
-- The server's session list is read fresh: inside a transaction it is
-- otherwise the one read at the transaction's first look, and a station
-- that connected since would count as dead. A session younger than the
-- decision (or still logging in, so not listed yet) keeps its rows.
CREATE OR REPLACE FUNCTION kovar_sessao.limpa_sessoes_mortas()
RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER
SET search_path = pg_catalog AS $$
DECLARE
  ultima text := current_setting('kovar.limpeza_sessoes', true);
  vivas text[];
  decisao timestamptz;
BEGIN
  IF ultima IS NOT NULL AND ultima <> ''
     AND clock_timestamp() - ultima::timestamptz < interval '5 minutes' THEN
    RETURN NULL;
  END IF;
  IF NOT pg_try_advisory_xact_lock(hashtext('kovar_sessao.limpa_sessoes_mortas')) THEN
    RETURN NULL;
  END IF;
  PERFORM set_config('kovar.limpeza_sessoes', clock_timestamp()::text, false);
  decisao := clock_timestamp() - current_setting('authentication_timeout')::interval - interval '10 seconds';
  PERFORM pg_stat_clear_snapshot();
  vivas := ARRAY(SELECT kovar_sessao.chave(a.pid, a.backend_start)
                   FROM pg_stat_activity a WHERE a.backend_start IS NOT NULL);
  -- A live session's key taken over stays alive with it.
  DELETE FROM kovar_sessao.sessao_retomada WHERE dono <> ALL (vivas);
  vivas := vivas || ARRAY(SELECT r.chave FROM kovar_sessao.sessao_retomada r);
  EXECUTE format('DELETE FROM %I.%I WHERE sessao <> ALL ($1) AND kovar_sessao.inicio_da_chave(sessao) < $2',
                 TG_TABLE_SCHEMA, TG_TABLE_NAME) USING vivas, decisao;
  RETURN NULL;
END $$;
REVOKE ALL ON FUNCTION kovar_sessao.limpa_sessoes_mortas() FROM PUBLIC;

-- KOVAR.KOVAR_SESSION: connection parameters the host hands to the library.
CREATE TABLE IF NOT EXISTS kovar_sessao.kovar_session (
  sessao text NOT NULL DEFAULT kovar.session_key(),
  usuario text NOT NULL DEFAULT session_user,
  name varchar(200),
  n_value numeric,
  c_value varchar(4000)
);
CREATE INDEX IF NOT EXISTS kovar_session_sessao_ix ON kovar_sessao.kovar_session (sessao, name);
CREATE OR REPLACE VIEW kovar.kovar_session WITH (security_barrier) AS
  SELECT name, n_value, c_value FROM kovar_sessao.kovar_session
   WHERE sessao = kovar.session_key()
  WITH CHECK OPTION;

-- KOVAR.CLAUSULA_IN: value lists for IN sub-selects.
CREATE TABLE IF NOT EXISTS kovar_sessao.clausula_in (
  sessao text NOT NULL DEFAULT kovar.session_key(),
  usuario text NOT NULL DEFAULT session_user,
  chave integer,
  numero numeric,
  data timestamp(0),
  caracter varchar(4000)
);
CREATE INDEX IF NOT EXISTS clausula_in_sessao_ix ON kovar_sessao.clausula_in (sessao, chave);
CREATE OR REPLACE VIEW kovar.clausula_in WITH (security_barrier) AS
  SELECT chave, numero, data, caracter FROM kovar_sessao.clausula_in
   WHERE sessao = kovar.session_key()
  WITH CHECK OPTION;

-- KOVAR_FIS.INCONSISTENCIA_CONTABILIZACAO: the inconsistencies of a refused
-- posting, listed and then cleared wholesale by the station that got them.
CREATE TABLE IF NOT EXISTS kovar_sessao.inconsistencia_contabilizacao (
  sessao text NOT NULL DEFAULT kovar.session_key(),
  usuario text NOT NULL DEFAULT session_user,
  codigo_empresa numeric,
  data timestamp(0),
  chave varchar(100),
  especie varchar(20),
  documento varchar(60),
  descricao_erro varchar(4000)
);
CREATE INDEX IF NOT EXISTS inconsistencia_sessao_ix ON kovar_sessao.inconsistencia_contabilizacao (sessao);
CREATE OR REPLACE VIEW kovar_fis.inconsistencia_contabilizacao WITH (security_barrier) AS
  SELECT codigo_empresa, data, chave, especie, documento, descricao_erro
    FROM kovar_sessao.inconsistencia_contabilizacao
   WHERE sessao = kovar.session_key()
  WITH CHECK OPTION;

-- Takes over the key of an earlier session of the same user that is gone
-- (the station's connection made again after a loss), so its private rows
-- and the box its label job was recording stay its own. A key still in
-- use, or holding another user's rows or boxes, is not taken: the session
-- goes on with its own key, as a new session would.
-- Returns the key the session uses from now on.
CREATE OR REPLACE FUNCTION kovar.retoma_sessao(p_chave text)
RETURNS text LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = pg_catalog AS $$
DECLARE
  propria text;
  vivas text[];
BEGIN
  PERFORM pg_stat_clear_snapshot();  -- the sessions as they are now
  SELECT kovar_sessao.chave(a.pid, a.backend_start) INTO propria
    FROM pg_stat_activity a WHERE a.pid = pg_backend_pid();
  IF propria IS NULL THEN
    RAISE EXCEPTION 'Sessão do banco de dados não identificada!';
  END IF;
  IF p_chave IS NULL OR p_chave = propria THEN
    RETURN kovar.session_key();
  END IF;
  vivas := ARRAY(SELECT kovar_sessao.chave(a.pid, a.backend_start)
                   FROM pg_stat_activity a WHERE a.backend_start IS NOT NULL AND a.pid <> pg_backend_pid());
  IF p_chave = ANY (vivas)
     OR EXISTS (SELECT 1 FROM kovar_sessao.sessao_retomada r WHERE r.chave = p_chave AND r.dono = ANY (vivas))
     OR EXISTS (SELECT 1 FROM kovar_sessao.kovar_session WHERE sessao = p_chave AND usuario <> session_user::text)
     OR EXISTS (SELECT 1 FROM kovar_sessao.clausula_in WHERE sessao = p_chave AND usuario <> session_user::text)
     OR EXISTS (SELECT 1 FROM kovar_sessao.inconsistencia_contabilizacao
                 WHERE sessao = p_chave AND usuario <> session_user::text)
     OR EXISTS (SELECT 1 FROM kovar_pcp.lote_entrada
                 WHERE impressao_sessao = p_chave AND upper(usuario_criacao) IS DISTINCT FROM upper(session_user::text)) THEN
    RETURN kovar.session_key();
  END IF;
  -- A row of this session's own, lost with it in any case: its commit need
  -- not wait for a synchronous standby (one that is gone would hold the
  -- connection's making for ever).
  PERFORM set_config('synchronous_commit', 'local', true);
  DELETE FROM kovar_sessao.sessao_retomada WHERE chave = p_chave OR dono = propria;
  INSERT INTO kovar_sessao.sessao_retomada (dono, chave) VALUES (propria, p_chave);
  PERFORM set_config('kovar.session_own', propria, false);
  PERFORM set_config('kovar.session_key', p_chave, false);
  RETURN p_chave;
END $$;
REVOKE ALL ON FUNCTION kovar.retoma_sessao(text) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION kovar.retoma_sessao(text) TO "KOVAR_USER";

DO $$
DECLARE
  t text;
BEGIN
  FOREACH t IN ARRAY ARRAY['kovar_session', 'clausula_in', 'inconsistencia_contabilizacao'] LOOP
    EXECUTE format('DROP TRIGGER IF EXISTS limpa_sessoes_mortas ON kovar_sessao.%I', t);
    EXECUTE format('CREATE TRIGGER limpa_sessoes_mortas AFTER INSERT ON kovar_sessao.%I '
                   'FOR EACH STATEMENT EXECUTE FUNCTION kovar_sessao.limpa_sessoes_mortas()', t);
    EXECUTE format('REVOKE ALL ON kovar_sessao.%I FROM PUBLIC', t);
  END LOOP;
END $$;
