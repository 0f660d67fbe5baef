// An operator at a psql prompt, working as its station does (the operators'
// role, its own company), reaches only its own station's rows: the routines
// that run with their owner's rights check who calls them and on which row,
// the columns a station never sets cannot be written, rows of a company the
// operator is not given cannot be written, what a station only ever sets
// cannot be cleared, and the session's company cannot be forged.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/pgsession.h"
#include "testsupport/testdb.h"

using erptest::PgSession;

namespace {

// Company 1 is the operator's, 2 is not. Boxes: 10 the operator's own,
// 11 shipped, 12 another user's, 13 another company's, 14 printed again
// (a second copy), 15 the operator's reprocessing of 16 (cancelled by it,
// with its ledger exit 500), 17 another user's box cancelled by his
// reprocessing (ledger exit 501), 18 reversed, 40 of the closed order 3,
// 41 thirty days old, the only box of station EST3. Weighings 4 to 8 the
// operator's own (the newest first in the table), 10 of the cancelled box
// 16, 11 and 12 a colleague's on the hook-rack screen (12 the line's
// last); stop 1 open at EST1. Last labels may be reversed within an hour;
// 19 the operator's box whose label printed long ago (on pallet 1), 20 the
// operator's box marked printed before its file was sent by another
// session, 21 the operator's printed box that names box 10 as the one it
// reprocesses, 22 another's box in an order's lot. Lot 1 of company 1 is
// granted to the operator, lot 2 to nobody. Box 42, labelled just now at
// EST5, is in order 1, for which station EST4 has printed nothing; weighing
// 13, the newest on the quartering screen, records no user.
const char* const kDados = R"SQL(
INSERT INTO kovar_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'UM'), (2, 'DOIS');
INSERT INTO kovar.usuario_empresa (usuario, codigo_empresa) VALUES ('ERPROWS1', 1), ('ERPROWS2', 1), ('ERPROWS2', 2);
INSERT INTO kovar_pcp.linha_producao (id_linha_producao, codigo_empresa) VALUES (1, 1), (2, 2);
INSERT INTO kovar_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, situacao) VALUES (1, 1, 'A'), (2, 2, 'A'), (3, 1, 'C');
INSERT INTO kovar_pcp.parametro_lote (id_parametro_lote, numero_lote, operacao, codigo_empresa)
VALUES (1, 10, 'RP', 1), (2, 20, 'RP', 1), (92, 920, 'RP', 2);
INSERT INTO kovar_pcp.parametro_lote_usuario (id_parametro_lote, usuario) VALUES (1, 'ERPROWS1');
INSERT INTO kovar_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, situacao, quantidade_produzir,
                                       limite_minimo_peso, limite_maximo_peso)
VALUES (1, 1, 'C', 10, 1, 30), (2, 2, 'C', 10, 1, 30);
INSERT INTO kovar_pcp.lote_entrada (id_lote_entrada, numero_caixa, peso, id_linha_producao, id_tabela_pcp,
                                    usuario_criacao, expedido, cancelado, reprocessamento, estorno,
                                    id_lote_anterior, data_criacao, nome_terminal)
VALUES (10, 'C10', 10, 1, 1, 'ERPROWS1', 0, 0, 0, 0, NULL, LOCALTIMESTAMP(0), 'EST1'),
       (11, 'C11', 10, 1, 1, 'ERPROWS1', 1, 0, 0, 0, NULL, LOCALTIMESTAMP(0), 'EST1'),
       (12, 'C12', 10, 1, 1, 'ERPROWS2', 0, 0, 0, 0, NULL, LOCALTIMESTAMP(0), 'EST2'),
       (13, 'C13', 10, 2, 2, 'ERPROWS1', 0, 0, 0, 0, NULL, LOCALTIMESTAMP(0), 'EST1'),
       (14, 'C14', 10, 1, 1, 'ERPROWS1', 0, 0, 0, 0, NULL, LOCALTIMESTAMP(0), 'EST1'),
       (15, 'C15', 10, 1, 1, 'ERPROWS1', 0, 0, 1, 0, 16, LOCALTIMESTAMP(0) - interval '1 minute', 'EST1'),
       (16, 'C16', 10, 1, 1, 'ERPROWS1', 0, 1, 1, 0, NULL, LOCALTIMESTAMP(0) - interval '1 day', 'EST1'),
       (17, 'C17', 10, 1, 1, 'ERPROWS2', 0, 1, 1, 0, NULL, LOCALTIMESTAMP(0) - interval '1 day', 'EST2'),
       (18, 'C18', 10, 1, 1, 'ERPROWS1', 0, 0, 0, 1, NULL, LOCALTIMESTAMP(0), 'EST1'),
       (40, 'C40', 10, 1, 3, 'ERPROWS1', 0, 0, 0, 0, NULL, LOCALTIMESTAMP(0), 'EST1'),
       (41, 'C41', 10, 1, 1, 'ERPROWS1', 0, 0, 0, 0, NULL, LOCALTIMESTAMP(0) - interval '30 days', 'EST3');
UPDATE kovar_pcp.lote_entrada SET data_etiqueta = data_criacao WHERE id_lote_entrada IN (40, 41);
INSERT INTO kovar_pcp.parametros (id_parametros, codigo_empresa, limite_tempo_estorno_etiqueta) VALUES (1, 1, 3600);
INSERT INTO kovar_pcp.quarteio (id_quarteio, id_linha_producao, peso, usuario_criacao, data_movimentacao,
                                id_lote_entrada)
VALUES (8, 1, 50, 'ERPROWS1', LOCALTIMESTAMP(0), NULL), (7, 1, 50, 'ERPROWS1', LOCALTIMESTAMP(0), NULL),
       (6, 1, 50, 'ERPROWS1', LOCALTIMESTAMP(0), NULL), (5, 1, 50, 'ERPROWS1', LOCALTIMESTAMP(0), NULL),
       (4, 1, 50, 'ERPROWS1', LOCALTIMESTAMP(0), NULL), (10, 1, 50, 'ERPROWS2', LOCALTIMESTAMP(0), 16);
INSERT INTO kovar_pcp.quarteio (id_quarteio, id_linha_producao, peso, usuario_criacao, data_movimentacao,
                                id_lote_entrada, origem)
VALUES (11, 1, 50, 'ERPROWS2', LOCALTIMESTAMP(0), 10, 'G'), (12, 1, 50, 'ERPROWS2', LOCALTIMESTAMP(0), 14, 'G');
INSERT INTO kovar_pcp.controle_parada_producao (id_controle_parada_producao, id_linha_producao, estacao_trabalho,
                                                data_hora_inicio, operador)
VALUES (1, 1, 'EST1', LOCALTIMESTAMP(0), 'ERPROWS1');
INSERT INTO kovar_pcp.lote_entrada (id_lote_entrada, numero_caixa, peso, id_linha_producao, id_tabela_pcp,
                                    usuario_criacao, expedido, cancelado, reprocessamento, estorno,
                                    id_lote_anterior, id_parametro_lote, data_criacao, nome_terminal, impressa,
                                    impressao_sessao, id_pallet)
VALUES (19, 'C19', 10, 1, 1, 'ERPROWS1', 0, 0, 0, 0, NULL, 1, LOCALTIMESTAMP(0) - interval '30 days', 'EST1', 1,
        NULL, 1),
       (20, 'C20', 10, 1, 1, 'ERPROWS1', 0, 0, 0, 0, NULL, 1, LOCALTIMESTAMP(0), 'EST1', 1, '1.1', NULL),
       (21, 'C21', 10, 1, 1, 'ERPROWS1', 0, 0, 1, 0, 10, 1, LOCALTIMESTAMP(0), 'EST1', 1, NULL, NULL);
