-- Cluster-wide roles and settings of the ERP stand-in (idempotent).
-- KOVAR_USER carries the rights the system needs; login roles are created
-- with upper-case quoted names ("OPER1") so that USER comes back upper-case.
DO $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'KOVAR_USER') THEN
    CREATE ROLE "KOVAR_USER" NOLOGIN;
  END IF;
END $$;
ALTER ROLE ALL SET search_path = "$user", public, oracle;
-- Dates typed as text by the screens are dd/mm/yyyy; output stays ISO.
ALTER ROLE ALL SET datestyle = 'ISO, DMY';
