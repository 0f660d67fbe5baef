-- Runs after every other file: KOVAR_USER gets its rights on everything the
-- ERP schemas (kovar*, pkg_*) hold now (the per-schema default privileges cover objects that
-- kovar_admin creates later; this covers schemas and objects of every file).
-- The base tables of the session-private scratch tables stay unreachable.
DO $$
DECLARE
  s text;
BEGIN
  FOR s IN
    SELECT n.nspname FROM pg_namespace n
     WHERE (n.nspname LIKE 'kovar%' OR n.nspname LIKE 'pkg\_%') AND n.nspname <> 'kovar_sessao'
     ORDER BY 1
  LOOP
    EXECUTE format('GRANT USAGE ON SCHEMA %I TO "KOVAR_USER"', s);
    EXECUTE format('GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA %I TO "KOVAR_USER"', s);
    EXECUTE format('GRANT USAGE, SELECT ON ALL SEQUENCES IN SCHEMA %I TO "KOVAR_USER"', s);
    EXECUTE format('GRANT EXECUTE ON ALL ROUTINES IN SCHEMA %I TO "KOVAR_USER"', s);
  END LOOP;
END $$;
REVOKE ALL ON ALL TABLES IN SCHEMA kovar_sessao FROM "KOVAR_USER";
