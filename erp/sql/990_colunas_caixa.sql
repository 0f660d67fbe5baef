-- Once every table exists: each column that names a box (the undo's
-- catalog of them, pkg_lote_entrada.colunas_caixa) has an index it leads,
-- so a failed label's undo looks each one up by its key, however large the
-- table. Boxes, weighings and ledger rows that name none cost nothing more.
DO $$
DECLARE
  r record;
BEGIN
  FOR r IN
    SELECT c.tabela, c.coluna FROM pkg_lote_entrada.colunas_caixa() c
     WHERE NOT EXISTS (SELECT 1 FROM pg_index i JOIN pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = i.indkey[0]
                        WHERE i.indrelid = c.tabela AND a.attname = c.coluna)
  LOOP
    EXECUTE format('CREATE INDEX %I ON %s (%I) WHERE %I IS NOT NULL',
                   left((SELECT relname FROM pg_class WHERE oid = r.tabela) || '_' || r.coluna || '_caixa_ix', 63),
                   r.tabela, r.coluna, r.coluna);
  END LOOP;
END $$;
