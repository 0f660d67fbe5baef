-- Stored units of the frame: session company, session settings, friendly
-- error texts, company permission and the accounting inconsistencies.

-- KOVAR.SET_NLS_PARAMETERS: the session's date input order (dd/mm/yyyy).
CREATE OR REPLACE PROCEDURE kovar.set_nls_parameters()
LANGUAGE plpgsql AS $$
BEGIN
  PERFORM set_config('datestyle', 'ISO, DMY', false);
END $$;

-- KOVAR.PKG_KOVAR: the session's company (a package variable). An operator
-- takes only a company it belongs to (the ERP's owner, any).
CREATE OR REPLACE PROCEDURE pkg_kovar.set_empresa(p_codigo_empresa numeric)
LANGUAGE plpgsql AS $$
BEGIN
  IF p_codigo_empresa IS NOT NULL
     AND NOT EXISTS (SELECT 1 FROM pg_catalog.pg_roles r WHERE r.rolname = session_user AND r.rolsuper)
     AND kovar.permissao_empresa(p_codigo_empresa) = 0 THEN
    RAISE EXCEPTION 'Usuário % sem permissão na empresa %!', session_user, trim_scale(p_codigo_empresa);
  END IF;
  PERFORM set_config('pkg_kovar.empresa', coalesce(trim_scale(p_codigo_empresa)::text, ''), false);
END $$;

CREATE OR REPLACE FUNCTION pkg_kovar.get_empresa()
RETURNS numeric LANGUAGE sql STABLE AS $$
  SELECT nullif(current_setting('pkg_kovar.empresa', true), '')::numeric
$$;

-- KOVAR.PERMISSAO_EMPRESA: 1 when the logged-in user may use the company.
CREATE OR REPLACE FUNCTION kovar.permissao_empresa(p_codigo_empresa numeric)
RETURNS numeric LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN EXISTS (SELECT 1 FROM kovar.usuario_empresa u
                            WHERE u.usuario = session_user::text
                              AND u.codigo_empresa = p_codigo_empresa)
              THEN 1 ELSE 0 END::numeric
$$;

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
