-- Session-private scratch tables (Oracle global temporary tables).
-- Each row carries the key of the session that wrote it: the backend pid and
-- the backend's start time, so a later session that reuses the pid never sees
-- a dead session's rows. The base tables live in kovar_sessao, which
-- KOVAR_USER cannot reach; the views in the ERP schemas show and let a
-- session change only its own rows (the view owner's rights reach the base).

CREATE OR REPLACE FUNCTION kovar_sessao.chave(p_pid integer, p_inicio timestamptz)
RETURNS text LANGUAGE sql IMMUTABLE STRICT AS $$
  SELECT p_pid::text || '.' || (extract(epoch FROM p_inicio) * 1000000)::bigint::text
$$;

-- The key of this session, cached in a session setting. Security definer so
-- that the backend start is readable also after SET ROLE.
CREATE OR REPLACE FUNCTION kovar.session_key()
RETURNS text LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = pg_catalog AS $$
DECLARE
  k text := current_setting('kovar.session_key', true);
BEGIN
  IF k IS NOT NULL AND split_part(k, '.', 1) = pg_backend_pid()::text THEN
    RETURN k;
  END IF;
  SELECT kovar_sessao.chave(a.pid, a.backend_start) INTO k
    FROM pg_stat_activity a WHERE a.pid = pg_backend_pid();
  IF k IS NULL THEN
    RAISE EXCEPTION 'Sessão do banco de dados não identificada!';
  END IF;
  PERFORM set_config('kovar.session_key', k, false);
  RETURN k;
END $$;
REVOKE ALL ON FUNCTION kovar.session_key() FROM PUBLIC;
GRANT EXECUTE ON FUNCTION kovar.session_key() TO "KOVAR_USER";

-- Deletes the rows of sessions that no longer exist, at most once every five
-- minutes per session and by one session at a time (others skip, never wait).
CREATE OR REPLACE FUNCTION kovar_sessao.limpa_sessoes_mortas()
RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER
SET search_path = pg_catalog AS $$
DECLARE
  ultima text := current_setting('kovar.limpeza_sessoes', true);
  vivas text[];
BEGIN
  IF ultima IS NOT NULL AND ultima <> ''
     AND clock_timestamp() - ultima::timestamptz < interval '5 minutes' THEN
    RETURN NULL;
  END IF;
  IF NOT pg_try_advisory_xact_lock(hashtext('kovar_sessao.limpa_sessoes_mortas')) THEN
    RETURN NULL;
  END IF;
  PERFORM set_config('kovar.limpeza_sessoes', clock_timestamp()::text, false);
  vivas := ARRAY(SELECT kovar_sessao.chave(a.pid, a.backend_start)
                   FROM pg_stat_activity a WHERE a.backend_start IS NOT NULL);
  EXECUTE format('DELETE FROM %I.%I WHERE sessao <> ALL ($1)', TG_TABLE_SCHEMA, TG_TABLE_NAME) USING vivas;
  RETURN NULL;
END $$;
REVOKE ALL ON FUNCTION kovar_sessao.limpa_sessoes_mortas() FROM PUBLIC;

-- KOVAR.KOVAR_SESSION: connection parameters the host hands to the library.
CREATE TABLE IF NOT EXISTS kovar_sessao.kovar_session (
  sessao text NOT NULL DEFAULT kovar.session_key(),
  name varchar(200),
  n_value numeric,
  c_value varchar(4000)
);
CREATE INDEX IF NOT EXISTS kovar_session_sessao_ix ON kovar_sessao.kovar_session (sessao, name);
CREATE OR REPLACE VIEW kovar.kovar_session AS
  SELECT name, n_value, c_value FROM kovar_sessao.kovar_session
   WHERE sessao = kovar.session_key()
  WITH CHECK OPTION;

-- KOVAR.CLAUSULA_IN: value lists for IN sub-selects.
CREATE TABLE IF NOT EXISTS kovar_sessao.clausula_in (
  sessao text NOT NULL DEFAULT kovar.session_key(),
  chave integer,
  numero numeric,
  data timestamp(0),
  caracter varchar(4000)
);
CREATE INDEX IF NOT EXISTS clausula_in_sessao_ix ON kovar_sessao.clausula_in (sessao, chave);
CREATE OR REPLACE VIEW kovar.clausula_in AS
  SELECT chave, numero, data, caracter FROM kovar_sessao.clausula_in
   WHERE sessao = kovar.session_key()
  WITH CHECK OPTION;

-- KOVAR_FIS.INCONSISTENCIA_CONTABILIZACAO: the inconsistencies of a refused
-- posting, listed and then cleared wholesale by the station that got them.
CREATE TABLE IF NOT EXISTS kovar_sessao.inconsistencia_contabilizacao (
  sessao text NOT NULL DEFAULT kovar.session_key(),
  codigo_empresa numeric,
  data timestamp(0),
  chave varchar(100),
  especie varchar(20),
  documento varchar(60),
  descricao_erro varchar(4000)
);
CREATE INDEX IF NOT EXISTS inconsistencia_sessao_ix ON kovar_sessao.inconsistencia_contabilizacao (sessao);
CREATE OR REPLACE VIEW kovar_fis.inconsistencia_contabilizacao AS
  SELECT codigo_empresa, data, chave, especie, documento, descricao_erro
    FROM kovar_sessao.inconsistencia_contabilizacao
   WHERE sessao = kovar.session_key()
  WITH CHECK OPTION;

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
