-- The weighing entry screens' demo: the company's weighing parameters, the
-- product families of the orders, the movement type of the quartering
-- entry, reversal rights, an address blocked for maintenance, and a few
-- weighings of today on the quartering and hook-rack lines (the plant's
-- lines 2 and 3), so Localizar shows the day's totals.

INSERT INTO kovar_mat.tipo_movimentacao (codigo_tipo_movimentacao, descricao, codigo_especie, especie_relacionada)
VALUES (51, 'ENTRADA QUARTEIO', 'PRD', 'PRD'), (52, 'SAIDA QUARTEIO', 'PRD', NULL)
ON CONFLICT DO NOTHING;

INSERT INTO kovar_pcp.parametros (id_parametros, codigo_empresa, tipo_mov_quarteio_entrada, tipo_mov_quarteio_saida,
                                  endereco_almox_quarteio, tara_carretilha, tara_gancheira, layout_quarteio,
                                  layout_gancheira, limite_peso_minimo_quarteio, pecas_maxima_gancheira,
                                  limite_tempo_estorno_etiqueta, imprime_etiq_estoque_quartos,
                                  imprimir_etq_gancheira_pallet, desmontar_gancheira_automatic)
VALUES (1, 1, 51, 52, 2, 0.800, 1.200, 1, 1, 50, 10, 5, 1, 0, 0)
ON CONFLICT DO NOTHING;

-- Box numbers: eight digits, no factory code; the company's SIF goes on the box.
INSERT INTO kovar_pcp.parametro_numero_etiqueta (codigo_empresa, imprime_empresa) VALUES (1, 0)
ON CONFLICT DO NOTHING;

INSERT INTO kovar_pcp.familia (id_familia, descricao, codigo_familia)
VALUES (1, 'QUARTOS BOVINOS', 'QB'), (2, 'CORTES DESOSSADOS', 'CD')
ON CONFLICT DO NOTHING;
INSERT INTO kovar_pcp.grupo (id_grupo, descricao, id_familia, codigo_grupo)
VALUES (1, 'QUARTO TRASEIRO', 1, '01'), (2, 'QUARTO DIANTEIRO', 1, '02'), (3, 'CORTES NOBRES', 2, '03')
ON CONFLICT DO NOTHING;
-- The orders of the quartering and hook-rack lines are Tendal orders.
UPDATE kovar_pcp.tabela_pcp SET id_familia = 1, origem = 'T' WHERE id_tabela_pcp IN (2, 3);
UPDATE kovar_pcp.tabela_pcp SET id_familia = 2 WHERE id_familia IS NULL;

INSERT INTO kovar_pcp.parametro_usuario_estorno (codigo_empresa, usuario, tipo_permissao_estorno, forma_leitura)
VALUES (1, 'SUPERV1', 'T', 'A')
ON CONFLICT DO NOTHING;

INSERT INTO kovar_mat.motivo_bloqueio_endereco (id_motivo_bloqueio_endereco, descricao)
VALUES (1, 'MANUTENCAO DA CAMARA'), (2, 'INVENTARIO')
ON CONFLICT DO NOTHING;
INSERT INTO kovar_mat.endereco_almoxarifado (id_endereco_almoxarifado, descricao, codigo_almoxarifado, id_camara,
                                             ativo, unico, alocado, busca, situacao)
VALUES (3, 'C01-R02-N01', 1, 1, 1, 1, 0, 'C01R02N01', 'B')
ON CONFLICT DO NOTHING;
INSERT INTO kovar_mat.historico_bloqueio_endereco (id_historico_bloqueio_endereco, id_endereco_almoxarifado,
                                                   id_motivo_bloqueio_endereco, tipo, data, usuario)
VALUES (1, 3, 1, 'B', LOCALTIMESTAMP(0), 'SUPERV1')
ON CONFLICT DO NOTHING;
SELECT setval('kovar_mat.sq_historico_bloqueio_endereco', 1);

-- Today's weighings: quarters on line 2, a rack being filled on line 3.
INSERT INTO kovar_pcp.pallet (id_pallet, sequencial_produto, data_abertura, usuario_abertura, situacao,
                              codigo_almoxarifado, tipo, origem, nome_terminal)
SELECT nextval('kovar_pcp.sq_pallet'), 6, LOCALTIMESTAMP(0), 'OPER1', 'I', 1, 'G', 'G', 'GANCHEIRA01'
 WHERE NOT EXISTS (SELECT 1 FROM kovar_pcp.lote_entrada WHERE numero_caixa = '9000001');
INSERT INTO kovar_pcp.lote_entrada (id_lote_entrada, numero_caixa, data_producao, sequencial_produto, peso,
                                    quantidade, producao, id_tabela_pcp, id_linha_producao, codigo_almoxarifado,
                                    id_pallet, usuario_criacao)
SELECT nextval('kovar_pcp.sq_lote_entrada'), v.caixa, date_trunc('day', LOCALTIMESTAMP(0)), v.produto, v.peso, 1, 1,
       v.ordem, v.linha, 1, CASE WHEN v.linha = 3 THEN currval('kovar_pcp.sq_pallet') END, 'OPER1'
  FROM (VALUES ('9000001', 4, 98.400, 2, 2), ('9000002', 5, 91.250, 2, 2), ('9000003', 4, 101.900, 2, 2),
               ('9000004', 6, 112.300, 3, 3), ('9000005', 6, 108.700, 3, 3)) v(caixa, produto, peso, ordem, linha)
 WHERE NOT EXISTS (SELECT 1 FROM kovar_pcp.lote_entrada WHERE numero_caixa = '9000001');
INSERT INTO kovar_pcp.quarteio (id_quarteio, codigo_almoxarifado, id_endereco_almoxarifado, sequencial_produto,
                                data_movimentacao, peso, tara, usuario_criacao, id_linha_producao, forma_pesagem,
                                origem, id_pallet, nome_terminal, id_tabela_pcp, id_lote_entrada)
SELECT nextval('kovar_pcp.sq_quarteio'), 1, 2, l.sequencial_produto, LOCALTIMESTAMP(0), l.peso,
       CASE WHEN l.id_linha_producao = 3 THEN 1.200 ELSE 0.150 END, 'OPER1', l.id_linha_producao, 'Q',
       CASE WHEN l.id_linha_producao = 3 THEN 'G' ELSE 'Q' END, l.id_pallet,
       CASE WHEN l.id_linha_producao = 3 THEN 'GANCHEIRA01' ELSE 'QUARTEIO01' END, l.id_tabela_pcp,
       l.id_lote_entrada
  FROM kovar_pcp.lote_entrada l
 WHERE l.numero_caixa LIKE '90000%'
   AND NOT EXISTS (SELECT 1 FROM kovar_pcp.quarteio q WHERE q.id_lote_entrada = l.id_lote_entrada)
 ORDER BY l.id_lote_entrada;
