// The stored units the system calls, each with the arguments its callers
// pass (as bind parameters) and the result or effect they rely on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "support/pgsession.h"
#include "testsupport/testdb.h"

using erptest::PgSession;
using erptest::Value;

namespace {

// One statement and the values for its $1, $2 and so on. The values travel as text with no type
// given, so the server takes the type from the place where the parameter stands. Only the pointer
// to the statement is kept, so sql has to be a string literal or something else that outlives the
// table.
struct Call {
  const char* sql;
  std::vector<Value> params;
};

// One row of the table, in one of two shapes. Without error, the calls must succeed and then the
// first row of check must equal expected. With error, the last call must fail; check and expected
// are then never read, and the table fills them with {"", {}} and {}. An error row needs at least
// one call, since the failure is looked for inside the loop over calls. The rows are initialised
// by position, so a new field belongs at the end, with a default.
struct UnitCase {
  const char* name;
  // May hold several statements separated by semicolons. What it writes stays in the database for
  // the cases that follow, so a case that depends on a switch such as utiliza_wf_producao sets it
  // here, whatever an earlier case left.
  const char* setup;           // run first, as the administrator ("" = none)
  // The shared session is what lets a setting made by one call, such as set_config(..., false) or
  // the company of set_empresa, still hold in the next call and in check.
  std::vector<Call> calls;     // run in order, as the login role, in one session
  Call check;                  // its first row must equal `expected`
  // One entry for each column, in the server's text form: a boolean is "t", and a numeric keeps
  // its scale, so the weight 10.5 comes back as "10.500".
  std::vector<Value> expected;
  // Part of the message is enough. The default null is what marks a row as one that expects
  // success.
  const char* error = nullptr;  // instead: the last call fails with this text
};

// googletest finds this by argument type and prints the case's name in its reports; without it a
// struct of this kind is shown as raw bytes.
void PrintTo(const UnitCase& c, std::ostream* os) { *os << c.name; }

// An empty optional. As a parameter it binds SQL NULL; in an expected row it stands for a NULL
// column, which show keeps apart from an empty string and from the text NULL.
const Value kNull;

// Rows that the tests below refer to by fixed id. Each group offers one good subject and the ones
// to be refused: address 1 is free and unique, 2 shared, 3 inactive, 4 already allocated; box 83
// is already reversed, 92 sits on pallet 2, 93 is cancelled. Company 2 exists but has no user, so
// a refusal there is about permission and not about a missing company. The closing UPDATEs reach
// only the rows present by then, which is why boxes 74 and 75, inserted later, name warehouse 1
// themselves.
const char* const kCommonData = R"SQL(
INSERT INTO kovar_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'Empresa Um'), (2, 'Empresa Dois');
INSERT INTO kovar.usuario_empresa (usuario, codigo_empresa) VALUES ('ERPUNIT1', 1);
INSERT INTO kovar.usuario_empresa (usuario, codigo_empresa) VALUES ('ERPUNIT3', 1);
INSERT INTO kovar_pcp.parametro_usuario_estorno (codigo_empresa, usuario, tipo_permissao_estorno, forma_leitura)
VALUES (1, 'ERPUNIT1', 'T', 'M'), (1, 'ERPUNIT2', 'T', 'M'), (1, 'ERPUNIT3', 'T', 'M');
INSERT INTO kovar_pcp.parametro_balanca (id_parametro_balanca, codigo_empresa, estacao) VALUES (20, 1, 'UNIDADES');
INSERT INTO kovar.config_kovar (id_config_kovar, utiliza_wf_producao) VALUES (1, 0);
INSERT INTO kovar_ven.embalagem (id_embalagem, descricao, peso) VALUES (1, 'CAIXA', 0.8);
INSERT INTO kovar_ven.produto (sequencial_produto, codigo_produto, descricao, id_embalagem, quantidade_embalagem,
                               embalagem_individual, embalagem_coletiva)
VALUES (1, 1001, 'COM EMBALAGEM', 1, 4, 0.02, 0.05), (2, 1002, 'SEM EMBALAGEM', NULL, NULL, NULL, NULL);
INSERT INTO kovar_mat.camara (id_camara, codigo_camara, descricao, numero_camara) VALUES (1, 1, 'C1', 1), (2, 2, 'C2', 2);
INSERT INTO kovar_mat.endereco_almoxarifado (id_endereco_almoxarifado, descricao, codigo_almoxarifado, id_camara,
                                             ativo, unico, alocado)
VALUES (1, 'UNICO', 1, 1, 1, 1, 0), (2, 'COMPARTILHADO', 1, 1, 1, 0, 0), (3, 'INATIVO', 1, 1, 0, 1, 0),
       (4, 'OCUPADO', 1, 1, 1, 1, 1);
INSERT INTO kovar_pcp.pallet (id_pallet, situacao, tipo, origem) VALUES (1, 'I', 'N', 'P'), (2, 'I', 'N', 'P'),
       (3, 'I', 'N', 'P');
INSERT INTO kovar_pcp.lote_entrada (id_lote_entrada, numero_caixa, sequencial_produto, peso, id_pallet, cancelado,
                                    estorno, tipo_movimento, especie_movimento, data_producao)
VALUES (70, '000070', 1, 10, NULL, 0, 0, 1, 'PRD', '2026-12-01'), (71, '000071', 1, 10, NULL, 0, 0, 1, 'PRD', NULL),
       (72, '000072', 1, 10, NULL, 0, 0, 1, 'PRD', NULL), (73, '000073', 1, 10, NULL, 0, 0, 1, 'PRD', NULL),
       (80, '000080', 1, 10, NULL, 0, 0, 1, 'PRD', NULL), (81, '000081', 1, 12.5, 1, 0, 0, 1, 'PRD', '2026-12-01'),
       (82, '000082', 1, 10, NULL, 0, 0, 1, 'PRD', NULL), (83, '000083', 1, 10, NULL, 0, 1, 1, 'PRD', NULL),
       (90, '000090', 1, 10, NULL, 0, 0, 1, 'PRD', NULL), (91, '000091', 1, 10, NULL, 0, 0, 1, 'PRD', NULL),
       (92, '000092', 1, 10, 2, 0, 0, 1, 'PRD', NULL), (93, '000093', 1, 10, NULL, 1, 0, 1, 'PRD', NULL),
       (94, '000094', 1, 10, 4, 0, 0, 1, 'PRD', NULL);
