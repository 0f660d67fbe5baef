-- The demo plant: the company's factory, four production lines (boning,
-- quartering, hook racks and the boning exit where boxes are labelled, with
-- its processes), a station per line with its scales and reader, the
-- products with their packaging tares and GTIN-13 codes, the box label for
-- 203 and 300 dpi printers, and an active production order per line.
--
-- Ports on a demo machine (tools/demo.sh maps them to the simulators):
--   COM1 generic scale "S012345kg" CR LF, the label station's default
--   127.0.0.1:47001 the label station's second scale, generic over TCP
--     (STX "S012345kg" CR LF: the stream is cut at the start character)
--   COM6 the label station's LIBRATEK scale
--   COM2 the barcode reader (STX code CR LF) of the label and weighing stations
--   COM3 LIDER scale (quartering)   COM4 TOLEDO scale (hook racks)
--   COM5 DIGITRON scale (boning)
-- The station is chosen by the ClientName of the session (ETIQUETA01,
-- QUARTEIO01, GANCHEIRA01, DESOSSA01).

-- Lines. Line 1 already carries the first demo order.
INSERT INTO kovar_pcp.linha_producao (id_linha_producao, descricao, codigo_empresa, codigo_fabrica, tipo_processo, ativa,
                                      codigo_almoxarifado_producao, id_endereco_almoxarifado, dias_limite_data_abate,
                                      localiza_op_said_prod_codbarra, identifica_produto_produzir)
VALUES (1, 'DESOSSA', 1, '01', 'D', 1, 1, 2, 30, 0, 'C'),
       (2, 'QUARTEIO', 1, '01', 'T', 1, 1, 2, 30, 0, 'C'),
       (3, 'GANCHEIRA', 1, '01', 'T', 1, 1, 2, 30, 0, 'C'),
       (4, 'SAIDA PRODUCAO DESOSSA', 1, '01', 'D', 1, 1, 2, 30, 0, 'B')
ON CONFLICT DO NOTHING;

INSERT INTO kovar_pcp.usuario_linha_producao (id_linha_producao, usuario)
SELECT l, u FROM unnest(ARRAY[1, 2, 3, 4]) l, unnest(ARRAY['OPER1', 'OPER2', 'SUPERV1']) u
ON CONFLICT DO NOTHING;

INSERT INTO kovar_pcp.processo (id_processo, descricao)
VALUES (1, 'EMBALAGEM PRIMARIA'), (2, 'EMBALAGEM SECUNDARIA'), (3, 'PALETIZACAO')
ON CONFLICT DO NOTHING;
INSERT INTO kovar_pcp.linha_producao_processo (id_linha_producao_processo, id_linha_producao, id_processo, sequencia,
                                               pesagem_entrada, pesagem_saida, agrupar, imprimir_etiqueta,
                                               codigo_almoxarifado)
VALUES (1, 4, 1, 1, 'A', 'M', 0, 1, 1),
       (2, 4, 2, 2, 'M', 'M', 1, 1, 1),
       (3, 4, 3, 3, 'M', 'A', 1, 0, 1)
ON CONFLICT DO NOTHING;

-- Products: packaging tares (box weight, inner and outer wrapping) and codes.
INSERT INTO kovar_ven.embalagem (id_embalagem, descricao, peso)
VALUES (2, 'CAIXA PAPELAO 15KG', 0.600), (3, 'SACO PLASTICO QUARTO', 0.150), (4, 'GANCHO INOX', 1.200)
ON CONFLICT DO NOTHING;
INSERT INTO kovar_ven.produto (sequencial_produto, codigo_produto, descricao, id_embalagem, quantidade_embalagem,
                               embalagem_individual, embalagem_coletiva, codigo_almoxarifado, codigo_unidade_medida)
VALUES (2, 1002, 'PICANHA RESFRIADA', 2, 6, 0.015, 0.040, 1, 'KG'),
       (3, 1003, 'ALCATRA RESFRIADA', 1, 4, 0.020, 0.050, 1, 'KG'),
       (4, 2001, 'QUARTO TRASEIRO', 3, 1, 0.000, 0.000, 1, 'KG'),
       (5, 2002, 'QUARTO DIANTEIRO', 3, 1, 0.000, 0.000, 1, 'KG'),
       (6, 3001, 'MEIA CARCACA GANCHEIRA', 4, 1, 0.000, 0.000, 1, 'KG')
ON CONFLICT DO NOTHING;
UPDATE kovar_ven.produto SET codigo_unidade_medida = 'KG' WHERE sequencial_produto = 1 AND codigo_unidade_medida IS NULL;
INSERT INTO kovar_ven.produto_ean (sequencial_produto, codigo_empresa, padrao, codigo_ean)
VALUES (1, 1, '13', '7891000001004'), (2, 1, '13', '7891000002001'), (3, 1, '13', '7891000003008'),
       (4, 1, '13', '7891000004005'), (5, 1, '13', '7891000005002'), (6, 1, '13', '7891000006009')