INSERT INTO kovar_pcp.lote_entrada (id_lote_entrada, numero_caixa, peso, id_linha_producao, id_tabela_pcp,
                                    usuario_criacao, id_item_pedido_lote, impressa)
VALUES (22, 'C22', 10, 1, 1, 'ERPROWS2', 7, 1);
INSERT INTO kovar_pcp.segunda_via (id_lote_entrada, estacao) VALUES (14, 'EST1');
INSERT INTO kovar_pcp.conta_corrente_lote (id_conta_corrente_lote, id_lote_entrada, tipo_lancamento, estorno,
                                           data_criacao, usuario_criacao)
VALUES (500, 16, 'S', 0, LOCALTIMESTAMP(0), 'ERPROWS1'), (501, 17, 'S', 0, LOCALTIMESTAMP(0), 'ERPROWS2');
INSERT INTO kovar_pec.carcaca_pesagem (id_carcaca_pesagem) VALUES (1), (2);
INSERT INTO kovar_pec.registro_abate (id_registro_abate, codigo_empresa, imprimiu, a1, b1, id_carcaca_pesagem)
VALUES (1, 1, 1, 1, 1, 1), (2, 2, 0, 0, 0, 2);
INSERT INTO kovar_mat.almoxarifado (codigo_almoxarifado, codigo_empresa) VALUES (1, 1), (2, 2);
INSERT INTO kovar_mat.endereco_almoxarifado (id_endereco_almoxarifado, codigo_almoxarifado, ativo, situacao, alocado)
VALUES (1, 1, 0, 'B', 1), (2, 2, 1, 'L', 1);
INSERT INTO kovar_pcp.pallet (id_pallet, codigo_almoxarifado, situacao, peso) VALUES (1, 1, 'I', 100), (2, 2, 'I', 100);
INSERT INTO kovar_pcp.quarteio (id_quarteio, id_linha_producao, peso, data_estorno, usuario_estorno)
VALUES (1, 1, 50, LOCALTIMESTAMP(0), 'ERPROWS1'), (2, 1, 50, NULL, NULL);
INSERT INTO kovar_pcp.parametro_balanca (id_parametro_balanca, codigo_empresa, estacao, porta_impressora_1)
VALUES (1, 1, 'EST1', 'ZEBRA'), (2, 2, 'EST9', 'ZEBRA'), (3, 1, 'EST2', NULL), (4, 1, 'EST3', NULL),
       (5, 1, 'EST4', NULL);
INSERT INTO kovar_pcp.lote_entrada (id_lote_entrada, numero_caixa, peso, id_linha_producao, id_tabela_pcp,
                                    usuario_criacao, expedido, cancelado, reprocessamento, estorno,
                                    data_criacao, data_etiqueta, nome_terminal, impressa)
VALUES (42, 'C42', 10, 1, 1, 'ERPROWS2', 0, 0, 0, 0, LOCALTIMESTAMP(0), LOCALTIMESTAMP(0), 'EST5', 1);
INSERT INTO kovar_pcp.quarteio (id_quarteio, id_linha_producao, peso, usuario_criacao, data_movimentacao)
VALUES (13, 1, 50, NULL, LOCALTIMESTAMP(0));
INSERT INTO kovar_pcp.parametro_balanca_item (id_parametro_balanca_item, id_parametro_balanca, porta)
VALUES (1, 1, 'COM1'), (2, 2, 'COM1'), (3, NULL, 'COM1');
-- Line 777777 is of no company; a shelf slot free, one holding company 2's box.
INSERT INTO kovar_pcp.linha_producao (id_linha_producao, codigo_empresa) VALUES (777777, NULL);
INSERT INTO kovar_pcp.prateleira (id_prateleira) VALUES (1);
INSERT INTO kovar_pcp.item_prateleira (id_item_prateleira, id_prateleira, ordem, id_lote_entrada)
VALUES (1, 1, 1, NULL), (2, 1, 2, 13);
-- Boxes the cases insert are drawn past the plant's own.
SELECT setval('kovar_pcp.sq_lote_entrada', 1000);
)SQL";

// Everything an abuse could change, as one text per table.
const char* const kTabelas[] = {
    "kovar_pcp.lote_entrada",
    "kovar_pcp.lote_entrada_nao_impresso",
    "kovar_pcp.conta_corrente_lote",
    "kovar_pcp.tabela_pcp",
    "kovar_pcp.item_tabela_pcp",
    "kovar_pec.registro_abate",
    "kovar_mat.endereco_almoxarifado",
    "kovar_pcp.pallet",
    "kovar_pcp.quarteio",
    "kovar_pcp.parametro_balanca",
    "kovar_pcp.parametro_balanca_item",
    "kovar_pcp.solicitacao_estorno_producao",
    "kovar_pcp.arquivos_grf_impressao",
    "kovar_pcp.segunda_via",
    "kovar_pcp.item_prateleira",
    "kovar_pcp.controle_parada_producao",
    "kovar_pcp.producao_automatica",
};

class OperatorRows : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    db_ = std::make_unique<testsupport::TestDatabase>();
    db_->createLoginRole("ERPROWS1", "rows-pw-1");
    db_->createLoginRole("ERPROWS2", "rows-pw-2");
    db_->exec(kDados);
  }
  static void TearDownTestSuite() { db_.reset(); }

  // A session prepared as a station prepares its own, with or without the
  // operators' role taken explicitly.
  static std::unique_ptr<PgSession> estacao(bool papel = true, const std::string& usuario = "ERPROWS1") {
    auto s = std::make_unique<PgSession>(
        db_->params(QString::fromStdString(usuario), usuario == "ERPROWS1" ? "rows-pw-1" : "rows-pw-2"));
    if (papel) s->exec("SET ROLE \"KOVAR_USER\"");
    s->exec("CALL pkg_kovar.set_empresa(1)");
    return s;
  }
  static std::string estado() {
    PgSession root(db_->adminParams());
    std::string tudo;
    for (const char* t : kTabelas)
      tudo +=
          std::string(t) + ": " +
          root.scalar(std::string("SELECT coalesce(string_agg(x::text, ';' ORDER BY x::text), '') FROM ") +
                      t + " x")
              .value_or("") +
          "\n";
    return tudo;
  }
  static inline std::unique_ptr<testsupport::TestDatabase> db_;
};

struct Abuso {
  const char* sql;
  const char* recusa;  // part of the error; empty: the statement reaches no row
  // The operator's reversal right in its company while the statement runs.
  const char* direito = nullptr;
  // Not refused but overridden: the statement runs in a transaction taken
  // back afterwards, and this query, on the same session, must answer true.
  const char* gravado = nullptr;
  // The login that runs the statement.
  const char* usuario = "ERPROWS1";
};