-- Hook rack 4 with the piece weighed onto it (box 94).
INSERT INTO kovar_pcp.pallet (id_pallet, situacao, tipo, destino) VALUES (4, 'C', 'M', 'PRD');
INSERT INTO kovar_pcp.quarteio (id_quarteio, sequencial_produto, peso, origem, id_pallet, id_lote_entrada)
VALUES (94, 1, 10, 'G', 4, 94);
-- The boxes and pallets are of company 1's warehouse.
INSERT INTO kovar_mat.almoxarifado (codigo_almoxarifado, descricao, codigo_empresa) VALUES (1, 'ALMOX 1', 1);
UPDATE kovar_pcp.pallet SET codigo_almoxarifado = 1;
UPDATE kovar_pcp.lote_entrada SET codigo_almoxarifado = 1;
)SQL";

const std::vector<UnitCase> kCases = {
    // KOVAR.SET_NLS_PARAMETERS
    {"set_nls_parameters sets the day-first date input", "",
     {{"SET datestyle = 'ISO, MDY'", {}}, {"CALL kovar.set_nls_parameters()", {}}},
     {"SELECT to_char('05/04/2026'::date, 'YYYY-MM-DD')", {}}, {"2026-04-05"}},

    // KOVAR.PKG_KOVAR
    {"get_empresa is null before set_empresa", "", {}, {"SELECT pkg_kovar.get_empresa() empresa FROM dual", {}},
     {kNull}},
    {"set_empresa keeps the company for the session", "",
     {{"CALL pkg_kovar.set_empresa($1)", {"1.0"}}, {"BEGIN", {}}, {"COMMIT", {}}},
     {"SELECT pkg_kovar.get_empresa() empresa FROM dual", {}}, {"1"}},
    {"set_empresa refuses a company the user does not belong to", "",
     {{"CALL pkg_kovar.set_empresa($1)", {"2"}}}, {"", {}}, {}, "sem permissão na empresa 2"},

    // KOVAR.pkg_erro
    {"mensagem_pkg of a known raw message", "", {},
     {"select pkg_erro.mensagem_pkg($1) mensagem from dual",
      {"ERROR:  duplicate key value violates unique constraint \"pk_x\""}},
     {"Registro já cadastrado!"}},
    {"mensagem_pkg of an Oracle code", "", {},
     {"select pkg_erro.mensagem_pkg($1) mensagem from dual", {"ORA-02292: integrity constraint violated"}},
     {"Registro não pode ser excluído: existem registros dependentes!"}},
    {"mensagem_pkg of an unknown message is blank", "", {},
     {"select pkg_erro.mensagem_pkg($1) mensagem from dual", {"Pallet 9 não encontrado!"}}, {""}},
    {"mensagem_erro of an unknown message is its first line", "", {},
     {"select pkg_erro.mensagem_erro($1) mensagem from dual",
      {"ERROR:  Pallet 9 não encontrado!\nCONTEXT:  PL/pgSQL function"}},
     {"Pallet 9 não encontrado!"}},
    {"mensagem_erro of a known message", "", {},
     {"select pkg_erro.mensagem_erro($1) mensagem from dual", {"null value in column \"x\" violates not-null constraint"}},
     {"Campo obrigatório não informado!"}},

    // KOVAR.PERMISSAO_EMPRESA
    {"permissao_empresa of a permitted company", "", {}, {"SELECT kovar.permissao_empresa($1)", {"1"}}, {"1"}},
    {"permissao_empresa of another company", "", {}, {"SELECT kovar.permissao_empresa($1)", {"2"}}, {"0"}},
    {"permissao_empresa of no company", "", {}, {"SELECT kovar.permissao_empresa($1)", {kNull}}, {"0"}},

    // KOVAR_FIS.PKG_INCONSISTENCIA_CONTABIL
    {"grava_inconsistencia records the pending inconsistencies", "",
     {{"SELECT set_config('pkg_inconsistencia_contabil.v_inconsistencias', $1, false)",
       {R"([{"codigo_empresa": 1, "data": "2026-12-16", "chave": "10", "especie": "NF", "documento": "123",
            "descricao_erro": "Conta contábil não parametrizada"},
           {"codigo_empresa": 1, "data": "2026-12-15", "chave": "11", "especie": "PRD", "documento": "9",
            "descricao_erro": "Centro de custo inválido"}])"}},
      {"CALL pkg_inconsistencia_contabil.grava_inconsistencia()", {}}},
     {"SELECT count(*), string_agg(especie, ',' ORDER BY data, especie) FROM kovar_fis.inconsistencia_contabilizacao",
      {}},
     {"2", "PRD,NF"}},
    {"zera_inconsistencia forgets the pending inconsistencies", "",
     {{"SELECT set_config('pkg_inconsistencia_contabil.v_inconsistencias', $1, false)",
       {R"([{"codigo_empresa": 1, "especie": "NF", "descricao_erro": "x"}])"}},
      {"CALL pkg_inconsistencia_contabil.zera_inconsistencia()", {}},
      {"CALL pkg_inconsistencia_contabil.grava_inconsistencia()", {}},
      {"DELETE FROM kovar_fis.inconsistencia_contabilizacao", {}}},
     {"SELECT count(*) FROM kovar_fis.inconsistencia_contabilizacao", {}}, {"0"}},
    {"grava_inconsistencia with nothing pending records nothing", "",
     {{"CALL pkg_inconsistencia_contabil.grava_inconsistencia()", {}}},
     {"SELECT count(*) FROM kovar_fis.inconsistencia_contabilizacao", {}}, {"0"}},

    // KOVAR_VEN.pkg_layout_exp
    {"setar_data_utilizacao stamps the layout",
     "INSERT INTO kovar_ven.layout_exp (id_layout_exp, descricao, ativo) VALUES (10, 'L10', 1)",
     {{"CALL pkg_layout_exp.setar_data_utilizacao($1)", {"10"}}},
     {"SELECT data_utilizacao IS NOT NULL FROM kovar_ven.layout_exp WHERE id_layout_exp = 10", {}}, {"t"}},
    {"setar_data_utilizacao of an unknown layout completes", "",
     {{"CALL pkg_layout_exp.setar_data_utilizacao($1)", {"999"}}}, {"SELECT count(*) FROM kovar_ven.layout_exp WHERE id_layout_exp = 999", {}},
     {"0"}},

    // KOVAR_PCP.pkg_parametro_balanca_item
    {"setar_porta_serial_balanca stores the port",
     "INSERT INTO kovar_pcp.parametro_balanca_item (id_parametro_balanca_item, id_parametro_balanca, porta) "
     "VALUES (20, 20, 'COM1')",
     {{"CALL pkg_parametro_balanca_item.setar_porta_serial_balanca($1, $2)", {"20", "COM3"}}},
     {"SELECT porta FROM kovar_pcp.parametro_balanca_item WHERE id_parametro_balanca_item = 20", {}}, {"COM3"}},
    {"setar_porta_serial_balanca without a scale item completes", "",
     {{"CALL pkg_parametro_balanca_item.setar_porta_serial_balanca($1, $2)", {"0", "COM3"}}},
     {"SELECT count(*) FROM kovar_pcp.parametro_balanca_item WHERE id_parametro_balanca_item = 0", {}}, {"0"}},
    {"setar_porta_serial_balanca refuses an empty port", "",
     {{"CALL pkg_parametro_balanca_item.setar_porta_serial_balanca($1, $2)", {"20", " "}}}, {"", {}}, {},
     "Porta serial da balança não informada!"},

    // KOVAR_PCP.pkg_historico_horas_tabela_pcp
    {"situacao_tabela_pcp of an order never started", "INSERT INTO kovar_pcp.tabela_pcp (id_tabela_pcp) VALUES (30)", {},
     {"SELECT substr(pkg_historico_horas_tabela_pcp.situacao_tabela_pcp($1), 1, 30) FROM dual", {"30"}},
     {"Não Iniciada"}},
    {"situacao_tabela_pcp of a started order",
     "INSERT INTO kovar_pcp.tabela_pcp (id_tabela_pcp) VALUES (31);"
     "INSERT INTO kovar_pcp.historico_horas_tabela_pcp VALUES (1, 31, 'A', LOCALTIMESTAMP(0) - interval '1 hour')",
     {},
     {"SELECT substr(pkg_historico_horas_tabela_pcp.situacao_tabela_pcp($1), 1, 30),"
      "       pkg_historico_horas_tabela_pcp.situacao_historico($1) FROM dual",
      {"31"}},
     {"Iniciada", "A"}},
    {"situacao_tabela_pcp of a finished order",
     "INSERT INTO kovar_pcp.tabela_pcp (id_tabela_pcp) VALUES (32);"
     "INSERT INTO kovar_pcp.historico_horas_tabela_pcp VALUES (2, 32, 'A', LOCALTIMESTAMP(0) - interval '2 hour');"
     "INSERT INTO kovar_pcp.historico_horas_tabela_pcp VALUES (3, 32, 'F', LOCALTIMESTAMP(0) - interval '1 hour')",
     {}, {"SELECT pkg_historico_horas_tabela_pcp.situacao_tabela_pcp($1) FROM dual", {"32"}}, {"Finalizada"}},

    // KOVAR_PCP.PKG_LINHA_PRODUCAO
    {"visualizaOpTurno of an order without shift is null",
     "INSERT INTO kovar_pcp.tabela_pcp (id_tabela_pcp, id_linha_producao) VALUES (40, 1)", {},
     {"SELECT pkg_linha_producao.visualizaopturno($1, $2, 'I')", {"40", "1"}}, {kNull}},
    {"visualizaOpTurno inside the order's shift",
     "INSERT INTO kovar_pcp.turno VALUES (1, 'T1', to_char(LOCALTIMESTAMP - interval '1 hour', 'HH24:MI'),"
     "                                   to_char(LOCALTIMESTAMP + interval '1 hour', 'HH24:MI'));"
     "INSERT INTO kovar_pcp.tabela_pcp (id_tabela_pcp, id_linha_producao, id_turno) VALUES (41, 1, 1)",
     {}, {"SELECT pkg_linha_producao.visualizaopturno($1, $2, 'I')", {"41", "1"}}, {"1"}},
    {"visualizaOpTurno outside the order's shift",
     "INSERT INTO kovar_pcp.turno VALUES (2, 'T2', to_char(LOCALTIMESTAMP + interval '1 hour', 'HH24:MI'),"
     "                                   to_char(LOCALTIMESTAMP + interval '2 hour', 'HH24:MI'));"
     "INSERT INTO kovar_pcp.tabela_pcp (id_tabela_pcp, id_linha_producao, id_turno) VALUES (42, 1, 2)",
     {}, {"SELECT pkg_linha_producao.visualizaopturno($1, $2, 'I')", {"42", "1"}}, {"0"}},

    // KOVAR_PCP.pkg_tabela_pcp
    {"encerra_ordem_producao keeps an order with an open item",
     "INSERT INTO kovar_pcp.tabela_pcp (id_tabela_pcp, situacao) VALUES (50, 'A');"
     "INSERT INTO kovar_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, situacao) VALUES (501, 50, 'C'),"
     "       (502, 50, 'A')",
     {{"CALL pkg_tabela_pcp.encerra_ordem_producao($1)", {"50"}}},
     {"SELECT situacao FROM kovar_pcp.tabela_pcp WHERE id_tabela_pcp = 50", {}}, {"A"}},
    {"encerra_ordem_producao closes an order whose items are all closed",
     "INSERT INTO kovar_pcp.tabela_pcp (id_tabela_pcp, situacao) VALUES (51, 'A');"
     "INSERT INTO kovar_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, situacao) VALUES (511, 51, 'C'),"
     "       (512, 51, 'C')",
     {{"CALL pkg_tabela_pcp.encerra_ordem_producao($1)", {"51"}}},
     {"SELECT situacao, data_encerramento IS NOT NULL FROM kovar_pcp.tabela_pcp WHERE id_tabela_pcp = 51", {}},
     {"C", "t"}},
    {"encerra_ordem_producao keeps an order without items",
     "INSERT INTO kovar_pcp.tabela_pcp (id_tabela_pcp, situacao) VALUES (52, 'A')",
     {{"CALL pkg_tabela_pcp.encerra_ordem_producao($1)", {"52"}}},
     {"SELECT situacao FROM kovar_pcp.tabela_pcp WHERE id_tabela_pcp = 52", {}}, {"A"}},

    // KOVAR_PCP.pkg_conta_corrente_lote
    {"incluir records the movement from its 17 positional arguments", "",
     {{"CALL pkg_conta_corrente_lote.incluir($1, NULL, NULL, NULL, NULL, NULL, $2, $3, $4, $5, $6, $1, $7, $8, NULL,"
       " 'S', 0)",
       {"70", "1", "3", "000070", "01/12/2026", "10.5", "1", "PRD"}}},
     {"SELECT tipo_lancamento, peso, numero_caixa, to_char(data_producao, 'YYYY-MM-DD'), id_lote_entrada_origem,"
      "       data_criacao::date = current_date"
      "  FROM kovar_pcp.conta_corrente_lote WHERE id_lote_entrada = 70",
      {}},
     {"S", "10.500", "000070", "2026-12-01", "70", "t"}},
    {"incluir refuses an unknown kind of movement", "",
     {{"CALL pkg_conta_corrente_lote.incluir($1, NULL, NULL, NULL, NULL, NULL, 1, 1, '1', NULL, 1, $1, 1, 'PRD', NULL,"
       " 'X', 0)",
       {"70"}}},
     {"", {}}, {}, "tipo de lançamento inválido"},

    // KOVAR_PCP.pkg_lote_entrada: package variables of the label undo
    {"a box deleted while a label is taken back keeps its reason", "",
     {{"SELECT set_config('pkg_lote_entrada.v_cancelando_impressao', '1', false)", {}},
      {"SELECT set_config('pkg_lote_entrada.v_motivo_nao_impressao', $1, false)",
       {"05-Problemas ao gerar Etiqueta Testeira! \rsem conexão"}},
      {"DELETE FROM kovar_pcp.lote_entrada WHERE id_lote_entrada = $1", {"71"}},
      {"SELECT set_config('pkg_lote_entrada.v_cancelando_impressao', '0', false)", {}}},
     {"SELECT motivo, numero_caixa FROM kovar_pcp.lote_entrada_nao_impresso WHERE id_lote_entrada = 71", {}},
     {"05-Problemas ao gerar Etiqueta Testeira! \rsem conexão", "000071"}},
    {"the package setters work the same way", "",
     {{"CALL pkg_lote_entrada.set_v_cancelando_impressao(1)", {}},
      {"CALL pkg_lote_entrada.set_v_motivo_nao_impressao($1)", {"04-Falha na impressão"}},
      {"DELETE FROM kovar_pcp.lote_entrada WHERE id_lote_entrada = $1", {"72"}},
      {"CALL pkg_lote_entrada.set_v_cancelando_impressao(0)", {}}},
     {"SELECT motivo, pkg_lote_entrada.v_cancelando_impressao() FROM kovar_pcp.lote_entrada_nao_impresso"
      " WHERE id_lote_entrada = 72",
      {}},
     {"04-Falha na impressão", "0"}},
    {"an ordinary delete keeps no reason",
     "INSERT INTO kovar_pcp.lote_entrada (id_lote_entrada, numero_caixa, codigo_almoxarifado) "
     "VALUES (74, '000074', 1)",
     {{"DELETE FROM kovar_pcp.lote_entrada WHERE id_lote_entrada = $1", {"74"}}},
     {"SELECT count(*) FROM kovar_pcp.lote_entrada_nao_impresso WHERE id_lote_entrada = 74", {}}, {"0"}},
    {"a reason longer than the package variable fails the undo", "",
     {{"SELECT set_config('pkg_lote_entrada.v_cancelando_impressao', '1', false)", {}},
      {"SELECT set_config('pkg_lote_entrada.v_motivo_nao_impressao', repeat('x', 4001), false)", {}},
      {"DELETE FROM kovar_pcp.lote_entrada WHERE id_lote_entrada = $1", {"73"}}},
     {"", {}}, {}, "excede 4000 caracteres"},

    // KOVAR_PCP.PKG_LOTE_ENTRADA: reversal
    {"apagar_processos_fabricacao completes for a box", "",
     {{"CALL pkg_lote_entrada.apagar_processos_fabricacao($1)", {"80"}}},
     {"SELECT count(*) FROM kovar_pcp.lote_entrada WHERE id_lote_entrada = 80", {}}, {"1"}},
    {"apagar_processos_fabricacao of an unknown box fails", "",
     {{"CALL pkg_lote_entrada.apagar_processos_fabricacao($1)", {"999"}}}, {"", {}}, {},
     "Lote de entrada 999 não encontrado!"},
    {"estorna_lote_entrada reverses the box", "UPDATE kovar.config_kovar SET utiliza_wf_producao = 0",
     {{"CALL pkg_lote_entrada.estorna_lote_entrada($1, $2)", {"81", "1"}}},
     {"SELECT l.estorno, l.id_motivo_estorno, l.id_pallet, c.tipo_lancamento, c.peso, c.estorno"
      "  FROM kovar_pcp.lote_entrada l JOIN kovar_pcp.conta_corrente_lote c USING (id_lote_entrada)"
      " WHERE l.id_lote_entrada = 81",
      {}},
     {"1", "1", kNull, "S", "12.500", "1"}},
    {"estorna_lote_entrada refuses a box already reversed", "",
     {{"CALL pkg_lote_entrada.estorna_lote_entrada($1, $2)", {"83", kNull}}}, {"", {}}, {},
     "A Etiqueta 000083 já passou pelo Estorno!"},
    {"estorna_lote_entrada queues the reversal for approval", "UPDATE kovar.config_kovar SET utiliza_wf_producao = 1",
     {{"CALL pkg_lote_entrada.estorna_lote_entrada($1, $2)", {"82", "2"}}},
     {"SELECT l.estorno, s.situacao, s.id_motivo_estorno_producao"
      "  FROM kovar_pcp.lote_entrada l JOIN kovar_pcp.solicitacao_estorno_producao s USING (id_lote_entrada)"
      " WHERE l.id_lote_entrada = 82",
      {}},
     {"0", "P", "2"}},
    {"estorna_lote_entrada does not queue a box twice",
     "UPDATE kovar.config_kovar SET utiliza_wf_producao = 1;"
     "INSERT INTO kovar_pcp.solicitacao_estorno_producao VALUES (100, 80, 1, 'P', LOCALTIMESTAMP(0), 'OUTRO')",
     {{"CALL pkg_lote_entrada.estorna_lote_entrada($1, $2)", {"80", "2"}}}, {"", {}}, {}, "já aguarda aprovação"},

    // KOVAR_PCP.PKG_PALLET
    {"alocar_pallet places the pallet at a unique address", "",
     {{"CALL pkg_pallet.alocar_pallet($1, $2, $3)", {"1", "1", "1"}}},
     {"SELECT p.id_endereco_almoxarifado, p.id_camara, e.alocado FROM kovar_pcp.pallet p"
      "  JOIN kovar_mat.endereco_almoxarifado e USING (id_endereco_almoxarifado) WHERE p.id_pallet = 1",
      {}},
     {"1", "1", "1"}},
    {"alocar_pallet takes the address's chamber when none is given", "",
     {{"CALL pkg_pallet.alocar_pallet($1, $2, $3)", {"2", "2", kNull}}},
     {"SELECT p.id_endereco_almoxarifado, p.id_camara, e.alocado FROM kovar_pcp.pallet p"
      "  JOIN kovar_mat.endereco_almoxarifado e USING (id_endereco_almoxarifado) WHERE p.id_pallet = 2",
      {}},
     {"2", "1", "0"}},
    {"alocar_pallet refuses an unknown pallet", "", {{"CALL pkg_pallet.alocar_pallet($1, $2, $3)", {"999", "2", "1"}}},
     {"", {}}, {}, "Pallet 999 não encontrado!"},
    {"alocar_pallet refuses an allocated unique address", "",
     {{"CALL pkg_pallet.alocar_pallet($1, $2, $3)", {"3", "4", "1"}}}, {"", {}}, {}, "Endereço 4 já alocado!"},
    {"alocar_pallet refuses an inactive address", "", {{"CALL pkg_pallet.alocar_pallet($1, $2, $3)", {"3", "3", "1"}}},
     {"", {}}, {}, "Endereço 3 não encontrado ou inativo!"},
    {"alocar_pallet refuses an address of another chamber", "",
     {{"CALL pkg_pallet.alocar_pallet($1, $2, $3)", {"3", "2", "2"}}}, {"", {}}, {}, "não pertence à Câmara 2"},
    {"adiciona_caixa_pallet puts the box on the pallet", "",
     {{"CALL pkg_pallet.adiciona_caixa_pallet($1, $2, $3)", {"1", "1", "90"}},
      {"CALL pkg_pallet.adiciona_caixa_pallet($1, $2, $3)", {"1", kNull, "91"}}},
     {"SELECT string_agg(id_lote_entrada::text, ',' ORDER BY id_lote_entrada) FROM kovar_pcp.lote_entrada"
      " WHERE id_pallet = 1",
      {}},
     {"90,91"}},
    {"adiciona_caixa_pallet refuses a box of another pallet", "",
     {{"CALL pkg_pallet.adiciona_caixa_pallet($1, $2, $3)", {"1", "1", "92"}}}, {"", {}}, {},
     "Etiqueta 000092 pertence ao Pallet 2!"},
    {"adiciona_caixa_pallet refuses a hook piece still on the rack it was weighed onto", "",
     {{"CALL pkg_pallet.adiciona_caixa_pallet($1, $2, $3)", {"1", "1", "94"}}}, {"", {}}, {},
     "Etiqueta 000094 pertence ao Pallet 4!"},
    {"adiciona_caixa_pallet refuses a cancelled box", "",
     {{"CALL pkg_pallet.adiciona_caixa_pallet($1, $2, $3)", {"1", "1", "93"}}}, {"", {}}, {},
     "Etiqueta 000093 cancelada ou estornada!"},
    {"adiciona_caixa_pallet refuses an unknown box", "",
     {{"CALL pkg_pallet.adiciona_caixa_pallet($1, $2, $3)", {"1", "1", "999"}}}, {"", {}}, {},
     "Lote de entrada 999 não encontrado!"},

    // KOVAR_VEN.PESO_BRUTO_PRODUTO
    {"peso_bruto_produto of a net weight in the standard box", "", {},
     {"SELECT trim_scale(kovar_ven.peso_bruto_produto($1, $2))", {"1", "10"}}, {"10.93"}},
    {"peso_bruto_produto for pieces and boxes", "", {},
     {"SELECT trim_scale(kovar_ven.peso_bruto_produto($1, 0, $2, $3))", {"1", "6", "2"}}, {"1.82"}},
    {"peso_bruto_produto with the order's box tare", "", {},
     {"SELECT trim_scale(kovar_ven.peso_bruto_produto($1, 0, $2, 1, $3))", {"1", "6", "1.5"}}, {"1.67"}},
    {"peso_bruto_produto with a zero tare uses the packaging", "", {},
     {"SELECT trim_scale(kovar_ven.peso_bruto_produto($1, 0, $2, 1, 0))", {"1", "6"}}, {"0.97"}},
    {"peso_bruto_produto of a product without packaging", "", {},
     {"SELECT trim_scale(kovar_ven.peso_bruto_produto($1, $2))", {"2", "5"}}, {"5"}},
    {"peso_bruto_produto of an unknown product is null", "", {},
     {"SELECT kovar_ven.peso_bruto_produto($1, $2)", {"999", "5"}}, {kNull}},
};

