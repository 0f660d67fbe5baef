// The two weighing entry screens against the database: the stock-control
// version check, the lines and the default line, the station's scale row,
// the day's totals, the search for the active order before a weighing
// screen opens (which screen, read-only or not), the empty working date,
// the graphics upload's layout keys and the blocked address.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "db/database.h"
#include "frame/u_kovar.h"
#include "peripherals/u_impressaoetiquetainternagrf.h"
#include "rtl/datetime.h"
#include "testsupport/frame_db_suite.h"
#include "ui/application.h"
#include "ui/seam.h"
#include "weighing/u_pesagemdetalhe.h"
#include "weighing/u_pesagemgancheira.h"
#include "weighing/u_quarteio.h"

namespace {

// Drives both entry screens through their real buttons and menu items, while a ui::seam::Scope
// records each message or form shown and supplies prepared answers, so that nothing waits for an
// operator. A test usually opens a screen with abre, picks a line with escolheLinha, runs a
// command through executa and then checks the screen's fields and the list of what was shown. The
// suite's rows are inserted once and shared. Tests that change the common lines, links or active
// orders put them back before they end, because other tests expect the same default line and the
// same order for each line.
const char* const kTelas[] = {"F_QuarteioDetalhe", "F_PesagemGancheiraDetalhe",
                              "F_PesagemGancheiraDetalheCorteMenor", "F_PesagemGancheiraMontagemPallet"};

// Holds the shared rows and the helpers. The two screens live in the globals F_Quarteio and
// F_PesagemGancheira, so at most one of each is open at a time, and what the screens have in
// common is reached through their base TF_EntradaPesagem.
class EntradaPesagem : public FrameDbSuite {
 protected:
  static void SetUpTestSuite() {
    FrameDbSuite::SetUpTestSuite();
    tdb().exec(QStringLiteral(R"SQL(
INSERT INTO kovar.config_kovar (id_config_kovar, versao_controle_estoque) VALUES (1, 2);
INSERT INTO kovar_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'EMPRESA 1'), (2, 'EMPRESA 2'), (3, 'EMPRESA 3');
INSERT INTO kovar.usuario_empresa (usuario, codigo_empresa) VALUES ('OPER1', 1), ('OPER1', 2);
INSERT INTO kovar_mat.almoxarifado (codigo_almoxarifado, descricao, codigo_empresa)
VALUES (1, 'ALMOX 1', 1), (2, 'ALMOX 2', 2);
INSERT INTO kovar_pcp.linha_producao (id_linha_producao, descricao, codigo_empresa, codigo_fabrica, tipo_processo,
                                      ativa, codigo_almoxarifado_producao, id_endereco_almoxarifado,
                                      dias_limite_data_abate, desativar_controle_pc_produz)
VALUES (10, 'LINHA QUARTEIO A', 1, '01', 'T', 1, 1, 5, 30, 0),
       (11, 'LINHA QUARTEIO B', 1, '01', 'T', 1, 1, 5, 30, 0),
       (12, 'LINHA INATIVA', 1, '01', 'T', 0, 1, 5, 30, 0),
       (13, 'LINHA OUTRA EMPRESA', 3, '01', 'T', 1, 1, 5, 30, 0),
       (14, 'LINHA SEM VINCULO', 1, '01', 'T', 1, 1, 5, 30, 0),
       (15, 'LINHA TENDAL VAZIA', 1, '01', 'T', 1, 1, 5, 30, 0),
       (21, 'DESOSSA COM ORDEM', 1, '01', 'D', 1, 1, 5, 30, 1),
       (22, 'DESOSSA SEM ORDEM', 1, '01', 'D', 1, 1, 5, 30, 1),
       (23, 'ABATE', 1, '01', 'M', 1, 1, 5, 30, 0);
INSERT INTO kovar_pcp.usuario_linha_producao (id_linha_producao, usuario)
VALUES (10, 'OPER1'), (11, 'OPER1'), (12, 'OPER1'), (15, 'OPER1'), (13, 'OPER1'), (21, 'OPER1'), (22, 'OPER1'), (23, 'OPER1'),
       (14, 'OPER2');
INSERT INTO kovar_pcp.parametro_balanca (id_parametro_balanca, codigo_empresa, estacao, balanca, caracter_estab,
                                         caracter_zerada, sleep, tamanho_string, inicio_string, fim_string,
                                         numero_decimais)
VALUES (1, 1, 'ESTACAO01', 'toledo', 'E', 'Z', 100, 12, 2, 8, 3),
       (2, 2, 'ESTACAO02', 'lider', 'S', 'U', 0, 6, 1, 6, 2);
INSERT INTO kovar_pcp.balanca (id_balanca, nome_modelo_balanca, rotina) VALUES (1, 'TOLEDO', NULL);
INSERT INTO kovar_pcp.parametro_balanca_item (id_parametro_balanca_item, id_parametro_balanca, id_balanca, padrao)
VALUES (7, 1, 1, 1), (8, 1, 1, 0);
INSERT INTO kovar_ven.layout_exp (id_layout_exp, descricao, ativo) VALUES (1, 'QUARTEIO', 1), (2, 'GANCHEIRA', 0);
INSERT INTO kovar_pcp.parametros (id_parametros, codigo_empresa, layout_quarteio, layout_gancheira,
                                  tipo_mov_quarteio_entrada, limite_peso_minimo_quarteio)
VALUES (1, 1, 1, 2, 51, NULL);
INSERT INTO kovar_mat.tipo_movimentacao (codigo_tipo_movimentacao, descricao, especie_relacionada)
VALUES (51, 'ENTRADA QUARTEIO', 'QRT');
INSERT INTO kovar_pcp.pacote_grf (id_pacote_grf, descricao) VALUES (1, 'LOGO'), (2, 'SIF');
INSERT INTO kovar_ven.layout_exp_grf (id_layout_exp, id_pacote_grf) VALUES (1, 1), (2, 2);

INSERT INTO kovar_pcp.familia (id_familia, descricao, codigo_familia) VALUES (1, 'TRASEIRO', 'F01'), (2, 'DIANTEIRO', 'F02');
INSERT INTO kovar_pcp.grupo (id_grupo, descricao, id_familia, codigo_grupo)
VALUES (1, 'PICANHA', 1, 'G2'), (2, 'ALCATRA', 1, 'G1'), (3, 'PALETA', 2, 'G3');
INSERT INTO kovar_pcp.tabela_pcp (id_tabela_pcp, descricao, codigo_empresa, id_linha_producao, situacao, origem,
                                  prioridade, id_familia, data_encerramento)
VALUES (100, 'QUARTEIO', 1, 10, 'A', 'T', NULL, 1, NULL),
       (101, 'QUARTEIO PARADA', 1, 11, 'A', 'T', NULL, 1, NULL),
       (200, 'TENDAL PRIORIDADE 5', 1, 11, 'A', 'T', 5, 2, NULL),
       (210, 'DESOSSA', 1, 21, 'A', 'P', 1, 2, NULL),
       (211, 'DESOSSA CANCELADA', 1, 21, 'C', 'P', 0, 1, NULL),
       (212, 'DESOSSA ENCERRADA', 1, 21, 'A', 'P', 0, 1, LOCALTIMESTAMP(0)),
       (220, 'TENDAL NA DESOSSA', 1, 22, 'A', 'T', 1, 1, NULL);
INSERT INTO kovar_pcp.historico_horas_tabela_pcp (id_historico_horas_tabela_pcp, id_tabela_pcp, situacao,
                                                  data_inicio, data_fim)
VALUES (1, 100, 'A', LOCALTIMESTAMP(0), NULL),
       (2, 101, 'A', LOCALTIMESTAMP(0), LOCALTIMESTAMP(0)),
       (3, 200, 'A', LOCALTIMESTAMP(0), NULL),
       (5, 210, 'A', LOCALTIMESTAMP(0), NULL),
       (6, 211, 'A', LOCALTIMESTAMP(0), NULL),
       (7, 212, 'A', LOCALTIMESTAMP(0), NULL),
       (8, 220, 'A', LOCALTIMESTAMP(0), NULL);
)SQL"));
  }