ON CONFLICT DO NOTHING;

-- The box label, for 203 and 300 dpi printers.
UPDATE kovar_ven.layout_exp
   SET sql = 'SELECT p.codigo_produto CODIGO, p.descricao DESCRICAO, l.numero_caixa CAIXA, '
             'to_char(l.peso, ''FM9990.000'') PESO, to_char(l.data_producao, ''DD/MM/YYYY'') PRODUCAO '
             'FROM kovar_pcp.lote_entrada l JOIN kovar_ven.produto p ON p.sequencial_produto = l.sequencial_produto '
             'WHERE l.id_lote_entrada = :ID_LOTE_ENTRADA',
       layout_etiqueta = '^XA^CI28^FO40,30^A0N,40,40^FD<<DESCRICAO>>^FS^FO40,90^A0N,30,30^FDProduto: <<CODIGO>>^FS'
                         '^FO40,130^A0N,30,30^FDPeso liquido: <<PESO>> kg^FS^FO40,170^A0N,30,30^FDProducao: <<PRODUCAO>>^FS'
                         '^FO40,220^BY2^BCN,80,Y,N,N^FD<<CAIXA>>^FS^XZ',
       layout_etiqueta_300dpi = '^XA^CI28^FO60,45^A0N,60,60^FD<<DESCRICAO>>^FS^FO60,135^A0N,45,45^FDProduto: <<CODIGO>>^FS'
                                '^FO60,195^A0N,45,45^FDPeso liquido: <<PESO>> kg^FS^FO60,255^A0N,45,45^FDProducao: <<PRODUCAO>>^FS'
                                '^FO60,330^BY3^BCN,120,Y,N,N^FD<<CAIXA>>^FS^XZ'
 WHERE id_layout_exp = 1 AND sql IS NULL;

-- Scale models. Rotina 'G' reads frames with the station's generic layout.
INSERT INTO kovar_pcp.balanca (id_balanca, nome_modelo_balanca, rotina)
VALUES (1, 'GENERICA', 'G'), (2, 'LIDER', 'M'), (3, 'TOLEDO', 'M'), (4, 'LIBRATEK', 'M'), (5, 'DIGITRON', 'M')
ON CONFLICT DO NOTHING;

-- Stations: serial settings, reader and printer of each; the label station
-- prints at 203 dpi, the quartering station at 300 dpi.
INSERT INTO kovar_pcp.parametro_balanca (id_parametro_balanca, codigo_empresa, estacao, balanca, porta, bits_segundos,
                                         bits_dados, bits_parada, paridade, controle_fluxo, tipo_leitor, porta_leitor,
                                         string_inicio_leitor, string_fim_leitor, bits_segundos_leitor,
                                         bits_dados_leitor, bits_parada_leitor, paridade_leitor,
                                         controle_fluxo_leitor, terminal_sem_porta_serial, porta_impressora_1,
                                         resolucao_impressora_zebra, utiliza_estabilizacao_balanca,
                                         quantidade_verificacao_peso, sleep)
VALUES (1, 1, 'ETIQUETA01', 'GENERICA', 'COM1', 9600, 8, 1, 'ppNenhum', 'cfNenhum', 'S', 'COM2', chr(2),
        chr(13) || chr(10), 9600, 8, 1, 'ppNenhum', 'cfNenhum', 0, 'ZEBRA', '1', 1, 3, 0),
       (2, 1, 'QUARTEIO01', 'LIDER', 'COM3', 9600, 8, 1, 'ppNenhum', 'cfNenhum', 'S', 'COM2', chr(2),
        chr(13) || chr(10), 9600, 8, 1, 'ppNenhum', 'cfNenhum', 0, 'ZEBRA', '2', 1, 3, 0),
       (3, 1, 'GANCHEIRA01', 'TOLEDO', 'COM4', 9600, 8, 1, 'ppNenhum', 'cfNenhum', 'S', 'COM2', chr(2),
        chr(13) || chr(10), 9600, 8, 1, 'ppNenhum', 'cfNenhum', 0, 'ZEBRA', '1', 1, 3, 0),
       (4, 1, 'DESOSSA01', 'DIGITRON', 'COM5', 9600, 8, 1, 'ppNenhum', 'cfNenhum', 'S', 'COM2', chr(2),
        chr(13) || chr(10), 9600, 8, 1, 'ppNenhum', 'cfNenhum', 0, 'ZEBRA', '1', 1, 3, 0)
ON CONFLICT DO NOTHING;