// ---- the units by the names their callers write ------------------------------

// Each unit as the callers name it (owner, package when there is one, unit;
// unquoted, so the server folds the case) and a call with arguments of the
// kinds they pass.
struct UnitName {
  // Kept in the callers' mixed case; serverUnitName turns it into the name that is sent.
  const char* name;
  bool procedure;  // CALL; else a function, selected
  // SQL text pasted between the parentheses, not bound values, so strings carry their own quotes.
  // An empty string gives a call without arguments.
  const char* args;
};

// The units call one another and the stations reach some only through
// others (the ledger, the undo's package variables, a box's delete): the
// roles of these tests get those rights too, to call each unit directly.
void grantUnitRights(const testsupport::TestDatabase& db, const char* role) {
  // The quotes keep the role's capitals. Unquoted, the server would fold ERPUNIT2 to erpunit2 and
  // look for another role.
  const std::string r = std::string("\"") + role + "\"";
  // The role must exist before this runs. The units are granted by name alone, which PostgreSQL
  // accepts as long as the name has a single overload in its schema; a second overload of one of
  // them would need its argument list written here.
  db.exec(QString::fromStdString(
      "GRANT DELETE ON kovar_pcp.lote_entrada TO " + r + ";"
      "GRANT INSERT ON kovar_pcp.lote_entrada_nao_impresso, kovar_pcp.conta_corrente_lote TO " + r + ";"
      "GRANT USAGE ON SEQUENCE kovar_pcp.sq_lote_entrada_nao_impresso, kovar_pcp.sq_conta_corrente_lote,"
      " kovar_pcp.sq_solicitacao_estorno_producao TO " + r + ";"
      "GRANT EXECUTE ON PROCEDURE pkg_conta_corrente_lote.incluir, pkg_lote_entrada.set_v_cancelando_impressao,"
      " pkg_lote_entrada.set_v_motivo_nao_impressao TO " + r + ";"
      "GRANT EXECUTE ON FUNCTION pkg_lote_entrada.v_cancelando_impressao, pkg_lote_entrada.v_motivo_nao_impressao"
      " TO " + r + ";"));
}