  // ClientName gives the station and has to be set before a screen opens, because showing it reads
  // the scale row. It is in lower case while the table holds 'ESTACAO01', so each test also
  // depends on the name being matched in upper case. The company set here is the login's company.
  void SetUp() override {
    FrameDbSuite::SetUp();
    qputenv("ClientName", "estacao01");
    exec(QStringLiteral("CALL pkg_kovar.set_empresa(1)"));
  }
  // Deleting a null pointer does nothing, so tests that already deleted their screens pass through
  // here as well. The globals must be null afterwards, or the next test would start with a pointer
  // to a destroyed form. The version goes back to 2 because any other value makes the screens
  // refuse to open.
  void TearDown() override {
    delete F_Quarteio;
    delete F_PesagemGancheira;
    EXPECT_EQ(F_Quarteio, nullptr);
    EXPECT_EQ(F_PesagemGancheira, nullptr);
    qunsetenv("ClientName");
    exec(QStringLiteral("UPDATE kovar.config_kovar SET versao_controle_estoque = 2"));
    FrameDbSuite::TearDown();
  }

  // Creates and shows a screen as the export does (modeless); what it shows
  // on the way is kept in mostradas.
  template <class T>
  static T* abre(T*& global, std::vector<ui::seam::Shown>* mostradas = nullptr) {
    // The scope has to exist before the form is created, so that a message shown during creation
    // or show is recorded and does not block the test. Without the mostradas argument such
    // messages are simply dropped.
    ui::seam::Scope scope;
    ui::Application::instance().CreateForm(global);
    global->show();
    // Lets queued work run before anything is checked. A refused screen closes only after it has
    // been shown, so it could still look visible without this.
    QApplication::processEvents();
    if (mostradas) *mostradas = scope.shown();
    return global;
  }

  // Runs a command with every weighing screen answered (closed) and returns
  // what was shown.
  static std::vector<ui::seam::Shown> executa(const std::function<void()>& comando) {
    // The answers have to be in place before the command runs, since a weighing screen opens
    // inside the click and the call returns only once it is closed. The list covers all four
    // screens, so a command that opens the wrong one ends as a failed comparison and not as a test
    // that hangs.
    ui::seam::Scope scope;
    for (const char* tela : kTelas) ui::seam::answerForm(QString::fromLatin1(tela), ui::mrCancel);
    // The boning screen asks for its printer port as it opens.
    ui::seam::answerForm(QStringLiteral("F_PesagemGancheiraImpressora"), ui::mrCancel);
    comando();
    return scope.shown();
  }
  // What the entry screen showed, up to the weighing screen it opened: what
  // that one shows while it is up is its own.
  static QStringList nomes(const std::vector<ui::seam::Shown>& v) {
    QStringList n;
    for (const auto& s : v) {
      n << s.name;
      // The weighing screen's own name is kept and the list stops after it. A message followed by
      // F_QuarteioDetalhe gives those two names, whatever that screen showed later.
      if (std::find(std::begin(kTelas), std::end(kTelas), s.name) != std::end(kTelas)) break;
    }
    return n;
  }

  // setKeyValue must report success, so a line missing from the combo is caught here. A failed
  // ASSERT leaves only this helper, and the calling test carries on with the line that was
  // selected before.
  static void escolheLinha(TF_EntradaPesagem* tela, int linha) {
    ASSERT_TRUE(tela->cmbLinha->setKeyValue(rtl::Variant(linha)));
  }
};

}  // namespace

