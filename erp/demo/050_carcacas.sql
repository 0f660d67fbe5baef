-- Carcasses of today's slaughter for the quartering and hook-rack screens:
-- the species with its raw material (the half carcass), the slaughter rail,
-- the carcass weighings and five slaughter records. Their labels are "R",
-- the record in 13 digits, the side and the piece: R000000000000111 is
-- record 1, side 1, hindquarter; R000000000000122 record 1, side 2, P.A.;
-- in typed mode 111 is enough.

-- The quarters' piece types: hindquarter, forequarter, P.A. on the rack.
UPDATE kovar_ven.produto SET tipo_peca = '1', sexo = 'M' WHERE sequencial_produto = 4 AND tipo_peca IS NULL;
UPDATE kovar_ven.produto SET tipo_peca = '3', sexo = 'M' WHERE sequencial_produto = 5 AND tipo_peca IS NULL;
UPDATE kovar_ven.produto SET tipo_peca = '2', sexo = 'M' WHERE sequencial_produto = 6 AND tipo_peca IS NULL;

INSERT INTO kovar_pec.especie_gado (id_especie_gado, descricao, sequencial_produto, sexo)
VALUES (1, 'BOI', 6, 'M')
ON CONFLICT DO NOTHING;
INSERT INTO kovar_pcp.parametro_quarteio_especie (sequencial_produto, id_especie_gado)
VALUES (4, 1), (5, 1), (6, 1)
ON CONFLICT DO NOTHING;
-- The quartering and hook-rack orders take the species' half carcasses.
INSERT INTO kovar_pcp.ordem_producao (id_ordem_producao, id_tabela_pcp, id_linha_producao, sequencial_produto)
VALUES (2, 2, 2, 6), (3, 3, 3, 6)
ON CONFLICT DO NOTHING;

INSERT INTO kovar_pec.linha_abate (id_linha_abate, descricao) VALUES (1, 'TRILHO 1') ON CONFLICT DO NOTHING;
INSERT INTO kovar_pec.carcaca_pesagem (id_carcaca_pesagem, peso1, peso2)
VALUES (1, 132.400, 130.900), (2, 128.750, 127.300), (3, 141.100, 140.250), (4, 125.600, 126.050),
       (5, 136.800, 135.400)
ON CONFLICT DO NOTHING;
INSERT INTO kovar_pec.registro_abate (id_registro_abate, data_abate, codigo_empresa, id_especie, sexo,
                                      sequencia_abate, id_lote_abate, id_carcaca_pesagem, id_linha_abate)
SELECT n, date_trunc('day', LOCALTIMESTAMP(0)) + interval '6 hours' + n * interval '4 minutes', 1, 1, 'M', n, 1, n, 1
  FROM generate_series(1, 5) n
ON CONFLICT DO NOTHING;
