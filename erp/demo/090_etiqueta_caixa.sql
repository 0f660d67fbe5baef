-- Boxes at the label station: the boning exit order's picanha (1002) with
-- its raw material and box label, shelf life and a production lot open to
-- the demo users, weighed between 5 and 30 kg; the station's TOLEDO scale
-- (the hook racks' COM4 model) beside its generic ones.
-- The label station's box label reads the box by its number: a new box has
-- no row id in the label request (only reprints carry one).
INSERT INTO kovar_ven.layout_exp (id_layout_exp, descricao, ativo, novo_layout, sql, layout_etiqueta,
                                  layout_etiqueta_300dpi)
SELECT 2, 'ETIQUETA CAIXA SAIDA PRODUCAO', 1, 1,
       replace(sql, 'l.id_lote_entrada = :ID_LOTE_ENTRADA', 'l.numero_caixa = :NUMERO_CAIXA'),
       layout_etiqueta, layout_etiqueta_300dpi
  FROM kovar_ven.layout_exp WHERE id_layout_exp = 1
ON CONFLICT DO NOTHING;
INSERT INTO kovar_mat.material (codigo_material, descricao, id_layout_exp) VALUES (21, 'PICANHA', 2)
ON CONFLICT DO NOTHING;
UPDATE kovar_mat.material SET id_layout_exp = 2 WHERE codigo_material = 21 AND id_layout_exp = 1;
UPDATE kovar_ven.produto SET codigo_material = 21, peso_liquido = 15.000, dias_validade = 30,
       imprimir_etiqueta_producao = 1
 WHERE sequencial_produto = 2 AND codigo_material IS NULL;
INSERT INTO kovar_pcp.parametro_lote (id_parametro_lote, numero_lote, descricao, operacao, codigo_empresa, origem,
                                      valida_peso, valida_qtde_peca, retorno_materia_prima)
VALUES (1, 1, 'PRODUCAO DESOSSA', 'PR', 1, 'P', 1, 0, 0)
ON CONFLICT DO NOTHING;
INSERT INTO kovar_pcp.parametro_lote_usuario (id_parametro_lote, usuario)
SELECT 1, u FROM unnest(ARRAY['OPER1', 'OPER2', 'SUPERV1']) u
ON CONFLICT DO NOTHING;
UPDATE kovar_pcp.item_tabela_pcp SET id_parametro_lote = 1, tipo_unidade_medida = 'P', limite_minimo_peso = 5,
       limite_maximo_peso = 30
 WHERE id_item_tabela_pcp = 5 AND id_parametro_lote IS NULL;
INSERT INTO kovar_pcp.parametro_balanca_item (id_parametro_balanca_item, id_parametro_balanca, id_balanca, padrao,
                                              descricao_balanca, comunicacao, porta, detectar_porta_serial,
                                              inicio_string, fim_string, caracter_estab, caracter_zerada,
                                              posicoes_peso, posicoes_estab, tamanho_string, numero_decimais,
                                              utiliza_estabilizacao_balanca, quantidade_verificacao_peso,
                                              tamanho_buffer, comando_leitura_balanca, protocolo_captura_peso)
VALUES (7, 1, 3, 0, 'BALANCA TOLEDO COM4', 'S', 'COM4', 0, 2, 3, 'E', 'I', 5, 3, 6, 2, 1, 3, 0, 0, 0)
ON CONFLICT DO NOTHING;
SELECT setval('kovar_pcp.sq_parametro_balanca_item', 7);
-- Boxes may carry a print date up to three days either side of today.
UPDATE kovar_pcp.parametros SET dias_limite_producao = 3 WHERE id_parametros = 1 AND dias_limite_producao IS NULL;
-- The boning exit line asks for the pieces of each box: leaving the pieces
-- arms the weighing after the product was scanned.
UPDATE kovar_pcp.linha_producao SET informar_qtde_pecas = 1 WHERE id_linha_producao = 4 AND informar_qtde_pecas IS NULL;