TEST_F(EntradaPesagem, TheScreensHaveTheirCaptionsButtonsAndMenu) {
  abre(F_Quarteio);
  abre(F_PesagemGancheira);
  EXPECT_EQ(F_Quarteio->windowTitle(), QStringLiteral("Pesagem do Quarteio"));
  EXPECT_EQ(F_PesagemGancheira->windowTitle(), QStringLiteral("Pesagem Gancheira"));
  EXPECT_EQ(F_Quarteio->B_Localiza->text(), QStringLiteral("&Localizar"));
  EXPECT_EQ(F_Quarteio->btnPesagem->text(), QStringLiteral("&Pesagem"));
  EXPECT_EQ(F_Quarteio->B_CarregarGRF->text(), QStringLiteral("&Carregar GRF"));
  EXPECT_EQ(F_PesagemGancheira->btnCarregarGRF->text(), QStringLiteral("&Carregar GRF"));
  EXPECT_EQ(F_PesagemGancheira->btnMontarGancheira->text(), QStringLiteral("&Montar Gancheira"));
  EXPECT_EQ(F_Quarteio->Localizar1->text(), QStringLiteral("&Localizar"));
  EXPECT_EQ(F_Quarteio->Pesagem1->text(), QStringLiteral("&Pesagem"));
  EXPECT_EQ(F_Quarteio->edtDataMovimento->objectName(), QStringLiteral("edtDataMovimento"));
  EXPECT_EQ(F_Quarteio->cmbLinha->objectName(), QStringLiteral("cmbLinha"));
  F_Quarteio->edtDataMovimento->Clear();
  // An empty date still shows its mask: two blanks, two blanks and four blanks around the slashes.
  // Code that looks for a missing date cannot rely on the text being empty.
  EXPECT_EQ(F_Quarteio->edtDataMovimento->Text(), QStringLiteral("  /  /    "));
}

TEST_F(EntradaPesagem, AStockControlVersionOtherThanTwoRefusesTheScreenWhichClosesOnceShown) {
  struct {
    const char* versao;
    bool recusa;
  } casos[] = {{"2", false}, {"1", true}, {"3", true}, {"NULL", true}};
  for (const auto& c : casos) {
    // The value goes in without quotes, so the text NULL becomes a real SQL NULL, which is refused
    // just like 1 and 3.
    exec(QStringLiteral("UPDATE kovar.config_kovar SET versao_controle_estoque = %1")
             .arg(QLatin1String(c.versao)));
    for (int g = 0; g < 2; ++g) {
      std::vector<ui::seam::Shown> mostradas;
      // Both branches are cast to the common base because a conditional expression needs one type
      // for its two results. Here g = 0 is the quartering screen and g = 1 the hook screen.
      TF_EntradaPesagem* tela = g ? static_cast<TF_EntradaPesagem*>(abre(F_PesagemGancheira, &mostradas))
                                  : static_cast<TF_EntradaPesagem*>(abre(F_Quarteio, &mostradas));
      const QString onde = QStringLiteral("versao %1 tela %2").arg(QLatin1String(c.versao)).arg(g);
      EXPECT_EQ(tela->Recusada(), c.recusa) << qPrintable(onde);
      if (c.recusa) {
        ASSERT_EQ(mostradas.size(), 1u) << qPrintable(onde);
        EXPECT_EQ(mostradas[0].kind, QStringLiteral("MessageDlg"));
        EXPECT_EQ(
            mostradas[0].text,
            QStringLiteral("Operação não permitida para Versão de Controle de Estoque diferente de 2!"));
        // Nothing else was read: the lines were never opened.
        EXPECT_FALSE(tela->Q_Linha->Active()) << qPrintable(onde);
        EXPECT_FALSE(tela->isVisible()) << qPrintable(onde);
      } else {
        EXPECT_TRUE(mostradas.empty()) << qPrintable(onde);
        EXPECT_TRUE(tela->Q_Linha->Active());
        EXPECT_TRUE(tela->isVisible()) << qPrintable(onde);
      }
      // Each round needs a newly created screen, so that the version just written is the one
      // checked. Deleting it also clears the global before the next abre.
      delete tela;
    }
  }
}

