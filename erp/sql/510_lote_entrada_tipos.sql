-- The box's process grouping is the process's one-letter AGRUPAR code, text
-- as the label request carries it; a number stored before keeps its digit.
ALTER TABLE kovar_pcp.lote_entrada
  ALTER COLUMN agruparprocesso TYPE varchar(1) USING agruparprocesso::text;
