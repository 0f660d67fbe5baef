-- Cluster-wide roles and settings of the ERP stand-in (idempotent).
-- KOVAR_USER carries the rights the system needs; login roles are created
-- with upper-case quoted names ("OPER1") so that USER comes back upper-case.
-- KOVAR_ROTINAS owns the routines that run with their owner's rights and
-- holds only what they need (erp/sql/999_grants.sql); nobody logs in as it.
DO $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'KOVAR_USER') THEN
    CREATE ROLE "KOVAR_USER" NOLOGIN;
  END IF;
  IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'KOVAR_ROTINAS') THEN
    CREATE ROLE "KOVAR_ROTINAS" NOLOGIN;
  END IF;
END $$;
-- The routines check their rows themselves; the session routines read the
-- start of every backend.
ALTER ROLE "KOVAR_ROTINAS" NOLOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE NOREPLICATION INHERIT BYPASSRLS;
GRANT pg_read_all_stats TO "KOVAR_ROTINAS";
ALTER ROLE ALL SET search_path = "$user", public, oracle;
-- Dates typed as text by the screens are dd/mm/yyyy; output stays ISO.
ALTER ROLE ALL SET datestyle = 'ISO, DMY';
-- A transaction left open at a prompt (slots or carcasses held FOR UPDATE)
-- would hold the stations for good: an idle transaction ends after a minute.
-- A station never waits inside a live transaction for a person; the only
-- wait inside one is a message shown before the rollback of a transaction
-- that already failed, where the end costs a new connection and nothing
-- else. The administrator (builds, loads, fixtures) is not bound.
ALTER ROLE ALL SET idle_in_transaction_session_timeout = '60s';
ALTER ROLE CURRENT_USER SET idle_in_transaction_session_timeout = 0;
