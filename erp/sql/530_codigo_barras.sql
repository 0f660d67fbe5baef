-- Box barcode layouts, one per code length (campo_chave), and their items:
-- where each field of the code starts (posicao, from 1) and how many
-- characters it takes. The ERP maintains them; the screens only read them.
CREATE TABLE IF NOT EXISTS kovar_pcp.parametro_codigo_barras (
  id_parametro_codigo_barras numeric(10) PRIMARY KEY,
  campo_chave numeric(5),
  descricao varchar(200)
);
CREATE INDEX IF NOT EXISTS parametro_codigo_barras_chave_ix ON kovar_pcp.parametro_codigo_barras (campo_chave);

CREATE TABLE IF NOT EXISTS kovar_pcp.item_parametro_codigo_barras (
  id_item_param_codigo_barras numeric(10) PRIMARY KEY,
  id_parametro_codigo_barras numeric(10) NOT NULL REFERENCES kovar_pcp.parametro_codigo_barras,
  sequencia numeric(5),
  coluna_relacionada varchar(30),
  posicao numeric(5),
  qtd_digitos numeric(5)
);
CREATE INDEX IF NOT EXISTS item_parametro_codigo_barras_ix
  ON kovar_pcp.item_parametro_codigo_barras (id_parametro_codigo_barras);