// The arguments point at rows of kCommonData (boxes 70, 80, 81 and 90, pallet 1) or at the ids 10,
// 20, 30, 40 and 50 that the test inserts for itself. The entries do not depend on one another,
// because each call is rolled back, so the order is free. Here it matters only that a call
// completes; its result is not looked at.
const UnitName kUnitNames[] = {
    {"KOVAR.SET_NLS_PARAMETERS", true, ""},
    {"KOVAR.PKG_KOVAR.SET_EMPRESA", true, "1"},
    {"KOVAR.PKG_KOVAR.Get_Empresa", false, ""},
    {"KOVAR.pkg_erro.MENSAGEM_PKG", false, "'ORA-00001: unique constraint violated'"},
    {"KOVAR.pkg_erro.mensagem_erro", false, "'ORA-00001: unique constraint violated'"},
    {"KOVAR_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia", true, ""},
    {"KOVAR_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia", true, ""},
    {"KOVAR_VEN.pkg_layout_exp.setar_data_utilizacao", true, "10"},
    {"KOVAR_PCP.pkg_parametro_balanca_item.setar_porta_serial_balanca", true, "20, 'COM3'"},
    {"KOVAR_PCP.pkg_historico_horas_tabela_pcp.situacao_tabela_pcp", false, "30"},
    {"KOVAR_PCP.pkg_conta_corrente_lote.incluir", true,
     "70, NULL, NULL, NULL, NULL, NULL, 1, 3, '000070', '01/12/2026', 10.5, 70, 1, 'PRD', NULL, 'S', 0"},
    {"KOVAR_PCP.pkg_lote_entrada.v_cancelando_impressao", false, ""},
    {"KOVAR_PCP.pkg_lote_entrada.v_motivo_nao_impressao", false, ""},
    {"KOVAR_PCP.PKG_LOTE_ENTRADA.APAGAR_PROCESSOS_FABRICACAO", true, "80"},
    {"KOVAR_PCP.PKG_LOTE_ENTRADA.ESTORNA_LOTE_ENTRADA", true, "81, 1"},
    {"KOVAR_PCP.PKG_PALLET.ALOCAR_PALLET", true, "1, 1, 1"},
    {"KOVAR_PCP.PKG_PALLET.ADICIONA_CAIXA_PALLET", true, "1, 1, 90"},
    {"KOVAR_PCP.pkg_tabela_pcp.encerra_ordem_producao", true, "50"},
    {"KOVAR_PCP.PKG_LINHA_PRODUCAO.visualizaOpTurno", false, "40, 1, 'I'"},
    {"KOVAR_VEN.PESO_BRUTO_PRODUTO", false, "1, 0, 6, 1, 0"},
    {"KOVAR.PERMISSAO_EMPRESA", false, "1"},
};

