-- What the weighing screens check a product against: the piece type of its
-- family, the cattle species it may be cut from, and the downgrade motives
-- a carcass may carry into it (two lists; the company's parameter
-- utiliza_bloq_mot_desclas_quart chooses which one applies).
ALTER TABLE kovar_pcp.familia ADD COLUMN IF NOT EXISTS referencia_rastreabilidade varchar(10);

CREATE TABLE IF NOT EXISTS kovar_pcp.parametro_quarteio_especie (
  sequencial_produto numeric(10) NOT NULL,
  id_especie_gado numeric(10) NOT NULL,
  PRIMARY KEY (sequencial_produto, id_especie_gado)
);

CREATE TABLE IF NOT EXISTS kovar_pec.motivo_desclassificacao (
  id_motivo_desclassificacao numeric(10) PRIMARY KEY,
  sigla varchar(10) NOT NULL,
  descricao varchar(200)
);
-- Motives registered for a product.
CREATE TABLE IF NOT EXISTS kovar_pec.motivo_desclass_quarteio (
  sequencial_produto numeric(10) NOT NULL,
  id_motivo_desclassificacao numeric(10) NOT NULL REFERENCES kovar_pec.motivo_desclassificacao,
  PRIMARY KEY (sequencial_produto, id_motivo_desclassificacao)
);
-- Motives the quartering parameters allow for a product.
CREATE TABLE IF NOT EXISTS kovar_pcp.parametro_quarteio_motivo (
  sequencial_produto numeric(10) NOT NULL,
  id_motivo_desclassificacao numeric(10) NOT NULL REFERENCES kovar_pec.motivo_desclassificacao,
  PRIMARY KEY (sequencial_produto, id_motivo_desclassificacao)
);