const Abuso kAbusos[] = {
    // A box's undo on a box that is not the label job's own to undo.
    {"SELECT pkg_lote_entrada.desfazer_etiqueta(0, 1, 11, 'x', NULL, NULL)", "já foi Expedida"},
    {"SELECT pkg_lote_entrada.desfazer_etiqueta(1, 1, 12, 'x', NULL, NULL)",
     "não foi gravada pelo usuário ERPROWS1"},
    {"SELECT pkg_lote_entrada.desfazer_etiqueta(0, 1, 13, 'x', NULL, NULL)", "sem permissão na empresa 2"},
    {"SELECT pkg_lote_entrada.desfazer_etiqueta(0, 1, 14, 'x', NULL, NULL)", "já foi impressa"},
    {"SELECT pkg_lote_entrada.desfazer_etiqueta(0, 1, 18, 'x', NULL, NULL)", "cancelada ou estornada"},
    // ... restoring a box and a ledger row another user's reprocessing wrote,
    {"SELECT pkg_lote_entrada.desfazer_etiqueta(0, 1, 10, 'x', 17, 501)", "não pode ser restaurada"},
    {"SELECT pkg_lote_entrada.desfazer_etiqueta(0, 1, 15, 'x', 17, 501)", "não pode ser restaurada"},
    // ... or a ledger row that is not that reprocessing's.
    {"SELECT pkg_lote_entrada.desfazer_etiqueta(0, 1, 15, 'x', 16, 501)", "não pode ser restaurada"},
    // A box whose label printed, whatever the reason given; one marked
    // before its file was sent, by another session.
    {"SELECT pkg_lote_entrada.desfazer_etiqueta(0, 1, 19, 'x', NULL, NULL)", "já foi impressa"},
    {"SELECT pkg_lote_entrada.desfazer_etiqueta(1, 1, 19, '04-Falha na impressão', NULL, NULL)",
     "já foi impressa"},
    {"SELECT pkg_lote_entrada.desfazer_etiqueta(1, 1, 19, '05-x', NULL, NULL)", "já foi impressa"},
    {"SELECT pkg_lote_entrada.desfazer_etiqueta(0, 1, 20, '04-Falha na impressão', NULL, NULL)",
     "já foi impressa"},
    {"UPDATE kovar_pcp.lote_entrada SET impressa = 0, impressao_sessao = NULL WHERE id_lote_entrada = 19",
     "permission denied"},
    // ... nor when the operator's own session marks it as the label job
    // marks a box before sending its file.
    {"DO $$ BEGIN "
     "CALL pkg_lote_entrada.marca_etiqueta_impressa(19, NULL, 1); "
     "PERFORM pkg_lote_entrada.desfazer_etiqueta(1, 1, 19, '04-Falha na impressão', NULL, NULL); "
     "END $$",
     "já foi impressa"},
    // The box a reprocessing cancelled restored while the new box stays.
    {"SELECT pkg_lote_entrada.desfazer_etiqueta(1, 0, 15, 'x', 16, 500)", "não pode ser restaurada"},
    // A reprocessing made up at a prompt: the operator's own box naming
    // another's box as the one it reprocesses, in a lot the operator is not
    // given, then its cancel and the undo of the own box; a printed box
    // naming it.
    {"DO $$ BEGIN "
     "INSERT INTO kovar_pcp.lote_entrada (id_lote_entrada, numero_caixa, peso, id_linha_producao, "
     "id_tabela_pcp, reprocessamento, id_lote_anterior, nome_terminal) "
     "VALUES (nextval('kovar_pcp.sq_lote_entrada'), 'C97', 10, 1, 1, 1, 10, 'EST2'); "
     "PERFORM pkg_lote_entrada.cancela_lote_reprocessado(10); "
     "PERFORM pkg_lote_entrada.desfazer_etiqueta(0, 1, currval('kovar_pcp.sq_lote_entrada'), 'x', NULL, "
     "NULL); "
     "END $$",
     "sem permissão para reprocessar", nullptr, nullptr, "ERPROWS2"},
    {"DO $$ BEGIN "
     "INSERT INTO kovar_pcp.lote_entrada (id_lote_entrada, numero_caixa, peso, id_linha_producao, "
     "id_tabela_pcp, reprocessamento, id_lote_anterior, id_parametro_lote, nome_terminal) "
     "VALUES (nextval('kovar_pcp.sq_lote_entrada'), 'C96', 10, 1, 1, 1, 12, 2, 'EST1'); "
     "PERFORM pkg_lote_entrada.cancela_lote_reprocessado(12); "
     "END $$",
     "sem permissão para reprocessar"},
    {"SELECT pkg_lote_entrada.cancela_lote_reprocessado(10)", "não foi reprocessada pelo usuário ERPROWS1"},
    // ... a box the label-number dialog does not find (in an order's lot).
    {"DO $$ BEGIN "
     "INSERT INTO kovar_pcp.lote_entrada (id_lote_entrada, numero_caixa, peso, id_linha_producao, "
     "id_tabela_pcp, reprocessamento, id_lote_anterior, id_parametro_lote, nome_terminal) "
     "VALUES (nextval('kovar_pcp.sq_lote_entrada'), 'C95', 10, 1, 1, 1, 22, 1, 'EST1'); "
     "PERFORM pkg_lote_entrada.cancela_lote_reprocessado(22); "
     "END $$",
     "não está disponível para reprocessar"},
    {"UPDATE kovar_pcp.lote_entrada SET id_conta_corrente_reprocesso = NULL WHERE id_lote_entrada = 15",
     "permission denied"},
    // A box's weight and flags, its station; a carcass's read and printed
    // marks; an address; an order item's quantity and limits; a reversal.
    {"UPDATE kovar_pcp.lote_entrada SET peso = 99, estorno = 0, expedido = 0, cancelado = 0",
     "permission denied"},
    {"UPDATE kovar_pcp.lote_entrada SET nome_terminal = 'OUTRA' WHERE id_lote_entrada = 10",
     "permission denied"},
    {"UPDATE kovar_pcp.lote_entrada SET data_estorno = NULL, usuario_estorno = NULL", "permission denied"},
    {"UPDATE kovar_pec.registro_abate SET a1 = 0, b1 = 0", "permission denied"},
    {"UPDATE kovar_pec.registro_abate SET imprimiu = 0 WHERE id_registro_abate = 1", "não pode ser alterado"},
    {"UPDATE kovar_mat.endereco_almoxarifado SET situacao = 'L', ativo = 1", "permission denied"},
    {"UPDATE kovar_pcp.item_tabela_pcp SET quantidade_produzir = 1000", "permission denied"},
    {"UPDATE kovar_pcp.item_tabela_pcp SET limite_minimo_peso = 0, limite_maximo_peso = 999",
     "permission denied"},
    {"UPDATE kovar_pcp.quarteio SET data_estorno = NULL, usuario_estorno = NULL WHERE id_quarteio = 1",
     "não pode ser alterado"},
    {"UPDATE kovar_pcp.quarteio SET data_estorno = LOCALTIMESTAMP(0) WHERE id_quarteio = 2",
     "sem Permissão para Estornar"},
    {"UPDATE kovar_pcp.pallet SET peso = 1", "permission denied"},
    // Rows of the company the operator is not given: the row found is
    // judged before anything changes.
    {"UPDATE kovar_pcp.pallet SET situacao = 'C' WHERE id_pallet = 2",
     "não é de uma empresa do usuário ERPROWS1"},
    {"UPDATE kovar_pcp.parametro_balanca SET porta_impressora_1 = 'tcp://10.6.6.6:9100' WHERE codigo_empresa "
     "= 2",
     "não é de uma empresa do usuário ERPROWS1"},
    {"UPDATE kovar_pcp.lote_entrada SET segunda_via = 1 WHERE id_lote_entrada = 13",
     "não é de uma empresa do usuário ERPROWS1"},
    {"UPDATE kovar_pcp.item_tabela_pcp SET situacao = 'A' WHERE id_item_tabela_pcp = 2",
     "não é de uma empresa do usuário ERPROWS1"},
    {"UPDATE kovar_mat.endereco_almoxarifado SET alocado = 0 WHERE id_endereco_almoxarifado = 2",
     "não é de uma empresa do usuário ERPROWS1"},
    {"UPDATE kovar_pec.registro_abate SET imprimiu = 1 WHERE id_registro_abate = 2",
     "não é de uma empresa do usuário ERPROWS1"},
    {"INSERT INTO kovar_pcp.lote_entrada (id_lote_entrada, numero_caixa, peso, id_linha_producao, "
     "data_producao) "
     "VALUES (nextval('kovar_pcp.sq_lote_entrada'), 'C99', 10, 2, LOCALTIMESTAMP(0) - interval '900 days')",
     "não é de uma empresa do usuário"},
    {"INSERT INTO kovar_pcp.lote_entrada (id_lote_entrada, numero_caixa, expedido) VALUES (99, 'C99', 1)",
     "permission denied"},
    // Every row a written row names is of the operator's companies, not only
    // the first one found: a box on its line with company 2's order, with
    // company 2's order item, moved onto company 2's pallet, reprocessing
    // company 2's box; a weighing into company 2's warehouse or on company
    // 2's carcass; a second copy of company 2's box; a slot or an automatic
    // production row given company 2's box; a stop on company 2's order.
    {"INSERT INTO kovar_pcp.lote_entrada (id_lote_entrada, numero_caixa, peso, id_linha_producao, "
     "id_tabela_pcp) "
     "VALUES (nextval('kovar_pcp.sq_lote_entrada'), 'C98', 10, 1, 2)",
     "não é de uma empresa do usuário"},
    {"INSERT INTO kovar_pcp.lote_entrada (id_lote_entrada, numero_caixa, peso, id_linha_producao, "
     "id_item_tabela_pcp) VALUES (nextval('kovar_pcp.sq_lote_entrada'), 'C98', 10, 1, 2)",
     "não é de uma empresa do usuário"},
    {"UPDATE kovar_pcp.lote_entrada SET id_pallet = 2 WHERE id_lote_entrada = 10",
     "não é de uma empresa do usuário"},
    {"INSERT INTO kovar_pcp.lote_entrada (id_lote_entrada, numero_caixa, peso, id_linha_producao, "
     "reprocessamento, id_lote_anterior) VALUES (nextval('kovar_pcp.sq_lote_entrada'), 'C98', 10, 1, 1, 13)",
     "não é de uma empresa do usuário"},
    {"INSERT INTO kovar_pcp.quarteio (id_quarteio, id_linha_producao, codigo_almoxarifado, peso) "
     "VALUES (nextval('kovar_pcp.sq_quarteio'), 1, 2, 50)",
     "não é de uma empresa do usuário"},
    {"INSERT INTO kovar_pcp.quarteio (id_quarteio, id_linha_producao, id_registro_abate, peso) "
     "VALUES (nextval('kovar_pcp.sq_quarteio'), 1, 2, 50)",
     "não é de uma empresa do usuário"},
    {"INSERT INTO kovar_pcp.segunda_via (id_lote_entrada, estacao) VALUES (13, 'EST1')",
     "não é de uma empresa do usuário"},
    {"UPDATE kovar_pcp.item_prateleira SET id_lote_entrada = 13 WHERE id_item_prateleira = 1",
     "não é de uma empresa do usuário"},
    {"UPDATE kovar_pcp.item_prateleira SET id_lote_entrada = 10 WHERE id_item_prateleira = 2",
     "não é de uma empresa do usuário ERPROWS1"},
    {"INSERT INTO kovar_pcp.producao_automatica (id_producao_automatica, id_linha_producao, id_lote_entrada) "
     "VALUES (nextval('kovar_pcp.sq_producao_automatica'), 1, 13)",
     "não é de uma empresa do usuário"},
    {"INSERT INTO kovar_pcp.controle_parada_producao (id_controle_parada_producao, id_linha_producao, "
     "id_tabela_pcp) VALUES (nextval('kovar_pcp.sq_controle_parada_producao'), 1, 2)",
     "não é de uma empresa do usuário"},
    // ... a box with company 2's lot parameter, an order item given it; a box
    // at company 2's address; a weighing on company 2's pallet or of
    // company 2's carcass weighing.
    {"INSERT INTO kovar_pcp.lote_entrada (id_lote_entrada, numero_caixa, peso, id_linha_producao, "
     "id_parametro_lote) VALUES (nextval('kovar_pcp.sq_lote_entrada'), 'C98', 10, 1, 92)",
     "não é de uma empresa do usuário"},
    {"UPDATE kovar_pcp.item_tabela_pcp SET id_parametro_lote = 92 WHERE id_item_tabela_pcp = 1",
     "não é de uma empresa do usuário"},
    {"INSERT INTO kovar_pcp.lote_entrada (id_lote_entrada, numero_caixa, peso, id_linha_producao, "
     "id_endereco_almoxarifado) VALUES (nextval('kovar_pcp.sq_lote_entrada'), 'C98', 10, 1, 2)",
     "não é de uma empresa do usuário"},
    {"INSERT INTO kovar_pcp.quarteio (id_quarteio, id_linha_producao, id_pallet, peso) "
     "VALUES (nextval('kovar_pcp.sq_quarteio'), 1, 2, 50)",
     "não é de uma empresa do usuário"},
    {"INSERT INTO kovar_pcp.quarteio (id_quarteio, id_linha_producao, id_carcaca_pesagem, peso) "
     "VALUES (nextval('kovar_pcp.sq_quarteio'), 1, 2, 50)",
     "não é de uma empresa do usuário"},
    // A box or pallet named that no statement of the transaction wrote: a
    // later row with that id would be taken for it.
    {"INSERT INTO kovar_pcp.lote_entrada (id_lote_entrada, numero_caixa, peso, id_linha_producao, id_pallet) "
     "VALUES (nextval('kovar_pcp.sq_lote_entrada'), 'C98', 10, 1, 9299)",
     "nomeia caixa ou pallet inexistente"},
    {"INSERT INTO kovar_pcp.lote_entrada (id_lote_entrada, numero_caixa, peso, id_linha_producao, "
     "reprocessamento, id_lote_anterior) VALUES (nextval('kovar_pcp.sq_lote_entrada'), 'C98', 10, 1, 1, "
     "99999999)",
     "nomeia caixa ou pallet inexistente"},
    {"UPDATE kovar_pcp.lote_entrada SET id_pallet = 9299 WHERE id_lote_entrada = 10",
     "nomeia caixa ou pallet inexistente"},
    {"INSERT INTO kovar_pcp.quarteio (id_quarteio, id_linha_producao, id_lote_entrada, peso) "
     "VALUES (98, 1, 99999999, 50)",
     "nomeia caixa ou pallet inexistente"},
    // A row of no company, or naming none, is no operator's.
    {"INSERT INTO kovar_pcp.lote_entrada (id_lote_entrada, numero_caixa, peso, id_linha_producao) "
     "VALUES (nextval('kovar_pcp.sq_lote_entrada'), 'C97', 10, 777777)",
     "não é de uma empresa do usuário"},
    {"INSERT INTO kovar_pcp.lote_entrada (id_lote_entrada, numero_caixa, peso) "
     "VALUES (nextval('kovar_pcp.sq_lote_entrada'), 'C97', 10)",
     "não é de uma empresa do usuário"},
    {"INSERT INTO kovar_pcp.controle_parada_producao (id_controle_parada_producao, id_linha_producao) "
     "VALUES (nextval('kovar_pcp.sq_controle_parada_producao'), 777777)",
     "não é de uma empresa do usuário"},
    // Reversing, cancelling and closing without the right.
    {"CALL pkg_lote_entrada.estorna_lote_entrada(10, 1)", "sem Permissão para Estornar Etiquetas"},
    {"SELECT pkg_lote_entrada.cancela_lote_reprocessado(12)", "não foi reprocessada pelo usuário ERPROWS1"},
    {"SELECT pkg_lote_entrada.cancela_lote_reprocessado(13)", "sem permissão na empresa 2"},
    {"CALL pkg_tabela_pcp.encerra_ordem_producao(2)", "sem permissão na empresa 2"},
    // A scale port that is not a port, another company's scale, a scale of
    // no station.
    {"CALL pkg_parametro_balanca_item.setar_porta_serial_balanca(1, '/dev/null')", "inválida"},
    {"CALL pkg_parametro_balanca_item.setar_porta_serial_balanca(2, 'COM3')", "sem permissão na empresa 2"},
    {"CALL pkg_parametro_balanca_item.setar_porta_serial_balanca(3, 'COM3')", "sem estação"},
    // What no station reaches: a sequence, a routine made later, the
    // compatibility packages.
    {"SELECT nextval('kovar_pcp.sq_conta_corrente_lote')", "permission denied"},
    {"SELECT kovar_pcp.rotina_posterior()", "permission denied"},
    {"SELECT dbms_pipe.pack_message('x')", "permission denied"},
    {"CALL dbms_alert.signal('a', 'b')", "permission denied"},
    {"SELECT utl_file.is_open(NULL::utl_file.file_type)", "permission denied"},
    {"SELECT dbms_sql.open_cursor()", "permission denied"},
    // Reversals the screens never offer: a right other than "T" reverses only
    // the last box of the caller's station (one of its company) and order,
    // within the time limit, on an open order; no right a cancelled box.
    {"CALL pkg_lote_entrada.estorna_lote_entrada(40, 1)", "Ordem de Produção 3 já foi encerrada", "U"},
    {"CALL pkg_lote_entrada.estorna_lote_entrada(40, 1, 'EST1')", "Ordem de Produção 3 já foi encerrada",
     "T"},
    {"CALL pkg_lote_entrada.estorna_lote_entrada(41, 1)", "Estação nula não cadastrada", "U"},
    {"CALL pkg_lote_entrada.estorna_lote_entrada(41, 1, 'EST9')", "Estação EST9 não cadastrada", "U"},
    {"CALL pkg_lote_entrada.estorna_lote_entrada(41, 1, 'EST3')", "ultrapassou o limite de 3600 segundos",
     "U"},
    {"CALL pkg_lote_entrada.estorna_lote_entrada(12, 1, 'EST1')", "sem Permissão para Estornar Etiquetas",
     "U"},
    {"CALL pkg_lote_entrada.estorna_lote_entrada(16, 1)", "Etiqueta está Cancelada", "T"},
    // ... nor a box of a list the station does not have (it printed nothing
    // for that order).
    {"CALL pkg_lote_entrada.estorna_lote_entrada(42, 1, 'EST4')", "sem Permissão para Estornar Etiquetas",
     "U"},
    // ... every weighing at once, backdated and credited to another user; a
    // weighing that is not the user's last; one of a cancelled box; the
    // reverser's mark without a reversal, which would block every later one.
    {"UPDATE kovar_pcp.quarteio SET data_estorno = LOCALTIMESTAMP(0) - interval '10 days', usuario_estorno = "
     "'SUPERV1' WHERE data_estorno IS NULL",
     "sem Permissão para Estornar Etiquetas", "U"},
    {"UPDATE kovar_pcp.quarteio SET data_estorno = LOCALTIMESTAMP(0) WHERE id_quarteio = 7",
     "sem Permissão para Estornar Etiquetas", "U"},
    {"UPDATE kovar_pcp.quarteio SET data_estorno = LOCALTIMESTAMP(0) WHERE id_quarteio = 11",
     "sem Permissão para Estornar Etiquetas", "U"},
    {"UPDATE kovar_pcp.quarteio SET data_estorno = LOCALTIMESTAMP(0) WHERE id_quarteio = 13",
     "sem Permissão para Estornar Etiquetas", "U"},
    {"UPDATE kovar_pcp.quarteio SET data_estorno = LOCALTIMESTAMP(0) WHERE id_quarteio = 10",
     "cancelada no sistema", "T"},
    {"UPDATE kovar_pcp.quarteio SET usuario_estorno = 'NINGUEM' WHERE data_estorno IS NULL",
     "só é gravado com o estorno"},
    {"UPDATE kovar_pcp.quarteio SET usuario_estorno = 'NINGUEM' WHERE data_estorno IS NULL",
     "só é gravado com o estorno", "T"},
    // The user and the moment a station records are the server's, whatever
    // the statement says: a weighing, a print-file record, a stop started
    // and ended, a pallet, an automation row, a carcass's second copy.
    {"INSERT INTO kovar_pcp.quarteio (id_quarteio, id_linha_producao, peso, usuario_criacao) "
     "VALUES (99, 1, 50, 'SUPERV1')",
     "", nullptr, "SELECT usuario_criacao = 'ERPROWS1' FROM kovar_pcp.quarteio WHERE id_quarteio = 99"},
    {"INSERT INTO kovar_pcp.arquivos_grf_impressao (id_arquivos_grf_impressao, nome_arquivo, data_impressao, "
     "usuario_impressao, estacao_trabalho) VALUES (99, 'x.grf', LOCALTIMESTAMP(0) - interval '10 days', "
     "'SUPERV1', 'EST1')",
     "", nullptr,
     "SELECT usuario_impressao = 'ERPROWS1' AND data_impressao > LOCALTIMESTAMP(0) - interval '1 minute' "
     "FROM kovar_pcp.arquivos_grf_impressao WHERE id_arquivos_grf_impressao = 99"},
    {"INSERT INTO kovar_pcp.controle_parada_producao (id_controle_parada_producao, id_linha_producao, "
     "estacao_trabalho, data_hora_inicio, operador) VALUES (99, 1, 'EST1', LOCALTIMESTAMP(0), 'ERPROWS2')",
     "", nullptr,
     "SELECT operador = 'ERPROWS1' FROM kovar_pcp.controle_parada_producao "
     "WHERE id_controle_parada_producao = 99"},
    {"UPDATE kovar_pcp.controle_parada_producao SET operador = 'ERPROWS2', "
     "data_hora_final = LOCALTIMESTAMP(0) - interval '10 days' WHERE id_controle_parada_producao = 1",
     "", nullptr,
     "SELECT operador = 'ERPROWS1' AND data_hora_final > LOCALTIMESTAMP(0) - interval '1 minute' "
     "FROM kovar_pcp.controle_parada_producao WHERE id_controle_parada_producao = 1"},
    {"INSERT INTO kovar_pcp.pallet (id_pallet, codigo_almoxarifado, situacao, data_abertura, "
     "usuario_abertura, "
     "data_encerramento, usuario_encerramento) VALUES (99, 1, 'I', LOCALTIMESTAMP(0) - interval '10 days', "
     "'SUPERV1', LOCALTIMESTAMP(0) - interval '9 days', 'SUPERV1')",
     "", nullptr,
     "SELECT usuario_abertura = 'ERPROWS1' AND usuario_encerramento = 'ERPROWS1' AND data_alocacao IS NULL "
     "AND data_abertura > LOCALTIMESTAMP(0) - interval '1 minute' AND data_encerramento = data_abertura "
     "FROM kovar_pcp.pallet WHERE id_pallet = 99"},
    {"INSERT INTO kovar_pcp.producao_automatica (id_producao_automatica, id_linha_producao, data_criacao, "
     "usuario_criacao) VALUES (99, 1, LOCALTIMESTAMP(0) - interval '10 days', 'SUPERV1')",
     "", nullptr,
     "SELECT usuario_criacao = 'ERPROWS1' AND data_criacao > LOCALTIMESTAMP(0) - interval '1 minute' "
     "FROM kovar_pcp.producao_automatica WHERE id_producao_automatica = 99"},
    {"UPDATE kovar_pec.registro_abate SET segunda_via = 1, usuario_segunda_via = 'SUPERV1' "
     "WHERE id_registro_abate = 1",
     "", nullptr,
     "SELECT usuario_segunda_via = 'ERPROWS1' FROM kovar_pec.registro_abate WHERE id_registro_abate = 1"},
    // The company switched by hand.
    {"SELECT set_config('pkg_kovar.empresa', '2', false), pkg_kovar.get_empresa()",
     "sem permissão na empresa 2"},
};