// A package is a schema of its own (KOVAR_PCP.PKG_PALLET.ALOCAR_PALLET is
// pkg_pallet.alocar_pallet); a unit outside a package keeps its owner.
std::string serverUnitName(std::string name) {
  // The cast to unsigned char is needed because tolower is undefined for negative values, which a
  // plain char can hold.
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // Two dots mean owner, package and unit, and everything up to the first dot is dropped:
  // kovar_pcp.pkg_pallet.alocar_pallet becomes pkg_pallet.alocar_pallet. With one dot, as in
  // kovar.permissao_empresa, the name stays whole. PostgreSQL would read a three-part name as
  // database, schema and function, so the owner cannot be left in front.
  if (std::count(name.begin(), name.end(), '.') == 2) name.erase(0, name.find('.') + 1);
  return name;
}

// Calls every entry of kUnitNames once, as an ordinary login role on a database of its own. A name
// that does not resolve, arguments that match no signature, a missing right or an error raised by
// the unit itself all arrive as an exception from exec and are reported with the statement that
// was sent.
TEST(StoredUnitNames, EachUnitIsCallableByTheNameItsCallersWrite) {
  testsupport::TestDatabase db;
  db.createLoginRole("ERPUNIT2", "unit-pw-2");
  grantUnitRights(db, "ERPUNIT2");
  db.exec(kCommonData);
  // kCommonData puts ERPUNIT1 and ERPUNIT3 in company 1 but not ERPUNIT2, so this test adds its
  // own user.
  db.exec("INSERT INTO kovar.usuario_empresa (usuario, codigo_empresa) VALUES ('ERPUNIT2', 1)");
  // The rows that kUnitNames needs beyond kCommonData. They are not part of it because cases in
  // kCases insert the same ids in their setup, and would then insert them a second time.
  db.exec(
      "INSERT INTO kovar_ven.layout_exp (id_layout_exp, descricao, ativo) VALUES (10, 'L10', 1);"
      "INSERT INTO kovar_pcp.parametro_balanca_item (id_parametro_balanca_item, id_parametro_balanca, porta) "
      "VALUES (20, 20, 'COM1');"
      "INSERT INTO kovar_pcp.tabela_pcp (id_tabela_pcp, id_linha_producao) VALUES (30, 1), (40, 1), (50, 1)");
  PgSession s(db.params("ERPUNIT2", "unit-pw-2"));
  for (const UnitName& u : kUnitNames) {
    // Gives, for example, CALL pkg_pallet.alocar_pallet(1, 1, 1). The server refuses CALL for a
    // function and SELECT for a procedure, so a wrong procedure flag in the table shows up as a
    // failure too.
    const std::string sql =
        std::string(u.procedure ? "CALL " : "SELECT ") + serverUnitName(u.name) + "(" + u.args + ")";
    s.exec("BEGIN");  // each call leaves nothing behind for the next
    try {
      s.exec(sql);
    } catch (const std::runtime_error& e) {
      // Records the failure without leaving the loop, so one run reports every name that does not
      // work.
      ADD_FAILURE() << u.name << ": " << sql << ": " << e.what();
    }
    // Needed after a failure as much as after a success: a failed statement leaves the transaction
    // aborted, and the server would reject everything that follows until it ends.
    s.exec("ROLLBACK");
  }
}

