-- Demo login roles (cluster-wide), members of KOVAR_USER whose rights they
-- inherit: a station's session keeps the login as its user. Their password is
-- the deployment's demo password, handed over by load.sh.
\getenv demo_password KOVAR_DEMO_PASSWORD
\if :{?demo_password}
\else
  \warn 'KOVAR_DEMO_PASSWORD is not set (run erp/demo/load.sh)'
  \quit
\endif
DO $$
DECLARE
  r text;
BEGIN
  FOREACH r IN ARRAY ARRAY['OPER1', 'OPER2', 'SUPERV1'] LOOP
    IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = r) THEN
      EXECUTE format('CREATE ROLE %I LOGIN', r);
    END IF;
    EXECUTE format('GRANT "KOVAR_USER" TO %I', r);
  END LOOP;
END $$;
ALTER ROLE "OPER1" LOGIN INHERIT PASSWORD :'demo_password';
ALTER ROLE "OPER2" LOGIN INHERIT PASSWORD :'demo_password';
ALTER ROLE "SUPERV1" LOGIN INHERIT PASSWORD :'demo_password';