TEST_F(OperatorRows, EachAbuseIsRefusedAndChangesNothing) {
  db_->exec(
      "CREATE FUNCTION kovar_pcp.rotina_posterior() RETURNS int LANGUAGE sql AS 'SELECT 1';"
      "CREATE TABLE kovar_pcp.tabela_posterior (id int)");
  const std::string antes = estado();
  PgSession root(db_->adminParams());
  for (const bool papel : {true, false})
    for (const Abuso& a : kAbusos) {
      SCOPED_TRACE(std::string(papel ? "SET ROLE: " : "login: ") + a.sql);
      if (a.direito)
        root.exec(
            "INSERT INTO kovar_pcp.parametro_usuario_estorno (codigo_empresa, usuario, "
            "tipo_permissao_estorno, forma_leitura) VALUES (1, 'ERPROWS1', $1, 'A')",
            {std::string(a.direito)});
      auto s = estacao(papel, a.usuario);
      std::string erro;
      try {
        if (a.gravado) s->exec("BEGIN");
        s->exec(a.sql);
        if (a.gravado) {
          EXPECT_EQ(s->scalar(a.gravado), "t");
          s->exec("ROLLBACK");
        }
      } catch (const std::exception& e) {
        erro = e.what();
      }
      root.exec("DELETE FROM kovar_pcp.parametro_usuario_estorno");
      if (*a.recusa)
        EXPECT_NE(erro.find(a.recusa), std::string::npos) << erro;
      else
        EXPECT_EQ(erro, "");
      EXPECT_EQ(estado(), antes);
    }
  // The company set by hand is refused wherever it is read, and its own stays.
  auto s = estacao();
  EXPECT_THROW(s->exec("SELECT set_config('pkg_kovar.empresa', '2', false), pkg_kovar.get_empresa()"),
               std::runtime_error);
  s->exec("CALL pkg_kovar.set_empresa(1)");
  EXPECT_EQ(s->scalar("SELECT pkg_kovar.get_empresa()::text"), "1");
  EXPECT_EQ(s->scalar("SELECT has_table_privilege('KOVAR_USER', 'kovar_pcp.tabela_posterior', 'SELECT')"),
            "t");
}

