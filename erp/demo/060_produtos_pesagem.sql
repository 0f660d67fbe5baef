-- What the weighing screens need to accept the quarters and the half
-- carcass as products: their raw materials in the families of their piece
-- types, a standard net weight (hence a gross weight), shelf life, and the
-- half carcass hung on a trolley of a hook rack. The quartering parameters
-- allow two downgrade motives on the hindquarter. The half carcass is the
-- raw material of the quarters' family.
INSERT INTO kovar_mat.material (codigo_material, descricao)
VALUES (41, 'QUARTO TRASEIRO BOVINO'), (51, 'QUARTO DIANTEIRO BOVINO'), (61, 'MEIA CARCACA BOVINA')
ON CONFLICT DO NOTHING;
INSERT INTO kovar_pcp.familia (id_familia, descricao, codigo_familia, referencia_rastreabilidade)
VALUES (11, 'TRASEIROS', 'QT', '1'), (12, 'PONTAS DE AGULHA', 'QP', '2'), (13, 'DIANTEIROS', 'QD', '3')
ON CONFLICT DO NOTHING;
INSERT INTO kovar_pcp.familia_materia_prima (id_familia, codigo_material)
VALUES (11, 41), (13, 51), (12, 61), (1, 61)
ON CONFLICT DO NOTHING;
UPDATE kovar_ven.produto SET codigo_material = 41, peso_liquido = 62.000, dias_validade = 30, imprime_etiqueta_quarteio = 1
 WHERE sequencial_produto = 4 AND codigo_material IS NULL;
UPDATE kovar_ven.produto SET codigo_material = 51, peso_liquido = 58.000, dias_validade = 30, imprime_etiqueta_quarteio = 1
 WHERE sequencial_produto = 5 AND codigo_material IS NULL;
UPDATE kovar_ven.produto SET codigo_material = 61, peso_liquido = 120.000, dias_validade = 20,
                             tipo_classificacao = 'CCO', utiliza_gancheira = 1
 WHERE sequencial_produto = 6 AND codigo_material IS NULL;

INSERT INTO kovar_pec.motivo_desclassificacao (id_motivo_desclassificacao, sigla, descricao)
VALUES (1, 'HEM', 'HEMATOMA'), (2, 'CON', 'CONTUSAO'), (3, 'ABS', 'ABSCESSO')
ON CONFLICT DO NOTHING;
INSERT INTO kovar_pcp.parametro_quarteio_motivo (sequencial_produto, id_motivo_desclassificacao)
VALUES (4, 1), (4, 2)
ON CONFLICT DO NOTHING;
-- The quarters go into stock boxes (any movement form but 'S'), so the
-- quartering screen records a box and prints its stock label.
UPDATE kovar_ven.produto SET forma_movimentacao = 'N' WHERE sequencial_produto IN (4, 5) AND forma_movimentacao IS NULL;