// ---- the server's date inside a transaction ------------------------------------

// What the units and the tables' defaults stamp as the server's current date is
// the time of the statement, not the start of the transaction around it.
TEST(ServerDate, StampsWrittenInsideATransactionAreTheTimeOfTheStatement) {
  // Another database of its own, because the test uses ids that cases of StoredUnits use too, such
  // as order 51 and box 81.
  testsupport::TestDatabase db;
  db.createLoginRole("ERPUNIT3", "unit-pw-3");
  grantUnitRights(db, "ERPUNIT3");
  db.exec(kCommonData);
  // Gives each unit something to stamp: layout 10, and order 51, whose only item is closed so that
  // encerra_ordem_producao really closes it. With the workflow switched off, estorna_lote_entrada
  // reverses the box at once; switched on, it would only queue a request and leave no reversal
  // date to read.
  db.exec(
      "INSERT INTO kovar_ven.layout_exp (id_layout_exp, descricao, ativo) VALUES (10, 'L10', 1);"
      "INSERT INTO kovar_pcp.tabela_pcp (id_tabela_pcp, situacao) VALUES (51, 'A');"
      "INSERT INTO kovar_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, situacao) VALUES (511, 51, "
      "'C');"
      "UPDATE kovar.config_kovar SET utiliza_wf_producao = 0");
  // A write and the query that reads back the date it left. The query is also used as a subquery
  // in parentheses, so it must give one column and at most one row, and carry no semicolon.
  struct Stamp {
    // Names the entry in failure messages only.
    const char* what;
    // One or more statements, cut apart at each semicolon; a semicolon inside a quoted text would
    // be cut as well.
    const char* write;
    const char* stamp;  // the written date
  };
  // The order matters for the first two entries, since the second copy is of box 75, which the
  // first one inserts. Where a write leaves two dates, least picks the older, so a single date
  // taken from the transaction's start is enough to fail the entry.
  const Stamp stamps[] = {
      {"box defaults",
       "INSERT INTO kovar_pcp.lote_entrada (id_lote_entrada, numero_caixa, codigo_almoxarifado) "
     "VALUES (75, '000075', 1)",
       "SELECT least(data_etiqueta, data_criacao) FROM kovar_pcp.lote_entrada WHERE id_lote_entrada = 75"},
      {"second copy default", "INSERT INTO kovar_pcp.segunda_via (id_lote_entrada) VALUES (75)",
       "SELECT data_criacao FROM kovar_pcp.segunda_via WHERE id_lote_entrada = 75"},
      {"setar_data_utilizacao", "CALL pkg_layout_exp.setar_data_utilizacao(10)",
       "SELECT data_utilizacao FROM kovar_ven.layout_exp WHERE id_layout_exp = 10"},
      {"encerra_ordem_producao", "CALL pkg_tabela_pcp.encerra_ordem_producao(51)",
       "SELECT data_encerramento FROM kovar_pcp.tabela_pcp WHERE id_tabela_pcp = 51"},
      {"estorna_lote_entrada", "CALL pkg_lote_entrada.estorna_lote_entrada(81, 1)",
       "SELECT least(l.data_estorno, c.data_criacao) FROM kovar_pcp.lote_entrada l"
       "  JOIN kovar_pcp.conta_corrente_lote c USING (id_lote_entrada) WHERE l.id_lote_entrada = 81"},
      {"undone label",
       "CALL pkg_lote_entrada.set_v_cancelando_impressao(1);"
       "CALL pkg_lote_entrada.set_v_motivo_nao_impressao('04-Falha na impressão');"
       "DELETE FROM kovar_pcp.lote_entrada WHERE id_lote_entrada = 72;"
       "CALL pkg_lote_entrada.set_v_cancelando_impressao(0)",
       "SELECT data_criacao FROM kovar_pcp.lote_entrada_nao_impresso WHERE id_lote_entrada = 72"},
  };
  PgSession s(db.params("ERPUNIT3", "unit-pw-3"));
  // One transaction surrounds all the entries. transaction_timestamp() stays at its start
  // throughout, which gives every comparison below the same reference; a COMMIT in between would
  // move it.
  s.exec("BEGIN");
  // The clock moves on past the transaction's start, whose second the stamps
  // would otherwise carry.
  s.exec("SELECT pg_sleep(1.2)");
  for (const Stamp& st : stamps) {
    std::istringstream statements(st.write);
    // PgSession sends statements through PQexecParams, which accepts only one at a time, so the
    // undone label's four go out one by one. A failure ends the test at once, since the aborted
    // transaction could not run the remaining entries anyway.
    for (std::string one; std::getline(statements, one, ';');) ASSERT_NO_THROW(s.exec(one)) << st.what;
    // The limit of 0.6 seconds tells the two clocks apart even when a stamp is rounded to whole
    // seconds, which shifts it by up to 0.5. A stamp from the transaction's start reaches at most
    // start + 0.5 and fails; one from the statement, at least 1.2 later, is no less than start +
    // 0.7 and passes. With a start at 10:00:00.4 the limit is 10:00:01.0: the start rounds to
    // 10:00:00, the statement at 10:00:01.6 to 10:00:02. A NULL stamp makes the comparison NULL,
    // which is not "t", so it fails as well.
    EXPECT_EQ(s.scalar(std::string("SELECT (") + st.stamp +
                       ") >= transaction_timestamp()::timestamp + interval '0.6 second'"),
              Value("t"))
        << st.what << ": " << s.scalar(st.stamp).value_or("NULL");
  }
  s.exec("ROLLBACK");
}