TEST_F(EntradaPesagem, TheLinesAreTheUsersActiveLinesOfPermittedCompaniesAndTheDefaultIsChosen) {
  TF_Quarteio* q = abre(F_Quarteio);
  TF_PesagemGancheira* g = abre(F_PesagemGancheira);
  const auto linhas = [](TF_EntradaPesagem* t) {
    QStringList v;
    for (int i = 0; i < t->cmbLinha->count(); ++i) v << t->cmbLinha->itemText(i);
    return v;
  };
  EXPECT_EQ(linhas(q), (QStringList{"LINHA QUARTEIO A", "LINHA QUARTEIO B", "LINHA TENDAL VAZIA"}));
  EXPECT_EQ(linhas(g), (QStringList{"DESOSSA COM ORDEM", "DESOSSA SEM ORDEM", "LINHA QUARTEIO A",
                                    "LINHA QUARTEIO B", "LINHA TENDAL VAZIA"}));
  // The company's first line, which the user works on.
  EXPECT_EQ(q->cmbLinha->KeyValue().toInt(), 10);
  EXPECT_EQ(q->Q_Linha->FieldByName(QStringLiteral("ID_LINHA_PRODUCAO")).AsInteger(), 10);
  EXPECT_EQ(g->cmbLinha->KeyValue().toInt(), 10);
  EXPECT_EQ(g->Q_Linha->FieldByName(QStringLiteral("TIPO_PROCESSO")).AsString(), QStringLiteral("T"));
  // The working date is the server's day.
  ASSERT_TRUE(q->edtDataMovimento->Date().has_value());
  // The server's time carries a fraction of a day and the working date does not, so it is
  // truncated before comparing.
  EXPECT_EQ(q->edtDataMovimento->Date()->days, rtl::Trunc(DataHoraServidor().days));
  // The quartering parameters of the login's company, with their defaults.
  EXPECT_EQ(q->Q_Parametros->FieldByName(QStringLiteral("LIMITE_PESO_MINIMO_QUARTEIO")).AsFloat(), 50);
  EXPECT_EQ(q->Q_Parametros->FieldByName(QStringLiteral("PECAS_MAXIMA_GANCHEIRA")).AsFloat(), 0);
  EXPECT_EQ(q->Q_Parametros->FieldByName(QStringLiteral("LIMITE_TEMPO_ESTORNO_ETIQUETA")).AsFloat(), 5);
  // The parameter row holds only movement type 51; the species 'QRT' is looked up from that type.
  EXPECT_EQ(q->Q_Parametros->FieldByName(QStringLiteral("ESPECIE_MOV_ENTRADA")).AsString(),
            QStringLiteral("QRT"));
  EXPECT_EQ(q->Q_Parametros->FieldByName(QStringLiteral("ATIVO_QUARTEIO")).AsInteger(), 1);
  // Layout 2, the hook layout, is stored as inactive, while layout 1 above is active. The flag
  // follows the layout's own row.
  EXPECT_EQ(g->Q_Parametros->FieldByName(QStringLiteral("ATIVO_GANCHEIRA")).AsInteger(), 0);
  // The graphics of the quartering layout, and on the hook screen of both
  // layouts (key 33).
  EXPECT_EQ(q->Q_Grf->RecordCount(), 1);
  EXPECT_EQ(g->Q_GRF->RecordCount(), 2);
  delete q;
  delete g;

  // A user whose lines do not hold the default sees no line chosen; one
  // linked to no quartering line sees none at all.
  exec(QStringLiteral("DELETE FROM kovar_pcp.usuario_linha_producao WHERE id_linha_producao = 10"));
  q = abre(F_Quarteio);
  EXPECT_EQ(linhas(q), (QStringList{"LINHA QUARTEIO B", "LINHA TENDAL VAZIA"}));
  EXPECT_TRUE(q->cmbLinha->KeyValue().isNull());
  delete q;
  exec(QStringLiteral("DELETE FROM kovar_pcp.usuario_linha_producao WHERE id_linha_producao IN (11, 15)"));
  q = abre(F_Quarteio);
  EXPECT_EQ(q->cmbLinha->count(), 0);
  delete q;
  exec(QStringLiteral(
      "INSERT INTO kovar_pcp.usuario_linha_producao VALUES (10, 'OPER1'), (11, 'OPER1'), (15, 'OPER1')"));
}

// The scale row is found by station name and by the company of the chosen line, and its values are
// copied into fields of the screen. Both showing the screen and pressing Localizar repeat the
// search, and a search that finds nothing must clear the old copies, or the screen would keep the
// settings of another scale.
TEST_F(EntradaPesagem, LocalizarCopiesTheStationsScaleRowOrWarnsThatTheStationHasNone) {
  TF_Quarteio* q = abre(F_Quarteio);
  EXPECT_TRUE(q->parametro_balanca);
  // Stored as 'toledo'; the copy is in upper case.
  EXPECT_EQ(q->Balanca, QStringLiteral("TOLEDO"));
  EXPECT_EQ(q->caracter_estab, QStringLiteral("E"));
  EXPECT_EQ(q->caracter_zerada, QStringLiteral("Z"));
  EXPECT_EQ(q->sleep, 100);
  EXPECT_EQ(q->tamanho_string, 12);
  EXPECT_EQ(q->inicio_string, 2);
  EXPECT_EQ(q->fim_string, 8);
  EXPECT_EQ(q->numero_decimais, 3);
  // The default item of the station and its model (routine 'F' when unset).
  EXPECT_EQ(q->Q_Parametro_Balanca->FieldByName(QStringLiteral("ID_PARAMETRO_BALANCA_ITEM")).AsInteger(), 7);
  EXPECT_EQ(q->Q_Parametro_Balanca->FieldByName(QStringLiteral("ROTINA")).AsString(), QStringLiteral("F"));

  // Another station: the warning names it, the copies are cleared.
  qputenv("ClientName", "estacao99");
  // The hook screen is first opened here, already under the unknown station, and abre drops the
  // warning of that first show. Hiding and showing again inside a recorded scope gives both
  // screens exactly one warning to check.
  for (TF_EntradaPesagem* tela :
       {static_cast<TF_EntradaPesagem*>(q), static_cast<TF_EntradaPesagem*>(abre(F_PesagemGancheira))}) {
    tela->hide();
    std::vector<ui::seam::Shown> mostradas;
    {
      ui::seam::Scope scope;
      tela->show();  // the show reads the station's name again
      QApplication::processEvents();
      mostradas = scope.shown();
    }
    ASSERT_EQ(mostradas.size(), 1u);
    EXPECT_EQ(mostradas[0].kind, QStringLiteral("MessageDlg"));
    EXPECT_EQ(mostradas[0].text,
              QStringLiteral(
                  "Terminal: ESTACAO99. É necessário parametrizar a Balança / Leitor para esta estação!"));
    EXPECT_FALSE(tela->parametro_balanca);
    // For the quartering screen this shows a real reset, since it held TOLEDO and a sleep of 100
    // before the station changed.
    EXPECT_TRUE(tela->Balanca.isEmpty());
    EXPECT_TRUE(tela->caracter_estab.isEmpty());
    EXPECT_EQ(tela->sleep, 0);
    EXPECT_EQ(tela->numero_decimais, 0);
    // The rest of the show still ran.
    EXPECT_TRUE(tela->Q_Parametros->Active());
  }

  // The station's row of the line's company: ESTACAO02 belongs to company
  // 2, so the default line (company 1) does not find it and a line of
  // company 2 does.
  qputenv("ClientName", "estacao02");
  exec(QStringLiteral("UPDATE kovar_pcp.linha_producao SET codigo_empresa = 2 WHERE id_linha_producao = 11"));
  q->hide();
  {
    ui::seam::Scope scope;
    q->show();
    QApplication::processEvents();
    ASSERT_EQ(scope.shown().size(), 1u);
    EXPECT_TRUE(scope.shown()[0].text.startsWith(QStringLiteral("Terminal: ESTACAO02.")));
  }
  EXPECT_FALSE(q->parametro_balanca);
  // Choosing the line does not need to report anything; the click on Localizar below is what
  // searches again, now with company 2.
  escolheLinha(q, 11);
  {
    ui::seam::Scope scope;
    q->B_Localiza->click();
    EXPECT_TRUE(scope.shown().empty());
  }
  EXPECT_TRUE(q->parametro_balanca);
  EXPECT_EQ(q->Balanca, QStringLiteral("LIDER"));
  // Station ESTACAO02 has a parameter row but no scale items. The row is still found and the
  // missing item reads 0, so a station without items is not treated as one without a scale.
  EXPECT_EQ(q->Q_Parametro_Balanca->FieldByName(QStringLiteral("ID_PARAMETRO_BALANCA_ITEM")).AsInteger(), 0);
  exec(QStringLiteral("UPDATE kovar_pcp.linha_producao SET codigo_empresa = 1 WHERE id_linha_producao = 11"));
}

