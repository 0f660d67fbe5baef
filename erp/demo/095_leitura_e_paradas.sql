-- What the plant's own screens need to read back what they print, and to
-- close a stop:
-- the box label's barcode is the 9-digit box number alone, so the layout of
-- 9-character codes has the box number from its first character (the label
-- dialogs and the stock-label dialogs find the box by it when read);
-- stop categories with their reasons, and each station's name as the stop
-- form shows it.
INSERT INTO kovar_pcp.parametro_codigo_barras (id_parametro_codigo_barras, campo_chave, descricao)
VALUES (1, 9, 'ETIQUETA DE CAIXA - NUMERO DA CAIXA')
ON CONFLICT DO NOTHING;
INSERT INTO kovar_pcp.item_parametro_codigo_barras (id_item_param_codigo_barras, id_parametro_codigo_barras, sequencia,
                                                    coluna_relacionada, posicao, qtd_digitos)
VALUES (1, 1, 1, 'NUMERO_CAIXA', 1, 9)
ON CONFLICT DO NOTHING;

INSERT INTO kovar_pcp.categoria_parada (id_categoria_parada, descricao)
VALUES (1, 'MANUTENCAO'), (2, 'FALTA DE MATERIA-PRIMA'), (3, 'QUALIDADE'), (4, 'LIMPEZA'), (5, 'PESSOAL')
ON CONFLICT DO NOTHING;
INSERT INTO kovar_pcp.categoria_parada_motivo (id_categoria_parada_motivo, id_categoria_parada, descricao)
VALUES (1, 1, 'BALANCA COM DEFEITO'), (2, 1, 'IMPRESSORA SEM ETIQUETA'), (3, 1, 'ESTEIRA PARADA'),
       (4, 2, 'AGUARDANDO CARCACAS'), (5, 2, 'FALTA DE EMBALAGEM'),
       (6, 3, 'INSPECAO DO SIF'), (7, 3, 'PRODUTO RETIDO'),
       (8, 4, 'HIGIENIZACAO DA LINHA'),
       (9, 5, 'TROCA DE TURNO'), (10, 5, 'INTERVALO')
ON CONFLICT DO NOTHING;

UPDATE kovar_pcp.parametro_balanca
   SET nome_alias = CASE estacao WHEN 'ETIQUETA01' THEN 'ETIQUETAGEM SAIDA DESOSSA'
                                 WHEN 'QUARTEIO01' THEN 'QUARTEIO'
                                 WHEN 'GANCHEIRA01' THEN 'PESAGEM GANCHEIRA'
                                 WHEN 'DESOSSA01' THEN 'DESOSSA' END
 WHERE nome_alias IS NULL AND estacao IN ('ETIQUETA01', 'QUARTEIO01', 'GANCHEIRA01', 'DESOSSA01');
