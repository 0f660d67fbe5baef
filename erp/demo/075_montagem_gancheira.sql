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
-- two hook pieces of yesterday's slaughter, weighed onto a rack the ERP has
-- since taken them off (their boxes name no pallet any more, their
-- weighings keep the rack), as pallet assembly takes them:
-- R000000000000622 and R000000000000722 (records 6 and 7, side 2, P.A.;
-- today's records are 1 to 5); a piece still on its rack is another
-- pallet's there;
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

INSERT INTO kovar_pcp.pallet (id_pallet, sequencial_produto, data_abertura, data_encerramento, usuario_abertura,
                              usuario_encerramento, situacao, codigo_almoxarifado, tipo, destino, nome_terminal)
SELECT nextval('kovar_pcp.sq_pallet'), 6, LOCALTIMESTAMP(0) - interval '1 day', LOCALTIMESTAMP(0) - interval '1 day',
       'OPER1', 'OPER1', 'C', 1, 'M', 'PRD', 'GANCHEIRA01'
 WHERE NOT EXISTS (SELECT 1 FROM kovar_pcp.lote_entrada WHERE numero_caixa = 'R000000000000622');
INSERT INTO kovar_pcp.lote_entrada (id_lote_entrada, numero_caixa, data_producao, sequencial_produto, peso,
                                    quantidade, tipo_embalagem, producao, quarteio, id_tabela_pcp, id_linha_producao,
                                    codigo_almoxarifado, id_pallet, nome_terminal, usuario_criacao, impressa)
SELECT nextval('kovar_pcp.sq_lote_entrada'), v.caixa, date_trunc('day', LOCALTIMESTAMP(0)) - interval '1 day', 6,
       v.peso, 1, 1, 1, 1, 3, 3, 1, NULL, 'GANCHEIRA01', 'OPER1', 1
  FROM (VALUES ('R000000000000622', 124.850), ('R000000000000722', 134.200)) v(caixa, peso)
 WHERE NOT EXISTS (SELECT 1 FROM kovar_pcp.lote_entrada WHERE numero_caixa = v.caixa);
INSERT INTO kovar_pcp.quarteio (id_quarteio, codigo_almoxarifado, id_endereco_almoxarifado, sequencial_produto,
                                data_movimentacao, peso, tara, usuario_criacao, id_linha_producao, forma_pesagem,
                                tipo_peca, banda, origem, id_pallet, nome_terminal, id_tabela_pcp, id_lote_entrada)
SELECT nextval('kovar_pcp.sq_quarteio'), 1, 2, 6, LOCALTIMESTAMP(0) - interval '1 day', l.peso, 1.200, 'OPER1', 3,
       'Q', '2', 2, 'G', currval('kovar_pcp.sq_pallet'), 'GANCHEIRA01', 3, l.id_lote_entrada
  FROM kovar_pcp.lote_entrada l
 WHERE l.numero_caixa IN ('R000000000000622', 'R000000000000722')
   AND NOT EXISTS (SELECT 1 FROM kovar_pcp.quarteio q WHERE q.id_lote_entrada = l.id_lote_entrada)
 ORDER BY l.id_lote_entrada;

UPDATE kovar_rh.funcionario SET permite_reimpressao_etiquetas = 1
 WHERE username = 'SUPERV1' AND permite_reimpressao_etiquetas IS NULL;