TEST_F(EntradaPesagem, LocalizarFillsTheDaysTotalsOfTheLine) {
  tdb().exec(QStringLiteral(R"SQL(
INSERT INTO kovar_ven.produto (sequencial_produto, codigo_produto, descricao)
VALUES (1, 2001, 'QUARTO TRASEIRO'), (2, 2002, 'QUARTO DIANTEIRO');
INSERT INTO kovar_pcp.lote_entrada (id_lote_entrada, quantidade, id_tabela_pcp)
VALUES (1, 1, NULL), (3, 2, NULL), (11, 1, 201), (12, 1, 201), (13, 1, 201), (15, 1, 200), (16, 1, 200);
INSERT INTO kovar_pcp.pallet (id_pallet, data_alocacao)
VALUES (1, '2026-03-10 14:00'), (2, '2026-03-09 14:00'), (3, NULL);
INSERT INTO kovar_pcp.quarteio (id_quarteio, codigo_almoxarifado, sequencial_produto, data_movimentacao, peso, tara,
                                id_linha_producao, origem, id_lote_entrada, id_pallet, data_estorno)
VALUES
  -- quartering, line 10, 10/03/2026
  (1, 1, 1, '2026-03-10 08:00', 100, 2, 10, 'Q', 1, NULL, NULL),
  (2, 1, 1, '2026-03-10 23:59:59', 110, 2, 10, 'Q', NULL, NULL, NULL),
  (3, 1, 2, '2026-03-10 00:00', 90, 1.5, 10, 'Q', 3, NULL, NULL),
  (4, 1, 1, '2026-03-10 09:00', 500, 2, 10, 'Q', NULL, NULL, '2026-03-10 09:10'),
  (5, 1, 1, '2026-03-11 00:00', 500, 2, 10, 'Q', NULL, NULL, NULL),
  (6, 2, 1, '2026-03-10 10:00', 500, 2, 10, 'Q', NULL, NULL, NULL),
  (7, 1, 1, '2026-03-10 10:00', 500, 2, 11, 'Q', NULL, NULL, NULL),
  (8, 1, 1, '2026-03-10 10:00', 500, 2, 10, 'G', NULL, NULL, NULL),
  -- racks and boning, line 11
  (11, 1, 1, '2026-03-09 10:00', 50, 1, 11, 'G', 11, 1, NULL),
  (12, 1, 1, '2026-03-10 10:00', 70, 1, 11, 'G', 12, 2, NULL),
  (13, 1, 1, '2026-03-10 10:00', 60, 1, 11, 'G', 13, 3, NULL),
  (14, 1, 2, '2026-03-10 11:00', 30, 0, 11, 'C', NULL, 3, NULL),
  (15, 1, 2, '2026-03-10 12:00', 40, 1, 11, 'G', 15, NULL, NULL),
  (16, 1, 2, '2026-03-10 12:00', 40, 1, 11, 'G', 16, NULL, '2026-03-10 12:05'),
  (17, 1, 2, '2026-03-10 12:00', 40, 1, 11, 'Q', NULL, NULL, NULL);
)SQL"));
  // Comparison is member by member and exact, doubles included. That works because the weights
  // used are whole numbers or halves, which a double holds exactly; a value such as 0.1 could fail
  // on rounding.
  struct Linha {
    QString op, produto, descricao;
    double pecas, bruto, liquido;
    bool operator==(const Linha&) const = default;
  };
  const auto totais = [](TF_EntradaPesagem* t) {
    std::vector<Linha> v;
    db::Query* q = t->Q_Quarteio;
    // Only the hook screen's query has an order column. A "-" marks its absence, which keeps it
    // apart from the empty text of a piece that has no order.
    const bool op = q->fieldIndex(QStringLiteral("OP")) >= 0;
    for (q->First(); !q->Eof(); q->Next())
      v.push_back({op ? q->FieldByName(QStringLiteral("OP")).AsString() : QStringLiteral("-"),
                   q->FieldByName(QStringLiteral("Produto")).AsString(),
                   q->FieldByName(QStringLiteral("Descrição")).AsString(),
                   q->FieldByName(QStringLiteral("Qtde. Peças")).AsFloat(),
                   q->FieldByName(QStringLiteral("Peso Bruto")).AsFloat(),
                   q->FieldByName(QStringLiteral("Peso Líquido")).AsFloat()});
    // The grid must show as many rows as the query holds, so a grid left with the previous result
    // fails here too.
    EXPECT_EQ(t->DBGrid1->model()->rowCount(), q->RecordCount());
    return v;
  };
  const auto localiza = [](TF_EntradaPesagem* t, int linha) {
    escolheLinha(t, linha);
    // A fixed date is used in place of the server's day that the screen starts with, because the
    // pieces were inserted for 10/03/2026.
    t->edtDataMovimento->setDate(rtl::EncodeDate(2026, 3, 10));
    ui::seam::Scope scope;
    t->B_Localiza->click();
  };

  TF_Quarteio* q = abre(F_Quarteio);
  localiza(q, 10);
  // Not reversed, of the day, of the line, of the company's warehouses; a
  // piece without a box counts one.
  EXPECT_EQ(totais(q), (std::vector<Linha>{{"-", "2002", "QUARTO DIANTEIRO", 2, 91.5, 90},
                                           {"-", "2001", "QUARTO TRASEIRO", 2, 214, 210}}));
  EXPECT_EQ(q->DBGrid1->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Produto"));

  // Another day: nothing; an empty date: nothing either.
  q->edtDataMovimento->setDate(rtl::EncodeDate(2026, 3, 12));
  q->B_Localiza->click();
  EXPECT_TRUE(totais(q).empty());
  q->edtDataMovimento->Clear();
  // An empty date raises no error and leaves no old rows behind: the search runs and returns
  // nothing.
  q->B_Localiza->click();
  EXPECT_TRUE(totais(q).empty());

  // Racks allocated on the day (whenever weighed), racks not yet allocated
  // and pieces without a rack weighed on the day; per order and product; a
  // piece without a box counts nothing.
  TF_PesagemGancheira* g = abre(F_PesagemGancheira);
  localiza(g, 11);
  // Order 201 takes piece 11, weighed the day before on rack 1 allocated that day, and piece 13,
  // on unallocated rack 3: 50 + 60 = 110 net, 112 gross. Piece 12 is out because rack 2 was
  // allocated on the 9th. Order 200 keeps piece 15, as 16 is reversed. Piece 14 has no box, hence
  // no order and a count of 0, but its 30 still counts as weight.
  EXPECT_EQ(totais(g), (std::vector<Linha>{{"200", "2002", "QUARTO DIANTEIRO", 1, 41, 40},
                                           {"201", "2001", "QUARTO TRASEIRO", 2, 112, 110},
                                           {"", "2002", "QUARTO DIANTEIRO", 0, 30, 30}}));

  // The grid's title sorts the day's totals.
  q->edtDataMovimento->setDate(rtl::EncodeDate(2026, 3, 10));
  q->B_Localiza->click();
  // Product 2002 was already first before this click, so the click on column 0 below is the one
  // that visibly reorders the rows, putting 2001 on top.
  q->CliqueTitulo(q->DBGrid1, 4);
  EXPECT_EQ(totais(q).front().produto, QStringLiteral("2002"));
  q->CliqueTitulo(q->DBGrid1, 0);
  EXPECT_EQ(totais(q).front().produto, QStringLiteral("2001"));
}

// The date is checked before any order is looked for, so a single message appears and no weighing
// screen follows. The button and the menu item of the quartering screen must behave alike, while
// the hook screen has its own wording for weighing and for assembling.
TEST_F(EntradaPesagem, PesagemWithoutAWorkingDateShowsItsMessageAndOpensNothing) {
  TF_Quarteio* q = abre(F_Quarteio);
  TF_PesagemGancheira* g = abre(F_PesagemGancheira);
  struct {
    TF_EntradaPesagem* tela;
    std::function<void()> comando;
    const char* texto;
  } casos[] = {
      {q, [q] { q->btnPesagem->click(); },
       "Não é possível iniciar a pesagem! \nInforme uma Data de Movimento!"},
      {q, [q] { q->Pesagem1->trigger(); },
       "Não é possível iniciar a pesagem! \nInforme uma Data de Movimento!"},
      {g, [g] { g->btnPesagem->click(); },
       "Não é possível iniciar pesagem! \nInforme uma Data de Movimento!"},
      {g, [g] { g->btnMontarGancheira->click(); },
       "Não é possível Montar Gancheira! \nInforme uma Data de Movimento!"},
  };
  for (const auto& c : casos) {
    // Set to true beforehand, so that finding it false afterwards proves the refused command
    // cleared it.
    c.tela->ativa = true;
    c.tela->edtDataMovimento->Clear();
    c.tela->activateWindow();
    // The window is made active again because the loop switches between two open screens and then
    // checks that focus lands on the date box.
    QApplication::setActiveWindow(c.tela);
    const auto mostradas = executa(c.comando);
    ASSERT_EQ(mostradas.size(), 1u) << c.texto;
    EXPECT_EQ(mostradas[0].kind, QStringLiteral("TF_MensagemPadrao"));
    // The message form shows its text trimmed.
    EXPECT_EQ(mostradas[0].text, QString::fromUtf8(c.texto)) << c.texto;
    EXPECT_EQ(mostradas[0].fontSize, 27);
    EXPECT_FALSE(mostradas[0].sounds.isEmpty());
    EXPECT_FALSE(c.tela->ativa);
    EXPECT_EQ(c.tela->focusWidget(), c.tela->edtDataMovimento);
  }
}

TEST_F(EntradaPesagem, PesagemFindsTheLinesActiveOrderAndOpensTheWeighingScreen) {
  TF_Quarteio* q = abre(F_Quarteio);
  TF_PesagemGancheira* g = abre(F_PesagemGancheira);
  struct {
    TF_EntradaPesagem* tela;
    int linha;
    int ordem;  // 0: none
    const char* mensagem;
    const char* abre;  // the weighing screen opened, "" none
    bool ativa;
  } casos[] = {
      // Quartering: the open Tendal order of the line; without one the
      // screen still opens, read only.
      {q, 10, 100, "", "F_QuarteioDetalhe", true},
      {q, 15, 0,
       "Não é possível iniciar a pesagem! \nNão existe Ordem de Produção Tendal ativa  para a linha 15 - "
       "LINHA TENDAL VAZIA !",
       "F_QuarteioDetalhe", false},
      // Hook racks on a Tendal line, on a boning line (origin 'P'): the
      // cancelled and closed orders do not count; without an order nothing
      // opens.
      {g, 11, 200, "", "F_PesagemGancheiraDetalhe", true},
      {g, 21, 210, "", "F_PesagemGancheiraDetalheCorteMenor", true},
      {g, 22, 0,
       "Não é possível iniciar a pesagem! \nNão existe Ordem de Produção Desossa ativa  para a linha 22 !",
       "", false},
      {g, 15, 0,
       "Não é possível iniciar a pesagem! \nNão existe Ordem de Produção Tendal ativa  para a linha 15 !", "",
       false},
  };
  for (const auto& c : casos) {
    escolheLinha(c.tela, c.linha);
    // A value that matches no order, so an unsuccessful search must actively write 0 and not leave
    // the previous order in place.
    c.tela->id_tabela_pcp = 999;
    const auto mostradas = executa([&] { c.tela->btnPesagem->click(); });
    const QString onde = QStringLiteral("linha %1").arg(c.linha);
    EXPECT_EQ(c.tela->id_tabela_pcp, c.ordem) << qPrintable(onde);
    EXPECT_EQ(c.tela->ativa, c.ativa) << qPrintable(onde);
    QStringList esperadas;
    if (*c.mensagem) esperadas << QStringLiteral("F_MensagemPadrao");
    if (*c.abre) esperadas << QString::fromLatin1(c.abre);
    EXPECT_EQ(nomes(mostradas), esperadas) << qPrintable(onde);
    if (*c.mensagem) {
      EXPECT_EQ(mostradas[0].text, QString::fromUtf8(c.mensagem)) << qPrintable(onde);
      EXPECT_EQ(mostradas[0].fontSize, 27);
      EXPECT_FALSE(mostradas[0].sounds.isEmpty());
    }
  }

  // The order's family and its groups.
  escolheLinha(q, 10);
  executa([&] { q->btnPesagem->click(); });
  EXPECT_EQ(q->id_familia, 1);
  EXPECT_EQ(q->codigo_familia, QStringLiteral("F01"));
  EXPECT_EQ(q->descricao_familia, QStringLiteral("TRASEIRO"));
  // The groups are put in order of their code and joined with a comma. They were inserted as G2
  // then G1, and G3 is missing because it belongs to family 2.
  EXPECT_EQ(q->descricao_grupos, QStringLiteral("G1 - ALCATRA, G2 - PICANHA"));
  // Quartering forgets the family of a line without an order; the hook
  // screen keeps the last one.
  escolheLinha(q, 15);
  executa([&] { q->btnPesagem->click(); });
  EXPECT_EQ(q->id_familia, 0);
  escolheLinha(g, 21);
  executa([&] { g->btnPesagem->click(); });
  EXPECT_EQ(g->id_familia, 2);
  escolheLinha(g, 22);
  executa([&] { g->btnPesagem->click(); });
  EXPECT_EQ(g->id_familia, 2);
  EXPECT_EQ(g->id_tabela_pcp, 0);
}

// Without an active order the quartering screen opens read only, and still
// goes with Sair or Esc.
TEST_F(EntradaPesagem, AReadOnlyQuarteringScreenCanBeLeft) {
  TF_Quarteio* q = abre(F_Quarteio);
  escolheLinha(q, 15);
  // Each field starts with the opposite of what is expected, so the checks fail if the handler
  // never runs or leaves a field unset.
  struct {
    bool aberta = false;
    bool sair = false;
    bool ultimaEtiqueta = true;
    bool abrirPesagem = true;
    bool fechouComEsc = false;
  } visto;
  ui::seam::Scope scope;
  // The handler runs while the weighing screen is open, the only time its buttons can be examined,
  // since the form is destroyed when the click returns. It writes into visto, which is declared
  // before the scope and so outlives it.
  ui::seam::answerForm(QStringLiteral("F_QuarteioDetalhe"), [&visto](ui::Form& f) {
    auto& t = static_cast<TF_QuarteioDetalhe&>(f);
    visto.aberta = true;
    visto.sair = t.B_Sair->isEnabled();
    visto.ultimaEtiqueta = t.btnUltimaEtiqueta->isEnabled();
    visto.abrirPesagem = t.btnAbrirPesagem->isEnabled();
    QWidget* foco = QApplication::focusWidget();
    // The key goes to the control that has the focus, as a real keystroke would, and to the form
    // itself when the focus is in another window or nowhere.
    QTest::keyClick(foco && foco->window() == &t ? foco : &t, Qt::Key_Escape);
    visto.fechouComEsc = !t.isVisible();
  });
  q->btnPesagem->click();
  EXPECT_FALSE(q->ativa);
  ASSERT_TRUE(visto.aberta);
  EXPECT_TRUE(visto.sair);
  EXPECT_FALSE(visto.ultimaEtiqueta);
  EXPECT_FALSE(visto.abrirPesagem);
  EXPECT_TRUE(visto.fechouComEsc);
  EXPECT_EQ(F_QuarteioDetalhe, nullptr);
}

TEST_F(EntradaPesagem, TheHookScreenTakesTheOrderOfTheLowestPriority) {
  // Two active orders of priorities 5 and 2 on the line: 2 wins.
  tdb().exec(QStringLiteral(R"SQL(
INSERT INTO kovar_pcp.tabela_pcp (id_tabela_pcp, descricao, codigo_empresa, id_linha_producao, situacao, origem,
                                  prioridade, id_familia)
VALUES (201, 'TENDAL PRIORIDADE 2', 1, 11, 'A', 'T', 2, 1), (202, 'TENDAL SEM PRIORIDADE', 1, 11, 'A', 'T', NULL, 1);
INSERT INTO kovar_pcp.historico_horas_tabela_pcp (id_historico_horas_tabela_pcp, id_tabela_pcp, situacao, data_inicio)
VALUES (20, 201, 'A', LOCALTIMESTAMP(0)), (21, 202, 'A', LOCALTIMESTAMP(0));
)SQL"));
  TF_PesagemGancheira* g = abre(F_PesagemGancheira);
  escolheLinha(g, 11);
  const auto mostradas = executa([&] { g->btnPesagem->click(); });
  EXPECT_EQ(g->id_tabela_pcp, 201);
  EXPECT_EQ(g->id_familia, 1);
  EXPECT_EQ(nomes(mostradas), QStringList{"F_PesagemGancheiraDetalhe"});
  // The day's totals were read again after the weighing screen closed.
  EXPECT_TRUE(g->Q_Quarteio->Active());
  tdb().exec(
      QStringLiteral("DELETE FROM kovar_pcp.historico_horas_tabela_pcp WHERE id_tabela_pcp IN (201, 202);"
                     "DELETE FROM kovar_pcp.tabela_pcp WHERE id_tabela_pcp IN (201, 202);"));
}

// The screen opens with the server's day as its date, so the date check passes and the assembly
// form is the first thing shown, with no message before it.
TEST_F(EntradaPesagem, MontarGancheiraOpensTheAssembly) {
  TF_PesagemGancheira* g = abre(F_PesagemGancheira);
  EXPECT_EQ(nomes(executa([&] { g->btnMontarGancheira->click(); })),
            QStringList{"F_PesagemGancheiraMontagemPallet"});
}

// The upload dialog receives its layouts through rows in a shared key table and not as arguments.
// The quartering screen lists layout 1; the hook screen lists 1 and 2, and layout 2 is there even
// though it is stored as inactive.
TEST_F(EntradaPesagem, CarregarGrfListsTheLayoutsInUseUnderKey99) {
  // The numbers are joined in ascending order, so the result does not depend on the order in which
  // the screen inserted them.
  const auto chave99 = [] {
    return valor(QStringLiteral(
        "SELECT string_agg(numero::text, ',' ORDER BY numero) FROM KOVAR.CLAUSULA_IN WHERE CHAVE = 99"));
  };
  struct {
    bool gancheira;
    const char* layouts;
  } casos[] = {{false, "1"}, {true, "1,2"}};
  for (const auto& c : casos) {
    TF_EntradaPesagem* tela = c.gancheira ? static_cast<TF_EntradaPesagem*>(abre(F_PesagemGancheira))
                                          : static_cast<TF_EntradaPesagem*>(abre(F_Quarteio));
    QString visto;
    {
      ui::seam::Scope scope;
      ui::seam::answerForm(QStringLiteral("F_ImpressaoEtiquetaInternaGRF"), ui::mrCancel);
      if (c.gancheira)
        F_PesagemGancheira->btnCarregarGRF->click();
      else
        F_Quarteio->B_CarregarGRF->click();
      ASSERT_EQ(nomes(scope.shown()), QStringList{"F_ImpressaoEtiquetaInternaGRF"});
      // Read after the dialog has been cancelled, so the rows under key 99 are expected to outlast
      // it. The second round must find only what its own screen wrote.
      visto = chave99();
    }
    EXPECT_EQ(visto, QString::fromLatin1(c.layouts));
    // The dialog is gone with its global.
    EXPECT_EQ(F_ImpressaoEtiquetaInternaGRF, nullptr);
    delete tela;
  }
}

// A refusal needs both a situation of 'B' and at least one history row of type 'B'. Address 1 has
// blocks on the 1st and the 5th and takes the motive of the later one; the release on the 6th is
// newer but of type 'L' and is ignored. Addresses 3 and 5 are marked 'B' but have no block row, so
// they are accepted, as is the unknown address 99.
TEST_F(EntradaPesagem, ABlockedAddressIsRefusedWithItsLatestMotive) {
  tdb().exec(QStringLiteral(R"SQL(
INSERT INTO kovar_mat.endereco_almoxarifado (id_endereco_almoxarifado, descricao, situacao)
VALUES (1, 'BLOQUEADO', 'B'), (2, 'LIBERADO COM HISTORICO', 'L'), (3, 'BLOQUEADO SEM HISTORICO', 'B'),
       (4, 'SEM SITUACAO', NULL), (5, 'BLOQUEADO SO COM LIBERACAO', 'B');
INSERT INTO kovar_mat.motivo_bloqueio_endereco (id_motivo_bloqueio_endereco, descricao)
VALUES (1, 'INVENTARIO'), (2, 'MANUTENCAO');
INSERT INTO kovar_mat.historico_bloqueio_endereco (id_historico_bloqueio_endereco, id_endereco_almoxarifado,
                                                   id_motivo_bloqueio_endereco, tipo, data)
VALUES (1, 1, 1, 'B', '2026-03-01 08:00'), (2, 1, 2, 'B', '2026-03-05 08:00'), (3, 1, 1, 'L', '2026-03-06 08:00'),
       (4, 2, 1, 'B', '2026-03-01 08:00'), (5, 4, 1, 'B', '2026-03-01 08:00'), (6, 5, 2, 'L', '2026-03-01 08:00');
)SQL"));
  TF_PesagemGancheira* g = abre(F_PesagemGancheira);
  struct {
    double endereco;
    bool aceito;
    const char* texto;
  } casos[] = {
      {1, false, "Endereço não pode ser utilizado porque ele está bloqueado pelo Motivo: \"MANUTENCAO\" !"},
      {2, true, ""},
      {3, true, ""},
      {4, true, ""},
      {5, true, ""},
      {99, true, ""},
  };
  for (const auto& c : casos) {
    // Starts as false, so an accepted address must get its true from the call itself. For the
    // refused one, the message checked below shows that the rule really ran.
    bool aceito = false;
    const auto mostradas = executa([&] { aceito = g->F_ValidaEnderecamentoBloqueado(c.endereco); });
    EXPECT_EQ(aceito, c.aceito) << c.endereco;
    if (c.aceito) {
      EXPECT_TRUE(mostradas.empty()) << c.endereco;
    } else {
      ASSERT_EQ(mostradas.size(), 1u);
      EXPECT_EQ(mostradas[0].kind, QStringLiteral("TF_MensagemPadrao"));
      EXPECT_EQ(mostradas[0].text, QString::fromUtf8(c.texto));
      EXPECT_EQ(mostradas[0].fontSize, 20);
      EXPECT_FALSE(mostradas[0].sounds.isEmpty());
    }
  }
}
