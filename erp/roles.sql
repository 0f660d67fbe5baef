-- Cluster-wide roles of the ERP stand-in (idempotent).
DO $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'KOVAR_USER') THEN
    CREATE ROLE "KOVAR_USER" NOLOGIN;
  END IF;
END $$;
ALTER ROLE ALL SET search_path = "$user", public, oracle;