// Runs the rows of kCases against one database created for the whole suite. Whatever a case
// commits is there for the next one, while settings of the session end with it, because each case
// opens its own PgSession.
class StoredUnits : public ::testing::TestWithParam<UnitCase> {
 protected:
  static void SetUpTestSuite() {
    db_ = std::make_unique<testsupport::TestDatabase>();
    // The role comes first, since the grants name it, and the sessions of the cases log in with
    // this same name and password.
    db_->createLoginRole("ERPUNIT1", "unit-pw-1");
    grantUnitRights(*db_, "ERPUNIT1");
    db_->exec(kCommonData);
  }
  // Drops the database object when the suite ends instead of leaving it to the destruction of
  // statics at program exit.
  static void TearDownTestSuite() { db_.reset(); }
  static inline std::unique_ptr<testsupport::TestDatabase> db_;
};

// Writes a row as one line, so that two rows can be compared and a mismatch read directly in the
// report. Text is quoted and NULL is not: {"1", kNull} gives '1' NULL, which differs from a row
// holding the text NULL. A missing or extra column changes the line too.
std::string show(const std::vector<Value>& row) {
  std::string out;
  for (const auto& v : row) out += (v ? "'" + *v + "'" : std::string("NULL")) + " ";
  return out;
}

// Takes one case through setup, calls and check. The setup goes through the database object and is
// in place before the login role's session opens; the calls and the check then share that session.
// A case that expects an error ends inside the loop, at its last call.
TEST_P(StoredUnits, CallableWithTheCallersArguments) {
  const UnitCase& c = GetParam();
  // Looks at the first character, so an empty string skips the step; the pointer itself must not
  // be null.
  if (*c.setup) db_->exec(c.setup);
  // A new connection for each case. The case that finds get_empresa null before set_empresa
  // depends on this, as a session kept from another case could already have a company.
  PgSession s(db_->params("ERPUNIT1", "unit-pw-1"));
  for (size_t i = 0; i < c.calls.size(); ++i) {
    const bool last = i + 1 == c.calls.size();
    // Only the last call may fail. The ones before it prepare the ground, as in the case that sets
    // a reason of 4001 characters and then deletes the box, and go through the check for success
    // below.
    if (c.error && last) {
      try {
        s.exec(c.calls[i].sql, c.calls[i].params);
        ADD_FAILURE() << "no error from: " << c.calls[i].sql;
      } catch (const std::runtime_error& e) {
        // A search within the text, because the table often gives just the telling part, such as
        // "já aguarda aprovação". query throws the server's primary message, so details and
        // context lines are not searched when the server sent one.
        EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
      }
      // Leaves before the check, whose statement is empty in these cases.
      return;
    }
    // Stops the case at the first unexpected error, since the check would only report what follows
    // from it.
    ASSERT_NO_THROW(s.exec(c.calls[i].sql, c.calls[i].params)) << c.calls[i].sql;
  }
  // Declared outside the macro, which runs its statement in a block of its own; a variable
  // declared in there would be gone afterwards.
  std::vector<erptest::Row> rows;
  ASSERT_NO_THROW(rows = s.query(c.check.sql, c.check.params)) << c.check.sql;
  // Has to be fatal, because front() on an empty vector is undefined.
  ASSERT_FALSE(rows.empty()) << c.check.sql;
  // Only the first row is compared; further rows are ignored, so a check that is about several
  // rows gathers them into one with count or string_agg.
  EXPECT_EQ(show(rows.front()), show(c.expected));
}

// Test names may hold only letters, digits and underscores and must be unique. The case's name is
// adapted to that and its position put in front, so the first case becomes
// 0_set_nls_parameters_sets_the_day_first_date_input. The position keeps two names apart that
// differ only in punctuation, but it shifts when a row is inserted above, so a filter on the
// number does not last.
INSTANTIATE_TEST_SUITE_P(Erp, StoredUnits, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<UnitCase>& info) {
                           std::string n;
                           // Goes byte by byte; the cast keeps isalnum defined for bytes above
                           // 127, such as those of accented letters in UTF-8.
                           for (const char* p = info.param.name; *p; ++p)
                             n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return std::to_string(info.index) + "_" + n;
                         });

}  // namespace
