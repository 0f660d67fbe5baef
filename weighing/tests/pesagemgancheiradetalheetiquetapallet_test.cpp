// The rack label again from the hook-rack and boning-line screens: F9 opens
// the dialog with the screen's rack, a rack typed or scanned is looked up by
// its number among the pieces of the screen's origin, and OK prints its
// label at a printer sink through the screen's rack label routine.
#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "peripherals/u_geraetiquetatesteira.h"
#include "pesagemdetalhe_tela.h"
#include "printersink.h"
#include "ui/messages.h"
#include "weighing/u_pesagemgancheiradetalheetiquetapallet.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using TC = TF_PesagemGancheiraDetalheCorteMenor;
using TG = TF_PesagemGancheiraDetalhe;
using Dialogo = TF_PesagemGancheiraDetalheEtiquetaPallet;

class EtiquetaPalletDialogo : public PesagemDetalheTela {
 protected:
  static void SetUpTestSuite() {
    FrameDbSuite::SetUpTestSuite();
    SemeiaTelas();
    SemeiaOrdens();
    // Hook-rack racks of today at this station: 500 (two pieces standing,
    // one reversed) and 123; rack 600 of the boning line; rack 700 with
    // only a reversed piece.
    tdb().exec(QStringLiteral(R"SQL(
INSERT INTO kovar_ven.produto (sequencial_produto, codigo_produto, descricao) VALUES (900, 12345, 'QUARTO TRASEIRO');
INSERT INTO kovar_pcp.pallet (id_pallet, data_abertura, usuario_abertura, situacao, tipo, nome_terminal)
VALUES (500, TIMESTAMP '2026-12-16 08:30:00', 'OPER1', 'C', 'M', 'ESTACAO01'),
       (123, TIMESTAMP '2026-12-16 07:00:00', 'OPER2', 'C', 'M', 'ESTACAO01'),
       (600, TIMESTAMP '2026-12-16 09:00:00', 'OPER3', 'C', 'M', 'ESTACAO01'),
       (700, TIMESTAMP '2026-12-16 09:30:00', 'OPER1', 'C', 'M', 'ESTACAO01');
INSERT INTO kovar_pcp.lote_entrada (id_lote_entrada, numero_caixa, sequencial_produto, peso, quantidade, id_pallet,
                                    id_tabela_pcp)
VALUES (9001, '0000001', 900, 6.2, 1, 500, 100), (9002, '0000002', 900, 4.0, 1, 500, 100),
       (9003, '0000003', 900, 9.9, 1, 500, 100), (9004, '0000004', 900, 7.5, 2, 123, 100),
       (9005, '0000005', 900, 3.3, 1, 600, 210), (9006, '0000006', 900, 5.0, 1, 700, 100);
INSERT INTO kovar_pcp.quarteio (id_quarteio, codigo_almoxarifado, sequencial_produto, data_movimentacao, peso, tara,
                                id_linha_producao, origem, id_pallet, nome_terminal, id_lote_entrada, data_estorno)
VALUES (1, 1, 900, LOCALTIMESTAMP(0), 6.2, 2.5, 10, 'G', 500, 'ESTACAO01', 9001, NULL),
       (2, 1, 900, LOCALTIMESTAMP(0), 4.0, 0, 10, 'G', 500, 'ESTACAO01', 9002, NULL),
       (3, 1, 900, LOCALTIMESTAMP(0), 9.9, 0, 10, 'G', 500, 'ESTACAO01', 9003, LOCALTIMESTAMP(0)),
       (4, 1, 900, LOCALTIMESTAMP(0) - interval '1 hour', 7.5, 0, 10, 'G', 123, 'ESTACAO01', 9004, NULL),
       (5, 1, 900, LOCALTIMESTAMP(0), 3.3, 0, 21, 'C', 600, 'ESTACAO01', 9005, NULL),
       (6, 1, 900, LOCALTIMESTAMP(0), 5.0, 0, 10, 'G', 700, 'ESTACAO01', 9006, LOCALTIMESTAMP(0));
)SQL"));
    tdb().exec(pesagemteste::kSqlEtiquetaPallet);
  }

  void SetUp() override {
    PesagemDetalheTela::SetUp();
    mapa_.set(QStringLiteral("ZEBRA=%1\n").arg(sink_.url()));
  }

  void TearDown() override {
    // A label job still running finishes before the screen and the
    // connection go.
    EXPECT_TRUE(QTest::qWaitFor([] { return TFixCriticalSection::Instancia().Livre(); }));
    delete dialogo_.data();
    PesagemDetalheTela::TearDown();
  }

  template <class T, class Global>
  T* tela(Global*& global) {
    T* t = abre<T>(global);
    t->PortaImpressora()->setEditText(QStringLiteral("ZEBRA"));
    return t;
  }

  // The dialog, once it is up in its modal loop, handed to the test's
  // action, which must end it (it is ended with Cancel otherwise, so the
  // test goes on).
  struct Espera {
    bool acabou = false;
    bool agiu = false;
    std::function<void(Dialogo*)> acao;
  };
  static void agenda(const std::shared_ptr<Espera>& e) {
    QTimer::singleShot(0, [e] {
      if (e->acabou) return;
      Dialogo* d = F_PesagemGancheiraDetalheEtiquetaPallet;
      if (!d || !d->isVisible()) {
        agenda(e);
        return;
      }
      e->agiu = true;
      e->acao(d);
      if (d->ModalResult() == ui::mrNone) {
        ADD_FAILURE() << "the dialog stayed up";
        d->setModalResult(ui::mrCancel);
      }
    });
  }

  // F9 on the screen with acao on its dialog; what was shown modally.
  std::vector<ui::seam::Shown> f9(QWidget* t, std::function<void(Dialogo*)> acao) {
    ui::seam::Scope scope;
    auto e = std::make_shared<Espera>();
    e->acao = std::move(acao);
    agenda(e);
    QTest::keyClick(t->focusWidget() ? t->focusWidget() : t, Qt::Key_F9);
    e->acabou = true;
    EXPECT_TRUE(e->agiu) << "no dialog came up";
    EXPECT_EQ(F_PesagemGancheiraDetalheEtiquetaPallet, nullptr) << "the dialog is freed";
    return scope.shown();
  }

  // The dialog over the live screen, shown (not modally) as its caller
  // shows it, offering rack proposto.
  Dialogo* dialogo(TF_PesagemDetalhe* t, const QString& proposto = {}) {
    auto* d = new Dialogo(t);
    dialogo_ = d;
    d->edtEtiqueta->setText(proposto);
    ui::seam::Scope scope;
    d->show();
    QApplication::processEvents();
    mostradas_ = scope.shown();
    return d;
  }

  // The rack's number typed into the edit and left; what it showed.
  QStringList digita(Dialogo* d, const QString& texto) {
    d->edtEtiqueta->setFocus();
    d->edtEtiqueta->setText(texto);
    ui::seam::Scope scope;
    EXPECT_TRUE(ui::runOnExit(d->edtEtiqueta));
    mostradas_ = scope.shown();
    return textos();
  }

  // OK pressed (F5); what it showed.
  QStringList f5(Dialogo* d) {
    ui::seam::Scope scope;
    QTest::keyClick(d, Qt::Key_F5);
    mostradas_ = scope.shown();
    return textos();
  }

  static QStringList detalhes(Dialogo* d) {
    return {d->lblPallet->text(), d->lblData->text(), d->lblQuantidade->text(), d->lblPesoLiquido->text(),
            d->lblUsuario->text()};
  }

  static QStringList vazios() { return {QString(), QString(), QString(), QStringLiteral("0.0"), QString()}; }

  // A serial reader on a port the station map does not name: the dialog
  // works without it.
  static void leitorSerial(TF_PesagemDetalhe* t) {
    t->parametroPeriferico.TipoLeitor = QStringLiteral("S");
    t->parametroPeriferico.Parametrizado = true;
    t->parametroPeriferico.PortaComunicacaoLeitor = QStringLiteral("COM2");
  }

  // Rack id's label as the sink receives it.
  static QByteArray rotulo(const char* pallet, const char* usuario) {
    return QByteArray("^XA^FDP") + pallet + ' ' + usuario + "^FS^XZ\r\n";
  }

  bool impresso(const QByteArray& esperado) {
    if (!QTest::qWaitFor([&] { return sink_.jobCount() >= 1; })) return false;
    EXPECT_TRUE(QTest::qWaitFor([] { return TFixCriticalSection::Instancia().Livre(); }));
    EXPECT_EQ(sink_.jobCount(), 1);
    return sink_.jobs()[0] == esperado;
  }

  // Details of rack 500 as the dialog shows them: its standing pieces only.
  static QStringList detalhes500() {
    return {QStringLiteral("500"),
            // The opening as the stations write dates, the weight with three decimals.
            valor(QStringLiteral(
                "SELECT to_char(data_abertura, 'DD/MM/YYYY HH24:MI:SS') FROM kovar_pcp.pallet WHERE id_pallet = 500")),
            QStringLiteral("2"), QStringLiteral("10.200"), QStringLiteral("OPER1")};
  }

  printersink::PrinterSink sink_;
  QPointer<Dialogo> dialogo_;
};

TEST_F(EtiquetaPalletDialogo, F9OfTheHookRackScreenOffersItsLastRackAndF5PrintsIt) {
  TG* g = tela<TG>(F_PesagemGancheiraDetalhe);
  QStringList vistos;
  bool okHabilitado = false;
  QString origem;
  const auto mostradas = f9(g, [&](Dialogo* d) {
    vistos = detalhes(d);
    vistos.prepend(d->edtEtiqueta->text());
    okHabilitado = d->SpeedButton2->isEnabled();
    origem = d->origem;
    QTest::keyClick(d, Qt::Key_F5);
  });
  EXPECT_EQ(vistos, QStringList{QStringLiteral("500")} + detalhes500());
  EXPECT_TRUE(okHabilitado);
  EXPECT_EQ(origem, QStringLiteral("G"));
  ASSERT_EQ(mostradas.size(), 1u) << "the dialog only, no message";
  EXPECT_EQ(mostradas[0].name, QStringLiteral("F_PesagemGancheiraDetalheEtiquetaPallet"));
  EXPECT_EQ(mostradas[0].caption, QStringLiteral("Etiqueta Pallet"));
  EXPECT_EQ(mostradas[0].result, ui::mrOk);
  EXPECT_TRUE(impresso(rotulo("500", "OPER1")));
}

TEST_F(EtiquetaPalletDialogo, F9OfTheBoningLineOffersTheRackOfItsGridAndCancelPrintsNothing) {
  TC* c = tela<TC>(F_PesagemGancheiraDetalheCorteMenor);
  ASSERT_EQ(c->Q_Pallet->FieldByName(QStringLiteral("ID_PALLET")).AsString(), QStringLiteral("600"));
  QStringList vistos;
  QString origem;
  const auto mostradas = f9(c, [&](Dialogo* d) {
    vistos = detalhes(d);
    origem = d->origem;
    QTest::keyClick(d, Qt::Key_F4);
  });
  EXPECT_EQ(origem, QStringLiteral("C"));
  ASSERT_EQ(vistos.size(), 5);
  EXPECT_EQ(vistos[0], QStringLiteral("600"));
  EXPECT_EQ(vistos[2], QStringLiteral("1"));
  EXPECT_EQ(vistos[4], QStringLiteral("OPER3"));
  ASSERT_EQ(mostradas.size(), 1u);
  EXPECT_EQ(mostradas[0].result, ui::mrCancel);
  EXPECT_TRUE(TFixCriticalSection::Instancia().Livre()) << "nothing printed";
  EXPECT_EQ(sink_.jobCount(), 0);
}

TEST_F(EtiquetaPalletDialogo, ATypedRackWithOrWithoutItsPIsThatRack) {
  TG* g = tela<TG>(F_PesagemGancheiraDetalhe);
  Dialogo* d = dialogo(g);
  ASSERT_TRUE(d->rdbEntradaManual->isChecked()) << "a keyboard reader: manual entry only";
  EXPECT_FALSE(d->rdbEntradaLeitor->isEnabled());
  EXPECT_FALSE(d->btnConfigurar->isEnabled());
  EXPECT_FALSE(d->SpeedButton2->isEnabled()) << "nothing offered, nothing to print";
  EXPECT_EQ(detalhes(d), vazios());
  for (const char* texto : {"p123", "P123", " P123 ", "123"}) {
    SCOPED_TRACE(texto);
    EXPECT_TRUE(digita(d, QString::fromLatin1(texto)).isEmpty());
    EXPECT_EQ(d->edtEtiqueta->text(), QStringLiteral("123"));
    EXPECT_EQ(d->lblPallet->text(), QStringLiteral("123"));
    EXPECT_EQ(d->lblQuantidade->text(), QStringLiteral("2"));
    EXPECT_EQ(d->lblUsuario->text(), QStringLiteral("OPER2"));
    EXPECT_TRUE(d->SpeedButton2->isEnabled());
  }
  EXPECT_TRUE(f5(d).isEmpty());
  EXPECT_EQ(d->ModalResult(), ui::mrOk);
  EXPECT_TRUE(impresso(rotulo("123", "OPER2")));
}

TEST_F(EtiquetaPalletDialogo, ARackWithoutStandingPiecesOfTheScreensOriginDoesNotExist) {
  TG* g = tela<TG>(F_PesagemGancheiraDetalhe);
  Dialogo* d = dialogo(g, QStringLiteral("500"));
  ASSERT_EQ(detalhes(d), detalhes500());
  // 600: the boning line's; 700: its only piece reversed; 999: no rack;
  // a text that names no rack.
  for (const char* texto : {"600", "700", "999", "P12A"}) {
    SCOPED_TRACE(texto);
    ASSERT_EQ(digita(d, QString::fromLatin1(texto)), QStringList{Dialogo::TextoInexistente()});
    EXPECT_EQ(mostradas_[0].kind, QStringLiteral("TF_ImpressaoEtiquetasMensagem"));
    EXPECT_EQ(mostradas_[0].buttons, QStringList{QStringLiteral("&OK")});
    EXPECT_EQ(detalhes(d), vazios());
    EXPECT_FALSE(d->SpeedButton2->isEnabled());
    // F5 does nothing while OK is disabled.
    EXPECT_TRUE(f5(d).isEmpty());
    EXPECT_EQ(d->ModalResult(), ui::mrNone);
  }
  // Over the boning line, rack 600 is found and rack 500 is not.
  fechaTelas();
  TC* c = tela<TC>(F_PesagemGancheiraDetalheCorteMenor);
  Dialogo* dc = dialogo(c, QStringLiteral("500"));
  EXPECT_EQ(textos(), QStringList{Dialogo::TextoInexistente()}) << "the offered rack is looked up at show";
  EXPECT_TRUE(digita(dc, QStringLiteral("600")).isEmpty());
  EXPECT_EQ(dc->lblPallet->text(), QStringLiteral("600"));
  EXPECT_EQ(sink_.jobCount(), 0);
}

TEST_F(EtiquetaPalletDialogo, AScannedRackFillsTheEditAndOkPrintsIt) {
  TG* g = tela<TG>(F_PesagemGancheiraDetalhe);
  leitorSerial(g);
  Dialogo* d = dialogo(g, QStringLiteral("500"));
  ASSERT_TRUE(d->rdbEntradaLeitor->isChecked());
  EXPECT_TRUE(d->btnConfigurar->isEnabled());
  EXPECT_TRUE(d->edtEtiqueta->isReadOnly());
  EXPECT_EQ(detalhes(d), detalhes500()) << "the offered rack at once";
  EXPECT_TRUE(d->SpeedButton2->isEnabled());
  // The scanned rack label, with its "P": the edit takes it, nothing loads.
  ui::seam::Scope scope;
  d->ComDataPacketLeitorPacket(QStringLiteral("P123\r\n"));
  EXPECT_TRUE(scope.shown().empty());
  EXPECT_EQ(d->edtEtiqueta->text(), QStringLiteral("P123"));
  EXPECT_EQ(detalhes(d), detalhes500());
  EXPECT_TRUE(f5(d).isEmpty());
  EXPECT_EQ(d->ModalResult(), ui::mrOk);
  EXPECT_TRUE(impresso(rotulo("123", "OPER2")));
  // Manual mode turns the configuration off again.
  d->rdbEntradaManual->click();
  EXPECT_FALSE(d->btnConfigurar->isEnabled());
  EXPECT_FALSE(d->edtEtiqueta->isReadOnly());
}

TEST_F(EtiquetaPalletDialogo, ACodeThatNamesNoRackIsReportedAtOkAndTheDialogCloses) {
  TG* g = tela<TG>(F_PesagemGancheiraDetalhe);
  leitorSerial(g);
  Dialogo* d = dialogo(g, QStringLiteral("500"));
  d->ComDataPacketLeitorPacket(QStringLiteral("X12\r\n"));
  ASSERT_EQ(f5(d), QStringList{Dialogo::TextoErroImpressao()});
  EXPECT_EQ(mostradas_[0].kind, QStringLiteral("MessageDlg"));
  EXPECT_EQ(mostradas_[0].buttons, QStringList{QStringLiteral("OK")});
  EXPECT_EQ(d->ModalResult(), ui::mrOk);
  EXPECT_TRUE(TFixCriticalSection::Instancia().Livre()) << "nothing printed";
  EXPECT_EQ(sink_.jobCount(), 0);
}

}  // namespace