// What the station does on its own rows still works under the same rules.
TEST_F(OperatorRows, TheStationsOwnUndoReversalAndCloseStillWork) {
  PgSession root(db_->adminParams());
  root.exec("BEGIN");
  root.exec(
      "INSERT INTO kovar_pcp.lote_entrada (id_lote_entrada, numero_caixa, peso, id_linha_producao, "
      "usuario_criacao, cancelado, reprocessamento, estorno, id_lote_anterior, id_tabela_pcp, nome_terminal) "
      "VALUES (30, 'C30', 10, 1, 'ERPROWS1', 0, 0, 0, NULL, NULL, NULL), "
      "(31, 'C31', 10, 1, 'ERPROWS1', 0, 0, 0, NULL, 1, 'EST1')");
  // Weighings as their screens make them: 9 on the quartering screen of a
  // product moved without a stock box; 4 of stock box 45; 12's box 14 of a
  // product.
  root.exec(
      "INSERT INTO kovar_ven.produto (sequencial_produto, codigo_produto, descricao, forma_movimentacao) "
      "VALUES (1, 1, 'PECA', NULL), (2, 2, 'SEBO', 'S')");
  root.exec(
      "INSERT INTO kovar_pcp.lote_entrada (id_lote_entrada, numero_caixa, peso, id_linha_producao, "
      "id_tabela_pcp, sequencial_produto, usuario_criacao, expedido) "
      "VALUES (45, 'C45', 10, 1, 1, 1, 'ERPROWS1', 0)");
  root.exec("UPDATE kovar_pcp.lote_entrada SET sequencial_produto = 1 WHERE id_lote_entrada = 14");
  root.exec("UPDATE kovar_pcp.quarteio SET origem = 'Q', id_lote_entrada = 45 WHERE id_quarteio = 4");
  root.exec(
      "INSERT INTO kovar_pcp.quarteio (id_quarteio, id_linha_producao, peso, usuario_criacao, "
      "data_movimentacao, origem, sequencial_produto) "
      "VALUES (9, 1, 50, 'ERPROWS1', LOCALTIMESTAMP(0), 'Q', 2)");
  root.exec("COMMIT");
  auto s = estacao();
  // A box of the own station reprocesses box 30: the reprocess, then its undo.
  s->exec(
      "INSERT INTO kovar_pcp.lote_entrada (id_lote_entrada, numero_caixa, peso, id_linha_producao, "
      "reprocessamento, "
      "id_lote_anterior, id_parametro_lote) VALUES (32, 'C32', 10, 1, 1, 30, 1)");
  const auto conta = s->scalar("SELECT pkg_lote_entrada.cancela_lote_reprocessado(30)");
  ASSERT_TRUE(conta);
  EXPECT_EQ(root.scalar("SELECT concat(cancelado, reprocessamento) FROM kovar_pcp.lote_entrada "
                        "WHERE id_lote_entrada = 30"),
            "11");
  EXPECT_EQ(s->scalar("SELECT pkg_lote_entrada.desfazer_etiqueta(0, 1, 32, '04-Falha na impressão', 30, $1)",
                      {conta}),
            "1");
  EXPECT_EQ(root.scalar("SELECT concat(cancelado, reprocessamento) FROM kovar_pcp.lote_entrada "
                        "WHERE id_lote_entrada = 30"),
            "00");
  EXPECT_EQ(root.scalar("SELECT count(*) FROM kovar_pcp.conta_corrente_lote WHERE id_lote_entrada = 30"),
            "0");
  EXPECT_EQ(root.scalar("SELECT concat_ws('|', usuario_criacao, id_lote_anterior, id_conta_corrente_lote) "
                        "FROM kovar_pcp.lote_entrada_nao_impresso WHERE id_lote_entrada = 32"),
            "ERPROWS1|30|" + *conta);
  // The undo of a box that is not there says so and changes nothing.
  EXPECT_EQ(s->scalar("SELECT pkg_lote_entrada.desfazer_etiqueta(1, 1, 32, '05-x', NULL, NULL)"), "0");

  // The reversal with the right: "U" only the last box of the caller's
  // station and order (box 12 is older than 17 on EST2), "T" any of the
  // company.
  root.exec(
      "INSERT INTO kovar_pcp.parametro_usuario_estorno (codigo_empresa, usuario, tipo_permissao_estorno, "
      "forma_leitura) VALUES (1, 'erprows1', 'U', 'A')");
  EXPECT_THROW(s->exec("CALL pkg_lote_entrada.estorna_lote_entrada(12, 1, 'EST2')"), std::runtime_error);
  // The station's last box, recorded by a colleague at the same station.
  root.exec(
      "INSERT INTO kovar_pcp.lote_entrada (id_lote_entrada, numero_caixa, peso, id_linha_producao, "
      "id_tabela_pcp, "
      "usuario_criacao, cancelado, reprocessamento, estorno, nome_terminal) VALUES "
      "(33, 'C33', 10, 1, 1, 'ERPROWS2', 0, 0, 0, 'EST2')");
  s->exec("CALL pkg_lote_entrada.estorna_lote_entrada(33, 1, 'EST2')");
  EXPECT_EQ(root.scalar("SELECT estorno FROM kovar_pcp.lote_entrada WHERE id_lote_entrada = 33"), "1");
  s->exec("CALL pkg_lote_entrada.estorna_lote_entrada(31, 1, 'EST1')");
  EXPECT_EQ(root.scalar("SELECT concat_ws('|', estorno, usuario_estorno) FROM kovar_pcp.lote_entrada "
                        "WHERE id_lote_entrada = 31"),
            "1|ERPROWS1");
  // The weighing's reversal with the right, once: the user's last weighing,
  // recorded with the session's user and the server's moment whatever the
  // statement says.
  s->exec(
      "UPDATE kovar_pcp.quarteio SET data_estorno = LOCALTIMESTAMP(0) - interval '10 days', "
      "usuario_estorno = 'SUPERV1' WHERE id_quarteio = 9 AND data_estorno IS NULL");
  EXPECT_EQ(root.scalar("SELECT concat_ws('|', usuario_estorno, data_estorno > LOCALTIMESTAMP(0) - interval "
                        "'1 minute') FROM kovar_pcp.quarteio WHERE id_quarteio = 9"),
            "ERPROWS1|t");
  // The hook-rack screen's last weighing of the line and order, whoever
  // weighed it.
  s->exec("UPDATE kovar_pcp.quarteio SET data_estorno = LOCALTIMESTAMP(0) WHERE id_quarteio = 12");
  EXPECT_EQ(root.scalar("SELECT usuario_estorno FROM kovar_pcp.quarteio WHERE id_quarteio = 12"), "ERPROWS1");
  root.exec("UPDATE kovar_pcp.parametro_usuario_estorno SET tipo_permissao_estorno = 'T'");
  s->exec("CALL pkg_lote_entrada.estorna_lote_entrada(12, 1)");
  EXPECT_EQ(root.scalar("SELECT estorno FROM kovar_pcp.lote_entrada WHERE id_lote_entrada = 12"), "1");
  // "T" reverses a weighing that is not the last one.
  s->exec("UPDATE kovar_pcp.quarteio SET data_estorno = LOCALTIMESTAMP(0) WHERE id_quarteio = 4");
  EXPECT_EQ(root.scalar("SELECT usuario_estorno FROM kovar_pcp.quarteio WHERE id_quarteio = 4"), "ERPROWS1");

  // The order of the own company closes; the station's scale port and printer.
  s->exec("CALL pkg_tabela_pcp.encerra_ordem_producao(1)");
  EXPECT_EQ(root.scalar("SELECT concat_ws('|', situacao, usuario_encerramento) FROM kovar_pcp.tabela_pcp "
                        "WHERE id_tabela_pcp = 1"),
            "C|ERPROWS1");
  s->exec("CALL pkg_parametro_balanca_item.setar_porta_serial_balanca(1, 'COM4')");
  s->exec(
      "UPDATE kovar_pcp.parametro_balanca SET porta_impressora_1 = 'LPT1' WHERE id_parametro_balanca = 1");
  EXPECT_EQ(
      root.scalar("SELECT i.porta || '|' || b.porta_impressora_1 FROM kovar_pcp.parametro_balanca_item i "
                  "JOIN kovar_pcp.parametro_balanca b USING (id_parametro_balanca) "
                  "WHERE i.id_parametro_balanca_item = 1"),
      "COM4|LPT1");
  // Rows naming only the own company's rows: a box on its line, order,
  // order item and pallet; its second copy; a slot filled and freed again.
  s->exec(
      "INSERT INTO kovar_pcp.lote_entrada (id_lote_entrada, numero_caixa, peso, id_linha_producao, "
      "id_tabela_pcp, "
      "id_item_tabela_pcp, id_pallet, codigo_almoxarifado) VALUES (34, 'C34', 10, 1, 1, 1, 1, 1)");
  s->exec("UPDATE kovar_pcp.lote_entrada SET id_pallet = 1 WHERE id_lote_entrada = 10");
  s->exec("INSERT INTO kovar_pcp.segunda_via (id_lote_entrada, estacao) VALUES (34, 'EST1')");
  s->exec("UPDATE kovar_pcp.item_prateleira SET id_lote_entrada = 34 WHERE id_item_prateleira = 1");
  EXPECT_EQ(root.scalar("SELECT id_lote_entrada FROM kovar_pcp.item_prateleira WHERE id_item_prateleira = 1"),
            "34");
  s->exec("UPDATE kovar_pcp.item_prateleira SET id_lote_entrada = NULL WHERE id_lote_entrada = 34");
  EXPECT_EQ(
      root.scalar("SELECT concat_ws('|', (SELECT count(*) FROM kovar_pcp.segunda_via WHERE id_lote_entrada = "
                  "34), (SELECT id_pallet FROM kovar_pcp.lote_entrada WHERE id_lote_entrada = 10), (SELECT "
                  "count(*) FROM kovar_pcp.item_prateleira WHERE id_lote_entrada IS NULL))"),
      "1|1|1");
  // A box and the pallet it names written by one statement, and by two of
  // one transaction (the pallet after the box); a weighing of the own
  // carcass weighing; an order item's own company's lot.
  s->exec(
      "WITH p AS (INSERT INTO kovar_pcp.pallet (id_pallet, codigo_almoxarifado, situacao) VALUES (35, 1, "
      "'I') "
      "RETURNING id_pallet) INSERT INTO kovar_pcp.lote_entrada (id_lote_entrada, numero_caixa, peso, "
      "id_linha_producao, id_pallet, id_parametro_lote) SELECT 35, 'C35', 10, 1, id_pallet, 1 FROM p");
  s->exec("BEGIN");
  s->exec(
      "INSERT INTO kovar_pcp.lote_entrada (id_lote_entrada, numero_caixa, peso, id_linha_producao, "
      "id_pallet) "
      "VALUES (36, 'C36', 10, 1, 36)");
  s->exec("INSERT INTO kovar_pcp.pallet (id_pallet, codigo_almoxarifado, situacao) VALUES (36, 1, 'I')");
  s->exec("COMMIT");
  // A box that named a pallet not there, put on a real one before the end:
  // judged as the transaction leaves it.
  s->exec("BEGIN");
  s->exec(
      "INSERT INTO kovar_pcp.lote_entrada (id_lote_entrada, numero_caixa, peso, id_linha_producao, "
      "id_pallet) "
      "VALUES (37, 'C37', 10, 1, 9299)");
  s->exec("UPDATE kovar_pcp.lote_entrada SET id_pallet = 1 WHERE id_lote_entrada = 37");
  s->exec("COMMIT");
  s->exec(
      "INSERT INTO kovar_pcp.quarteio (id_quarteio, id_linha_producao, id_carcaca_pesagem, id_lote_entrada, "
      "id_pallet, peso) VALUES (36, 1, 1, 36, 36, 50)");
  s->exec("UPDATE kovar_pcp.item_tabela_pcp SET id_parametro_lote = 1 WHERE id_item_tabela_pcp = 1");
  EXPECT_EQ(
      root.scalar(
          "SELECT concat_ws('|', (SELECT string_agg(id_pallet::text, ',' ORDER BY id_lote_entrada) "
          "FROM kovar_pcp.lote_entrada WHERE id_lote_entrada IN (35, 36, 37)), (SELECT id_carcaca_pesagem "
          "FROM kovar_pcp.quarteio WHERE id_quarteio = 36), (SELECT id_parametro_lote FROM "
          "kovar_pcp.item_tabela_pcp WHERE id_item_tabela_pcp = 1))"),
      "35,36,1|1|1");
  // A carcass's print mark set again.
  s->exec("UPDATE kovar_pec.registro_abate SET imprimiu = 1 WHERE id_registro_abate = 1");
  root.exec("DELETE FROM kovar_pcp.parametro_usuario_estorno");
}

