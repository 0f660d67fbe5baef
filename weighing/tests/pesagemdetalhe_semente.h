#pragma once
// The weighing screens' rows, shared by their tests and benchmarks: a
// company, a station without ports, the weighing parameters and layouts, a
// Tendal line (10) and a boning line (21), and the orders of both lines.
#include <QString>

namespace pesagemteste {

// Parent rows come before the rows that name them: company, warehouse, chamber, address, then the
// lines. Both lines point to warehouse 1 and address 5, and the parameters name layouts 1 and 2
// and movement types 51 and 52, so these ids have to stay in step. The station's name must equal
// the ClientName the fixture sets in the environment, ESTACAO01, or the screens would look for
// another station's row. OPER1 is tied to the company and to both lines. Suites that need ports or
// other limits update these rows afterwards instead of inserting their own.
inline const QString kSqlTelas = QStringLiteral(R"SQL(
INSERT INTO kovar.config_kovar (id_config_kovar, versao_controle_estoque) VALUES (1, 2);
INSERT INTO kovar_fis.empresa (codigo_empresa, razao_social, sif) VALUES (1, 'EMPRESA 1', '4321');
INSERT INTO kovar.usuario_empresa (usuario, codigo_empresa) VALUES ('OPER1', 1);
INSERT INTO kovar_mat.almoxarifado (codigo_almoxarifado, descricao, codigo_empresa) VALUES (1, 'ALMOX 1', 1);
INSERT INTO kovar_mat.camara (id_camara, codigo_camara, descricao, numero_camara, tipo_camara)
VALUES (1, 1, 'PRODUCAO', 1, 'P');
INSERT INTO kovar_mat.endereco_almoxarifado (id_endereco_almoxarifado, descricao, codigo_almoxarifado, id_camara,
                                             ativo, busca)
VALUES (5, 'PISO PRODUCAO', 1, 1, 1, 'A');
INSERT INTO kovar_pcp.linha_producao (id_linha_producao, descricao, codigo_empresa, codigo_fabrica, tipo_processo,
                                      ativa, codigo_almoxarifado_producao, id_endereco_almoxarifado,
                                      dias_limite_data_abate, desativar_controle_pc_produz)
VALUES (10, 'A TENDAL', 1, '01', 'T', 1, 1, 5, 30, 1), (21, 'D DESOSSA', 1, '01', 'D', 1, 1, 5, 30, 1);
INSERT INTO kovar_pcp.usuario_linha_producao (id_linha_producao, usuario) VALUES (10, 'OPER1'), (21, 'OPER1');
-- A station without scale port and with a keyboard reader: nothing to connect.
INSERT INTO kovar_pcp.parametro_balanca (id_parametro_balanca, codigo_empresa, estacao, balanca, tipo_leitor,
                                         terminal_sem_porta_serial)
VALUES (1, 1, 'ESTACAO01', 'GENERICA', 'L', 1);
INSERT INTO kovar_ven.layout_exp (id_layout_exp, descricao, ativo, id_idioma)
VALUES (1, 'QUARTEIO', 1, 3), (2, 'GANCHEIRA', 1, NULL);
INSERT INTO kovar_mat.tipo_movimentacao (codigo_tipo_movimentacao, descricao, especie_relacionada)
VALUES (51, 'ENTRADA QUARTEIO', 'QRT'), (52, 'SAIDA QUARTEIO', NULL);
INSERT INTO kovar_pcp.parametros (id_parametros, codigo_empresa, layout_quarteio, layout_gancheira,
                                  tipo_mov_quarteio_entrada, tipo_mov_quarteio_saida, limite_peso_minimo_quarteio,
                                  tara_carretilha, tara_gancheira, utiliza_bloq_mot_desclas_quart)
VALUES (1, 1, 1, 2, 51, 52, 50, 0.7, 2.5, 0);
INSERT INTO kovar_pcp.parametro_numero_etiqueta (codigo_empresa, imprime_empresa) VALUES (1, 0);
)SQL");

inline const QString kSqlOrdens = QStringLiteral(R"SQL(
INSERT INTO kovar_pcp.familia (id_familia, descricao, referencia_rastreabilidade) VALUES (1, 'TRASEIROS', '1');
INSERT INTO kovar_mat.material (codigo_material, descricao) VALUES (500, 'TRASEIRO');
INSERT INTO kovar_pcp.familia_materia_prima (id_familia, codigo_material) VALUES (1, 500);
INSERT INTO kovar_pcp.tabela_pcp (id_tabela_pcp, descricao, codigo_empresa, id_linha_producao, situacao, origem,
                                  prioridade, id_familia, operacao)
VALUES (100, 'TENDAL', 1, 10, 'A', 'T', 1, 1, 'PR'), (210, 'DESOSSA', 1, 21, 'A', 'P', 1, 1, 'PR');
INSERT INTO kovar_ven.embalagem (id_embalagem, descricao, peso) VALUES (1, 'CAIXA', 0.8);
)SQL");

// A stock label for every piece: layout 1 prints its box's number and net
// weight, on a 203 dpi printer.
inline const QString kSqlEtiquetaEstoque = QStringLiteral(R"SQL(
UPDATE kovar_ven.layout_exp
   SET novo_layout = 1,
       sql = 'SELECT numero_caixa CAIXA, to_char(peso, ''FM990.000'') PESO FROM kovar_pcp.lote_entrada '
             'WHERE id_lote_entrada = :ID_LOTE_ENTRADA',
       layout_etiqueta = '^XA^FD<<CAIXA>>^FS^FD<<PESO>>^FS^XZ'
 WHERE id_layout_exp = 1;
UPDATE kovar_pcp.parametros SET imprime_etiq_estoque_quartos = 1;
UPDATE kovar_pcp.parametro_balanca SET resolucao_impressora_zebra = '1';
)SQL");

// The rack label: layout 2 prints the rack's id and its opening user, on a
// 203 dpi printer.
inline const QString kSqlEtiquetaPallet = QStringLiteral(R"SQL(
UPDATE kovar_ven.layout_exp
   SET novo_layout = 1, sql = 'SELECT id_pallet PALLET, usuario_abertura USUARIO FROM kovar_pcp.pallet '
                              'WHERE id_pallet = :ID_PALLET',
       layout_etiqueta = '^XA^FDP<<PALLET>> <<USUARIO>>^FS^XZ'
 WHERE id_layout_exp = 2;
UPDATE kovar_pcp.parametro_balanca SET resolucao_impressora_zebra = '1';
)SQL");

// The confirmation's rows: carcass 124, side 1: its hindquarter and its P.A.
// piece (the hook racks take P.A. pieces only); the P.A. piece of carcass
// 125, whose hindquarter was weighed; the hindquarter of 126, a third
// party's; the Tendal order 100 and the boning order 210 running.
inline const QString kSqlConfirmacao = QStringLiteral(R"SQL(
UPDATE kovar_pcp.parametros SET limite_peso_minimo_quarteio = 10;
INSERT INTO kovar_mat.almoxarifado (codigo_almoxarifado, descricao, codigo_empresa, id_entidade_relacionada)
VALUES (2, 'ALMOX TERCEIRO', 1, 77);
INSERT INTO kovar_mat.material (codigo_material, descricao) VALUES (20, 'TRASEIRO');
INSERT INTO kovar_pcp.familia (id_familia, descricao, codigo_familia, referencia_rastreabilidade)
VALUES (1, 'QUARTOS', 'QB', '1'), (2, 'PA', 'PA', '2');
INSERT INTO kovar_pcp.familia_materia_prima (id_familia, codigo_material) VALUES (1, 20), (2, 20);
INSERT INTO kovar_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_material, tipo_peca, sexo,
                               peso_liquido, quarto_traseiro, id_grupo)
VALUES (3, 301, 'TRASEIRO BOI', 20, '1', 'M', 100, 1, 1),
       (5, 303, 'PA BOI', 20, '2', 'M', 20, 0, 1),
       (6, 601, 'FILE', 20, '1', 'M', 2, 0, 1);
INSERT INTO kovar_pcp.tabela_pcp (id_tabela_pcp, descricao, codigo_empresa, id_linha_producao, situacao, origem,
                                  prioridade, id_familia)
VALUES (100, 'TENDAL', 1, 10, 'A', 'T', 1, 1), (210, 'DESOSSA', 1, 21, 'A', 'P', 1, 1);
INSERT INTO kovar_pcp.historico_horas_tabela_pcp (id_historico_horas_tabela_pcp, id_tabela_pcp, situacao,
                                                  data_inicio, data_fim)
VALUES (1, 100, 'A', now(), NULL), (2, 210, 'A', now(), NULL);
INSERT INTO kovar_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, quantidade_produzir)
VALUES (1, 100, 3, 1000), (2, 100, 5, 1000), (11, 210, 6, 1000);
INSERT INTO kovar_pcp.ordem_producao (id_ordem_producao, id_tabela_pcp, sequencial_produto) VALUES (1, 100, 3);
INSERT INTO kovar_pec.especie_gado (id_especie_gado, descricao, sequencial_produto, sexo) VALUES (7, 'BOI', 3, 'M');
INSERT INTO kovar_pcp.parametro_quarteio_especie (sequencial_produto, id_especie_gado) VALUES (3, 7), (5, 7);
INSERT INTO kovar_pec.linha_abate (id_linha_abate, descricao) VALUES (1, 'TRILHO 1');
INSERT INTO kovar_pec.carcaca_pesagem (id_carcaca_pesagem, peso1, peso2) VALUES (900, 130.5, 128.25);
-- 126 was slaughtered for the owner 77, whose warehouse is 2.
INSERT INTO kovar_pec.ordem_compra_gado (id_ordem_compra_gado, tipo_abate, id_entidade_proprietario)
VALUES (40, 'P', NULL), (41, 'T', 77);
INSERT INTO kovar_pec.lote_abate (id_lote_abate, id_ordem_compra_gado) VALUES (40, 40), (41, 41);
INSERT INTO kovar_pec.registro_abate (id_registro_abate, data_abate, id_especie, id_lote_abate, sequencia_abate,
                                      id_carcaca_pesagem, id_linha_abate, codigo_empresa, sexo)
VALUES (124, date_trunc('day', LOCALTIMESTAMP(0)), 7, 40, 15, 900, 1, 1, 'M'),
       (125, date_trunc('day', LOCALTIMESTAMP(0)), 7, 40, 16, 900, 1, 1, 'M'),
       (126, date_trunc('day', LOCALTIMESTAMP(0)), 7, 41, 17, 900, 1, 1, 'M');
-- The hindquarter of carcass 125's side 1 was weighed already.
INSERT INTO kovar_pcp.quarteio (id_quarteio, id_registro_abate, tipo_peca, banda, sequencial_produto)
VALUES (1, 125, 1, 1, 3);
)SQL");

}  // namespace pesagemteste
