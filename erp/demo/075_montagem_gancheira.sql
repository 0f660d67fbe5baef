-- The hook-rack line as a plant that assembles its hook pieces onto storage
-- pallets runs it:
-- the quarters' stock boxes take the carcass label as their number (the
-- sequence numbers only boxes of a plant that labels every piece), so the
-- box a hook piece goes into is named "R..." like the piece; the half
-- carcass prints its stock label, whose barcode is that number;
-- the layout of 16-character codes holds the box number from its first
-- character, so the pallet assembly (and the stock-label dialogs) find the
-- box by the label read;
-- an empty storage pallet (label P100) waiting in the chamber for them;
-- the supervisor may also reprint labels at the label station.
UPDATE kovar_pcp.parametros SET imprime_etiq_estoque_quartos = 2 WHERE id_parametros = 1;
UPDATE kovar_ven.produto SET imprime_etiqueta_quarteio = 1
 WHERE sequencial_produto = 6 AND imprime_etiqueta_quarteio IS NULL;

INSERT INTO kovar_pcp.parametro_codigo_barras (id_parametro_codigo_barras, campo_chave, descricao)
VALUES (2, 16, 'ETIQUETA GARRAO - RASTREABILIDADE DA CARCACA')
ON CONFLICT DO NOTHING;
INSERT INTO kovar_pcp.item_parametro_codigo_barras (id_item_param_codigo_barras, id_parametro_codigo_barras, sequencia,
                                                    coluna_relacionada, posicao, qtd_digitos)
VALUES (2, 2, 1, 'NUMERO_CAIXA', 1, 16)
ON CONFLICT DO NOTHING;

INSERT INTO kovar_pcp.pallet (id_pallet, data_abertura, usuario_abertura, situacao, codigo_almoxarifado, tipo,
                              tara_pallet, tara_rack, tara_strech, tara_cantoneira, nome_terminal)
VALUES (100, LOCALTIMESTAMP(0), 'SUPERV1', 'I', 1, 'N', 0, 0, 0, 0, 'GANCHEIRA01')
ON CONFLICT DO NOTHING;
SELECT setval('kovar_pcp.sq_pallet', (SELECT max(id_pallet) FROM kovar_pcp.pallet)::bigint);

UPDATE kovar_rh.funcionario SET permite_reimpressao_etiquetas = 1
 WHERE username = 'SUPERV1' AND permite_reimpressao_etiquetas IS NULL;
