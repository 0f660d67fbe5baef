-- Stored units of the frame: session company, session settings, friendly
-- error texts, company permission and the accounting inconsistencies.

-- KOVAR.SET_NLS_PARAMETERS: the session's date input order (dd/mm/yyyy).
CREATE OR REPLACE PROCEDURE kovar.set_nls_parameters()
LANGUAGE plpgsql AS $$
BEGIN
  PERFORM set_config('datestyle', 'ISO, DMY', false);
END $$;

-- Whether the logged-in user is the ERP's owner (the cluster's superuser),
-- to whom the operators' checks do not apply. In PL/pgSQL, whose plans a
-- session keeps: every row check of every statement asks.
CREATE OR REPLACE FUNCTION kovar.usuario_dono()
RETURNS boolean LANGUAGE plpgsql STABLE AS $$
BEGIN
  RETURN EXISTS (SELECT 1 FROM pg_catalog.pg_roles r WHERE r.rolname = session_user AND r.rolsuper);
END $$;

-- KOVAR.PKG_KOVAR: the session's company (a package variable). An operator
-- takes only a company it belongs to (the ERP's owner, any).
CREATE OR REPLACE PROCEDURE pkg_kovar.set_empresa(p_codigo_empresa numeric)
LANGUAGE plpgsql AS $$
BEGIN
  IF p_codigo_empresa IS NOT NULL
     AND NOT kovar.usuario_dono()
     AND kovar.permissao_empresa(p_codigo_empresa) = 0 THEN
    RAISE EXCEPTION 'Usuário % sem permissão na empresa %!', session_user, trim_scale(p_codigo_empresa);
  END IF;
  PERFORM set_config('pkg_kovar.empresa', coalesce(trim_scale(p_codigo_empresa)::text, ''), false);
END $$;

-- The setting is only what was asked for: a company set by hand that the
-- user is not given is refused here, however it was set.
CREATE OR REPLACE FUNCTION pkg_kovar.get_empresa()
RETURNS numeric LANGUAGE plpgsql STABLE AS $$
DECLARE
  v_texto text := nullif(current_setting('pkg_kovar.empresa', true), '');
  v_empresa numeric;
BEGIN
  IF v_texto IS NULL THEN
    RETURN NULL;
  END IF;
  IF v_texto !~ '^[0-9]{1,6}$' THEN
    RAISE EXCEPTION 'Empresa da sessão inválida (%)!', v_texto;
  END IF;
  v_empresa := v_texto::numeric;
  IF NOT kovar.empresa_permitida(v_empresa) THEN
    RAISE EXCEPTION 'Usuário % sem permissão na empresa %!', session_user, v_empresa;
  END IF;
  RETURN v_empresa;
END $$;

-- KOVAR.PERMISSAO_EMPRESA: 1 when the logged-in user may use the company.
CREATE OR REPLACE FUNCTION kovar.permissao_empresa(p_codigo_empresa numeric)
RETURNS numeric LANGUAGE plpgsql STABLE AS $$
BEGIN
  RETURN CASE WHEN EXISTS (SELECT 1 FROM kovar.usuario_empresa u
                            WHERE u.usuario = session_user::text
                              AND u.codigo_empresa = p_codigo_empresa)
              THEN 1 ELSE 0 END;
END $$;

-- Whether the logged-in user may act on rows of the company: the companies
-- it is given, any for the ERP's owner; a row of no company is open to all.
-- These, like the owner's check, are PL/pgSQL: a session keeps their plans,
-- and every box asks.
CREATE OR REPLACE FUNCTION kovar.empresa_permitida(p_codigo_empresa numeric)
RETURNS boolean LANGUAGE plpgsql STABLE AS $$
BEGIN
  RETURN p_codigo_empresa IS NULL
      OR kovar.usuario_dono()
      OR kovar.permissao_empresa(p_codigo_empresa) = 1;
END $$;

-- The companies the logged-in user is given, in one value: the row checks
-- read it once per statement.
CREATE OR REPLACE FUNCTION kovar.empresas_do_usuario()
RETURNS numeric[] LANGUAGE plpgsql STABLE AS $$
BEGIN
  RETURN ARRAY(SELECT u.codigo_empresa FROM kovar.usuario_empresa u WHERE u.usuario = session_user::text);
END $$;

-- The first line of a raw message without the server's severity prefix.
CREATE OR REPLACE FUNCTION pkg_erro.texto_bruto(p_mensagem text)
RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT btrim(regexp_replace(split_part(btrim(coalesce(p_mensagem, ''), E' \r\n\t'), E'\n', 1),
                              '^(ERROR|ERRO|FATAL):\s*', ''), E' \r\t')
$$;

-- KOVAR.pkg_erro.MENSAGEM_PKG: the friendly text of a raw message; blank when
-- no known pattern matches (the callers then show the raw text).
CREATE OR REPLACE FUNCTION pkg_erro.mensagem_pkg(p_mensagem text)
RETURNS text LANGUAGE sql STABLE AS $$
  SELECT coalesce((SELECT m.mensagem FROM kovar.mensagem_erro m
                    WHERE p_mensagem ILIKE m.padrao
                    ORDER BY m.ordem LIMIT 1), '')
$$;

-- KOVAR.pkg_erro.mensagem_erro: the text of the error dialog, which shows it
-- as it comes: the friendly text, else the raw message's first line.
CREATE OR REPLACE FUNCTION pkg_erro.mensagem_erro(p_mensagem text)
RETURNS text LANGUAGE sql STABLE AS $$
  SELECT coalesce(nullif(pkg_erro.mensagem_pkg(p_mensagem), ''), pkg_erro.texto_bruto(p_mensagem))
$$;

-- KOVAR_FIS.PKG_INCONSISTENCIA_CONTABIL. The posting that fails keeps its
-- inconsistencies in the package variable v_inconsistencias (a JSON array of
-- objects with the table's columns); grava_inconsistencia writes them into
-- this session's KOVAR_FIS.INCONSISTENCIA_CONTABILIZACAO, zera_inconsistencia
-- forgets them.
CREATE OR REPLACE PROCEDURE pkg_inconsistencia_contabil.grava_inconsistencia()
LANGUAGE plpgsql AS $$
DECLARE
  v jsonb := coalesce(nullif(current_setting('pkg_inconsistencia_contabil.v_inconsistencias', true), ''), '[]')::jsonb;
BEGIN
  IF jsonb_typeof(v) <> 'array' THEN
    RAISE EXCEPTION 'Inconsistências contábeis em formato inválido!';
  END IF;
  INSERT INTO kovar_fis.inconsistencia_contabilizacao (codigo_empresa, data, chave, especie, documento, descricao_erro)
  SELECT (e ->> 'codigo_empresa')::numeric, (e ->> 'data')::timestamp(0), e ->> 'chave', e ->> 'especie',
         e ->> 'documento', e ->> 'descricao_erro'
    FROM jsonb_array_elements(v) e;
  PERFORM set_config('pkg_inconsistencia_contabil.v_inconsistencias', '', false);
END $$;

CREATE OR REPLACE PROCEDURE pkg_inconsistencia_contabil.zera_inconsistencia()
LANGUAGE plpgsql AS $$
BEGIN
  PERFORM set_config('pkg_inconsistencia_contabil.v_inconsistencias', '', false);
END $$;