// A reprocessing box's undo brings back the box it cancelled and removes the
// ledger exit of that cancel, also when the undo does not name them (the
// station lost the cancel's reply); a box whose label went out stays, and
// one marked before its file was sent goes back only for the session that
// marked it, with the failed send's reason.
TEST_F(OperatorRows, TheUndoOfAReprocessingBoxAlwaysRestoresWhatItCancelled) {
  PgSession root(db_->adminParams());
  int id = 60;  // three boxes a round, past the plant's own
  for (const bool papel : {true, false}) {
    SCOPED_TRACE(papel ? "SET ROLE" : "sem SET ROLE");
    const std::string antiga = std::to_string(id), nova = std::to_string(id + 1),
                      impressa = std::to_string(id + 2);
    id += 3;
    root.exec(
        "INSERT INTO kovar_pcp.lote_entrada (id_lote_entrada, numero_caixa, peso, id_linha_producao, "
        "usuario_criacao, cancelado, reprocessamento, estorno, impressa) VALUES (" +
        antiga + ", 'C" + antiga + "', 10, 1, 'ERPROWS2', 0, 0, 0, 1)");
    auto s = estacao(papel);
    s->exec(
        "INSERT INTO kovar_pcp.lote_entrada (id_lote_entrada, numero_caixa, peso, id_linha_producao, "
        "reprocessamento, id_lote_anterior, id_parametro_lote) VALUES (" +
        nova + ", 'C" + nova + "', 10, 1, 1, " + antiga + ", 1)");
    const auto conta = s->scalar("SELECT pkg_lote_entrada.cancela_lote_reprocessado(" + antiga + ")");
    ASSERT_TRUE(conta);
    // Once only: the box it cancelled is no longer standing.
    EXPECT_THROW(s->exec("SELECT pkg_lote_entrada.cancela_lote_reprocessado(" + antiga + ")"),
                 std::runtime_error);
    EXPECT_EQ(s->scalar("SELECT pkg_lote_entrada.desfazer_etiqueta(0, 1, " + nova + ", '05-x', NULL, NULL)"),
              "1");
    EXPECT_EQ(root.scalar("SELECT concat(cancelado, reprocessamento) FROM kovar_pcp.lote_entrada "
                          "WHERE id_lote_entrada = " +
                          antiga),
              "00");
    EXPECT_EQ(
        root.scalar("SELECT count(*) FROM kovar_pcp.conta_corrente_lote WHERE id_lote_entrada = " + antiga),
        "0");
    EXPECT_EQ(root.scalar("SELECT concat_ws('|', id_lote_anterior, id_conta_corrente_lote) "
                          "FROM kovar_pcp.lote_entrada_nao_impresso WHERE id_lote_entrada = " +
                          nova),
              antiga + "|" + *conta);

    // The label job's mark of a box it printed: after the send, for good
    // (marked again as before a send, too); before the send, the same
    // session's failed send takes it back.
    const std::string enviada = std::to_string(id++);
    for (const std::string& caixa : {enviada, impressa})
      s->exec(
          "INSERT INTO kovar_pcp.lote_entrada (id_lote_entrada, numero_caixa, peso, id_linha_producao) "
          "VALUES (" +
          caixa + ", 'C" + caixa + "', 10, 1)");
    EXPECT_EQ(root.scalar("SELECT impressa FROM kovar_pcp.lote_entrada WHERE id_lote_entrada = " + enviada),
              "0");
    s->exec("CALL pkg_lote_entrada.marca_etiqueta_impressa(" + enviada + ", NULL, 0)");
    EXPECT_EQ(root.scalar("SELECT impressa FROM kovar_pcp.lote_entrada WHERE id_lote_entrada = " + enviada),
              "1");
    s->exec("CALL pkg_lote_entrada.marca_etiqueta_impressa(" + enviada + ", NULL, 1)");
    EXPECT_THROW(s->exec("SELECT pkg_lote_entrada.desfazer_etiqueta(0, 1, " + enviada +
                         ", '04-Falha na impressão', NULL, NULL)"),
                 std::runtime_error);
    s->exec("CALL pkg_lote_entrada.marca_etiqueta_impressa(" + impressa + ", NULL, 1)");
    {
      auto outra = estacao(papel);
      EXPECT_THROW(outra->exec("SELECT pkg_lote_entrada.desfazer_etiqueta(0, 1, " + impressa +
                               ", '04-Falha na impressão', NULL, NULL)"),
                   std::runtime_error);
    }
    EXPECT_THROW(
        s->exec("SELECT pkg_lote_entrada.desfazer_etiqueta(0, 1, " + impressa + ", '05-x', NULL, NULL)"),
        std::runtime_error);
    EXPECT_EQ(s->scalar("SELECT pkg_lote_entrada.desfazer_etiqueta(0, 1, " + impressa +
                        ", '04-Falha na impressão', NULL, NULL)"),
              "1");
    // Another's box is marked by nobody but its own label job.
    s->exec("CALL pkg_lote_entrada.marca_etiqueta_impressa(12, NULL, 0)");
    EXPECT_EQ(root.scalar("SELECT impressa FROM kovar_pcp.lote_entrada WHERE id_lote_entrada = 12"), "0");
  }
}

// The template every database is made from takes no operator; an
// operator's transaction left open ends on its own.
TEST_F(OperatorRows, TheTemplateIsClosedAndAnIdleTransactionIsBounded) {
  auto modelo = db_->params("ERPROWS1", "rows-pw-1");
  for (auto& [k, v] : modelo)
    if (k == "dbname") v = "kovar_template";
  EXPECT_NE(erptest::connectionError(modelo).find("permission denied"), std::string::npos);
  for (const bool papel : {true, false}) {
    auto s = estacao(papel);
    EXPECT_EQ(s->scalar("SHOW idle_in_transaction_session_timeout"), "1min");
  }
}

}  // namespace
