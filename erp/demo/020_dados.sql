-- Demo data: one company, the global configuration, the demo users' rights,
-- a product, a label layout, a production order that has started, a chamber
-- with two addresses and an open pallet.
INSERT INTO kovar_fis.empresa (codigo_empresa, razao_social, nome_fantasia, cnpj, sif)
VALUES (1, 'Frigorífico Kovar Demonstração Ltda', 'Kovar Demo', '00.000.000/0001-91', '9999')
ON CONFLICT DO NOTHING;

INSERT INTO kovar.config_kovar (id_config_kovar, versao_controle_estoque, arquivo_balanca, utiliza_rendimento,
                                permite_data_abate_impres_etq, utiliza_wf_producao)
VALUES (1, 2, NULL, 0, 1, 0)
ON CONFLICT DO NOTHING;

INSERT INTO kovar.usuario_empresa (usuario, codigo_empresa)
VALUES ('OPER1', 1), ('OPER2', 1), ('SUPERV1', 1)
ON CONFLICT DO NOTHING;

INSERT INTO kovar_rh.funcionario (id_funcionario, nome, username, codigo_empresa, imprimir_etiqueta_desossa,
                                  imprimir_etiqueta_miudos, imprimir_etiqueta_tendal, imprimir_etiqueta_embutidos,
                                  imprimir_etiq_industrializado, permite_impressao_2_via,
                                  permite_alterar_lote_imp_eqta, utiliza_peso_padrao, solicita_senha_altera_lote)
VALUES (nextval('kovar_rh.sq_funcionario'), 'Operador Um', 'OPER1', 1, 1, 1, 1, 0, 0, 0, 0, 0, 1),
       (nextval('kovar_rh.sq_funcionario'), 'Operador Dois', 'OPER2', 1, 1, 0, 0, 0, 0, 0, 0, 0, 1),
       (nextval('kovar_rh.sq_funcionario'), 'Supervisor', 'SUPERV1', 1, 1, 1, 1, 1, 1, 1, 1, 1, 0)
ON CONFLICT DO NOTHING;

INSERT INTO kovar_ven.embalagem (id_embalagem, descricao, peso) VALUES (1, 'CAIXA PAPELAO 25KG', 0.800)
ON CONFLICT DO NOTHING;
INSERT INTO kovar_ven.produto (sequencial_produto, codigo_produto, descricao, id_embalagem, quantidade_embalagem,
                               embalagem_individual, embalagem_coletiva, codigo_almoxarifado)
VALUES (1, 1001, 'CONTRA FILE RESFRIADO', 1, 4, 0.020, 0.050, 1)
ON CONFLICT DO NOTHING;

INSERT INTO kovar_ven.layout_exp (id_layout_exp, descricao, ativo, novo_layout)
VALUES (1, 'ETIQUETA CAIXA PADRAO', 1, 1)
ON CONFLICT DO NOTHING;

INSERT INTO kovar_pcp.tabela_pcp (id_tabela_pcp, descricao, codigo_empresa, id_linha_producao, situacao, operacao,
                                  origem, data_programacao, prioridade)
VALUES (1, 'DESOSSA DEMONSTRACAO', 1, 1, 'A', 'PR', 'P', date_trunc('day', LOCALTIMESTAMP(0)), 1)
ON CONFLICT DO NOTHING;
INSERT INTO kovar_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, situacao,
                                       quantidade_produzir, tolerancia, prioridade_producao)
VALUES (1, 1, 1, 'A', 1000, 5, 1)
ON CONFLICT DO NOTHING;
INSERT INTO kovar_pcp.historico_horas_tabela_pcp (id_historico_horas_tabela_pcp, id_tabela_pcp, situacao, data_inicio,
                                                  usuario)
VALUES (1, 1, 'A', LOCALTIMESTAMP(0), 'SUPERV1')
ON CONFLICT DO NOTHING;

INSERT INTO kovar_mat.almoxarifado (codigo_almoxarifado, descricao, codigo_empresa) VALUES (1, 'CAMARAS DE ESTOCAGEM', 1)
ON CONFLICT DO NOTHING;
INSERT INTO kovar_mat.camara (id_camara, codigo_camara, descricao, numero_camara, tipo_camara) VALUES (1, 1, 'CAMARA 01', 1, 'P')
ON CONFLICT DO NOTHING;
INSERT INTO kovar_mat.endereco_almoxarifado (id_endereco_almoxarifado, descricao, codigo_almoxarifado, id_camara,
                                             ativo, unico, alocado, busca)
VALUES (1, 'C01-R01-N01', 1, 1, 1, 1, 0, 'C01R01N01'),
       (2, 'C01-PISO', 1, 1, 1, 0, 0, 'C01PISO')
ON CONFLICT DO NOTHING;

INSERT INTO kovar_pcp.motivo_estorno_producao (id_motivo_estorno, descricao)
VALUES (1, 'ETIQUETA COM ERRO'), (2, 'PESO INCORRETO')
ON CONFLICT DO NOTHING;

INSERT INTO kovar_pcp.motivo_segunda_via (id_motivo_segunda_via, descricao)
VALUES (1, 'ETIQUETA RASGADA'), (2, 'ETIQUETA ILEGIVEL')
ON CONFLICT DO NOTHING;

INSERT INTO kovar_pcp.pallet (id_pallet, sequencial_produto, data_abertura, usuario_abertura, situacao,
                              codigo_almoxarifado, tipo, tara_pallet, tara_rack, tara_strech, tara_cantoneira,
                              id_item_tabela_pcp, origem, nome_terminal)
VALUES (nextval('kovar_pcp.sq_pallet'), 1, LOCALTIMESTAMP(0), 'OPER1', 'I', 1, 'N', 0, 0, 0, 0, 1, 'P', 'DEMO')
ON CONFLICT DO NOTHING;