-- Scale items with each model's frame layout (the simulator's defaults). The
-- weighing screens cut every frame by its start and end characters and
-- read it by the item's positions (counted from the start character):
--   LIDER    STX 062.500 E ETX      weight 2 (7, the point dropped), mark 9
--   TOLEDO   STX 0 E blank 006120 ETX  weight 5 (6, 2 decimals), mark 3
--   DIGITRON STX E 018750 ETX      weight 3 (6, 3 decimals), mark 2
INSERT INTO kovar_pcp.parametro_balanca_item (id_parametro_balanca_item, id_parametro_balanca, id_balanca, padrao,
                                              descricao_balanca, comunicacao, porta, ip, ip_porta,
                                              detectar_porta_serial, inicio_string, fim_string, caracter_estab,
                                              caracter_zerada, posicoes_peso, posicoes_estab, tamanho_string,
                                              numero_decimais, utiliza_estabilizacao_balanca,
                                              quantidade_verificacao_peso, tamanho_buffer, comando_leitura_balanca,
                                              protocolo_captura_peso)
VALUES (1, 1, 1, 1, 'BALANCA GENERICA COM1', 'S', 'COM1', NULL, NULL, 0, 0, 10, 'S', 'U', 2, 1, 6, 3, 1, 3, 0, 0, 0),
       (2, 1, 1, 0, 'BALANCA GENERICA TCP', 'I', NULL, '127.0.0.1', 47001, 0, 2, 10, 'S', 'U', 2, 1, 6, 3, 1, 3, 11,
        0, 0),
       (3, 2, 2, 1, 'BALANCA LIDER COM3', 'S', 'COM3', NULL, NULL, 0, 2, 3, 'E', 'I', 2, 9, 7, 3, 1, 3, 0, 0, 0),
       (4, 3, 3, 1, 'BALANCA TOLEDO COM4', 'S', 'COM4', NULL, NULL, 0, 2, 3, 'E', 'I', 5, 3, 6, 2, 1, 3, 0, 0, 0),
       (5, 4, 5, 1, 'BALANCA DIGITRON COM5', 'S', 'COM5', NULL, NULL, 0, 2, 3, 'E', 'I', 3, 2, 6, 3, 1, 3, 0, 0, 0),
       (6, 1, 4, 0, 'BALANCA LIBRATEK COM6', 'S', 'COM6', NULL, NULL, 0, 2, 3, 'E', 'I', 0, 0, 0, 3, 1, 3, 0, 0, 0)
ON CONFLICT DO NOTHING;

-- An active order per line (line 1 has the first demo order). Orders of the
-- boning lines have origin 'P', as the hook screen and the label screen
-- search them; the quartering and hook-rack lines' orders are Tendal ('T').
INSERT INTO kovar_pcp.tabela_pcp (id_tabela_pcp, descricao, codigo_empresa, id_linha_producao, situacao, operacao,
                                  origem, data_programacao, prioridade)
VALUES (2, 'QUARTEIO DEMONSTRACAO', 1, 2, 'A', 'PR', 'Q', date_trunc('day', LOCALTIMESTAMP(0)), 1),
       (3, 'GANCHEIRA DEMONSTRACAO', 1, 3, 'A', 'PR', 'T', date_trunc('day', LOCALTIMESTAMP(0)), 1),
       (4, 'SAIDA PRODUCAO DEMONSTRACAO', 1, 4, 'A', 'PR', 'P', date_trunc('day', LOCALTIMESTAMP(0)), 1)
ON CONFLICT DO NOTHING;
INSERT INTO kovar_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, situacao,
                                       quantidade_produzir, tolerancia, prioridade_producao)
VALUES (2, 2, 4, 'A', 500, 5, 1), (3, 2, 5, 'A', 500, 5, 2), (4, 3, 6, 'A', 200, 5, 1),
       (5, 4, 2, 'A', 300, 5, 1), (6, 4, 3, 'A', 300, 5, 2), (7, 1, 2, 'A', 400, 5, 2)
ON CONFLICT DO NOTHING;
INSERT INTO kovar_pcp.historico_horas_tabela_pcp (id_historico_horas_tabela_pcp, id_tabela_pcp, situacao, data_inicio,
                                                  usuario)
VALUES (2, 2, 'A', LOCALTIMESTAMP(0), 'SUPERV1'), (3, 3, 'A', LOCALTIMESTAMP(0), 'SUPERV1'),
       (4, 4, 'A', LOCALTIMESTAMP(0), 'SUPERV1')
ON CONFLICT DO NOTHING;

-- Sequences past the demo rows.
SELECT setval('kovar_pcp.sq_tabela_pcp', greatest((SELECT max(id_tabela_pcp) FROM kovar_pcp.tabela_pcp), 1)::bigint);
SELECT setval('kovar_pcp.sq_item_tabela_pcp', greatest((SELECT max(id_item_tabela_pcp) FROM kovar_pcp.item_tabela_pcp), 1)::bigint);
SELECT setval('kovar_pcp.sq_parametro_balanca', 4);
SELECT setval('kovar_pcp.sq_parametro_balanca_item', 6);
SELECT setval('kovar_pcp.sq_balanca', 5);
