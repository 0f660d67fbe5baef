// The weighing screens' dialogs as the operator opens them with the screen's
// keys: the serial reader back on the screen after the rack label dialog
// (F9), the reversal's time limit to the second (Ctrl+F2, with the database
// clock held on a whole second), and the second copy whose print request
// fails (F11).
#include <gtest/gtest.h>

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include "db/database.h"
#include "devices/datapacket.h"
#include "devices/serialport.h"
#include "peripherals/u_geraetiquetatesteira.h"
#include "pesagemdetalhe_tela.h"
#include "printersink.h"
#include "readersim.h"
#include "ui/messages.h"
#include "ui/seam.h"
#include "weighing/u_pesagemdetalhe.h"
#include "weighing/u_pesagemdetalheestorno.h"
#include "weighing/u_pesagemdetalheetiqueta.h"
#include "weighing/u_pesagemgancheiradetalheetiquetapallet.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using TQ = TF_QuarteioDetalhe;
using TG = TF_PesagemGancheiraDetalhe;
using TC = TF_PesagemGancheiraDetalheCorteMenor;
using Estorno = TF_PesagemDetalheEstorno;

class DialogosDaPesagem : public PesagemDetalheTela {
 protected:
  static void SetUpTestSuite() {
    FrameDbSuite::SetUpTestSuite();
    SemeiaTelas();
    SemeiaOrdens();
    tdb().exec(pesagemteste::kSqlEtiquetaEstoque);
    tdb().exec(QStringLiteral(R"SQL(
INSERT INTO kovar_ven.produto (sequencial_produto, codigo_produto, descricao) VALUES (900, 12345, 'TRASEIRO CCO');
INSERT INTO kovar_pcp.motivo_segunda_via (id_motivo_segunda_via, descricao) VALUES (1, 'ETIQUETA RASGADA');
INSERT INTO kovar_pcp.parametro_usuario_estorno (codigo_empresa, usuario, tipo_permissao_estorno)
VALUES (1, 'OPER1', 'T');
-- The reader's line, used when a test makes the station's reader a serial one.
UPDATE kovar_pcp.parametro_balanca
   SET porta_leitor = 'COM2', string_inicio_leitor = chr(2), string_fim_leitor = chr(13) || chr(10),
       bits_segundos_leitor = 9600, bits_dados_leitor = 8, bits_parada_leitor = 1, paridade_leitor = 'ppNenhum',
       controle_fluxo_leitor = 'cfNenhum';
-- The database clock as the statements read it: held on a whole second while
-- the session's teste.agora names one, and the time of day otherwise.
CREATE SCHEMA teste_relogio;
GRANT USAGE ON SCHEMA teste_relogio TO "KOVAR_USER";
CREATE FUNCTION teste_relogio.clock_timestamp() RETURNS timestamptz LANGUAGE sql VOLATILE AS $$
  SELECT coalesce(nullif(current_setting('teste.agora', true), '')::timestamptz, pg_catalog.clock_timestamp())
$$;
GRANT EXECUTE ON FUNCTION teste_relogio.clock_timestamp() TO "KOVAR_USER";
)SQL"));
  }

  void SetUp() override {
    PesagemDetalheTela::SetUp();
    const QString pty = leitor_.startPty();
    ASSERT_FALSE(pty.isEmpty());
    mapa_.set(QStringLiteral("COM2=%1\nZEBRA=%2\n").arg(pty, sink_.url()));
    tdb().exec(
        QStringLiteral("DELETE FROM kovar_pcp.segunda_via; DELETE FROM kovar_pcp.quarteio; "
                       "DELETE FROM kovar_pcp.lote_entrada;"));
  }

  void TearDown() override {
    {
      ui::seam::Scope scope;
      TGeraEtiquetaTesteira::AguardarTodos();
    }
    fechaTelas();
    exec(QStringLiteral("RESET search_path"));
    exec(QStringLiteral("SELECT set_config('teste.agora', '', false)"));
    tdb().exec(
        QStringLiteral("UPDATE kovar_pcp.parametro_balanca SET tipo_leitor = 'L';"
                       "UPDATE kovar_pcp.parametros SET limite_tempo_estorno_etiqueta = NULL;"
                       "GRANT SELECT ON kovar_pcp.parametros TO \"KOVAR_USER\";"));
    PesagemDetalheTela::TearDown();
  }

  // The screen opened as its entry screen opens it, the weighing open, the
  // labels to the printer sink.
  template <class T, class Global>
  T* tela(Global*& global) {
    T* t = abre<T>(global);
    t->PortaImpressora()->setEditText(QStringLiteral("ZEBRA"));
    // No carcass label waiting to be read when a dialog takes the focus.
    if (t->edtManualID) t->edtManualID->clear();
    QApplication::setActiveWindow(t);
    EXPECT_TRUE(QTest::qWaitForWindowActive(t));
    return t;
  }

  // A key as the operator presses it: into the window's focused control.
  static void tecla(QWidget* janela, int key, Qt::KeyboardModifiers m = Qt::NoModifier) {
    QWidget* alvo = janela->focusWidget() ? janela->focusWidget() : janela;
    QTest::keyClick(alvo, Qt::Key(key), m);
  }

  // The reader sends codigo and the port's packet reader takes it.
  void le(devices::DataPacket* pacote, const QString& codigo) {
    QSignalSpy pacotes(pacote, &devices::DataPacket::packet);
    ASSERT_TRUE(leitor_.scan(codigo));
    ASSERT_TRUE(QTest::qWaitFor([&] { return pacotes.count() == 1; })) << codigo.toStdString();
    QApplication::processEvents();
  }

  // A box of order op, labelled `segundos` seconds before the database's
  // clock, weighed today by OPER1 at the line with origem.
  static void pesada(int id, int op, int linha, const char* origem, int segundos = 1) {
    tdb().exec(
        QStringLiteral(
            "INSERT INTO kovar_pcp.lote_entrada (id_lote_entrada, numero_caixa, sequencial_produto, peso, "
            "tara_total, quantidade, id_tabela_pcp, id_idioma, data_producao, producao, usuario_criacao, "
            "data_etiqueta) VALUES (%1, lpad('%1', 6, '0'), 900, 20.5, 1.5, 1, %2, 3, current_date, 1, "
            "'OPER1', clock_timestamp()::timestamp(0) - interval '%5 seconds');"
            "INSERT INTO kovar_pcp.quarteio (id_quarteio, id_lote_entrada, origem, id_linha_producao, "
            "usuario_criacao, peso, tara, sequencial_produto, codigo_almoxarifado, data_movimentacao) "
            "VALUES (10 + %1, %1, '%4', %3, 'OPER1', 20.5, 1.5, 900, 1, clock_timestamp()::timestamp(0))")
            .arg(id)
            .arg(op)
            .arg(linha)
            .arg(QString::fromLatin1(origem))
            .arg(segundos));
  }

  // The operator's session reads the database clock held at agora.
  void relogioParado(const QString& agora) {
    exec(QStringLiteral("SET search_path = teste_relogio, pg_catalog, \"$user\", public, oracle"));
    exec(QStringLiteral("SELECT set_config('teste.agora', '%1', false)").arg(agora));
  }

  static QStringList textos(const std::vector<ui::seam::Shown>& mostradas) {
    QStringList r;
    for (const auto& m : mostradas) r << m.text;
    return r;
  }

  readersim::ReaderSimulator leitor_;
  printersink::PrinterSink sink_;
};

// F9 closes the screen's serial reader for the rack label dialog, which
// reads the same line itself; once the dialog is gone the screen has the
// line again: a code read then reaches the screen.
TEST_F(DialogosDaPesagem, AfterTheRackLabelDialogTheScreenReadsTheReaderAgain) {
  tdb().exec(QStringLiteral("UPDATE kovar_pcp.parametro_balanca SET tipo_leitor = 'S'"));
  for (const bool corteMenor : {false, true}) {
    SCOPED_TRACE(corteMenor ? "C" : "G");
    TF_PesagemDetalhe* t =
        corteMenor ? static_cast<TF_PesagemDetalhe*>(tela<TC>(F_PesagemGancheiraDetalheCorteMenor))
                   : tela<TG>(F_PesagemGancheiraDetalhe);
    ASSERT_TRUE(t->ComPortLeitor->connected());

    bool leuNoDialogo = false;
    QString lidoNoDialogo;
    {
      ui::seam::Scope scope;
      ui::seam::answerForm(QStringLiteral("F_PesagemGancheiraDetalheEtiquetaPallet"), [&](ui::Form&) {
        TF_PesagemGancheiraDetalheEtiquetaPallet* d = F_PesagemGancheiraDetalheEtiquetaPallet;
        EXPECT_FALSE(t->ComPortLeitor->connected()) << "the dialog has the line";
        leuNoDialogo = d->ComPortLeitor->connected();
        if (leuNoDialogo) le(d->ComDataPacketLeitor, QStringLiteral("P123"));
        lidoNoDialogo = d->edtEtiqueta->text();
        tecla(d, Qt::Key_F4);
      });
      tecla(t, Qt::Key_F9);
      ASSERT_FALSE(scope.shown().empty());
      EXPECT_EQ(scope.shown()[0].name, QStringLiteral("F_PesagemGancheiraDetalheEtiquetaPallet"));
      EXPECT_EQ(scope.shown()[0].result, ui::mrCancel);
    }
    EXPECT_TRUE(leuNoDialogo) << "the dialog opened the reader";
    EXPECT_EQ(lidoNoDialogo, QStringLiteral("P123"));
    EXPECT_EQ(F_PesagemGancheiraDetalheEtiquetaPallet, nullptr);
    ASSERT_TRUE(t->ComPortLeitor->connected()) << "the screen's reader open again";

    // A product code read now is the screen's.
    ui::seam::Scope scope;
    if (corteMenor) {
      // The boning line takes no product from the reader: the code moves
      // the cursor on and clears the message line.
      t->lblMensagem->setText(QStringLiteral("lido"));
      QWidget* antes = t->focusWidget();
      le(t->ComDataPacketLeitor, QStringLiteral("ABC123"));
      EXPECT_TRUE(t->lblMensagem->text().isEmpty());
      EXPECT_NE(t->focusWidget(), antes);
    } else {
      t->edtProduto->clear();
      le(t->ComDataPacketLeitor, QStringLiteral("PX0000012345"));
      EXPECT_EQ(t->edtProduto->text(), QStringLiteral("12345"));
    }
    fechaTelas();
  }
}

// The last weighing is reversed while its label's age is at most the limit:
// at the limit it is, one second more it is refused and the dialog stays up.
TEST_F(DialogosDaPesagem, TheReversalsTimeLimitToTheSecond) {
  struct Caso {
    const char* tela;
    int limite;  // 0: none set (5 seconds)
  };
  const Caso casos[] = {{"Q", 0}, {"G", 30}, {"C", 30}};
  const QString agora = valor(QStringLiteral("SELECT date_trunc('second', clock_timestamp())::timestamptz"));
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.tela);
    const QString telaNome = QString::fromLatin1(c.tela);
    tdb().exec(QStringLiteral("UPDATE kovar_pcp.parametros SET limite_tempo_estorno_etiqueta = %1")
                   .arg(c.limite ? QString::number(c.limite) : QStringLiteral("NULL")));
    const int limite = c.limite ? c.limite : 5;
    TF_PesagemDetalhe* t = nullptr;
    if (telaNome == QLatin1String("Q")) {
      pesada(1, 100, 10, "Q");
      t = tela<TQ>(F_QuarteioDetalhe);
    } else if (telaNome == QLatin1String("G")) {
      pesada(1, 100, 10, "G");
      t = tela<TG>(F_PesagemGancheiraDetalhe);
    } else {
      pesada(1, 210, 21, "C");
      t = tela<TC>(F_PesagemGancheiraDetalheCorteMenor);
    }
    relogioParado(agora);
    const char* dialogo =
        telaNome == QLatin1String("Q") ? "F_QuarteioDetalheEstorno" : "F_PesagemGancheiraDetalheEstorno";

    // Ctrl+F2, F5 and Yes, with the label that old; what was shown.
    const auto estorna = [&](int idade) {
      // The age on the operator's clock; the label's date as the ERP's owner
      // writes it (a station never does).
      const QString etiqueta =
          valor(QStringLiteral("SELECT (clock_timestamp()::timestamp(0) - interval '%1 seconds')::text")
                    .arg(idade));
      tdb().exec(QStringLiteral("UPDATE kovar_pcp.lote_entrada SET data_etiqueta = '%1'").arg(etiqueta));
      ui::seam::Scope scope;
      ui::seam::answerForm(QString::fromLatin1(dialogo), [](ui::Form& f) {
        ui::seam::answerForm(QStringLiteral("MessageDlg"), ui::mrYes);
        tecla(&f, Qt::Key_F5);
        // A refusal leaves the dialog up: the operator cancels it.
        if (f.isVisible() && f.ModalResult() == ui::mrNone) tecla(&f, Qt::Key_F4);
      });
      tecla(t, Qt::Key_F2, Qt::ControlModifier);
      return scope.shown();
    };

    auto mostradas = estorna(limite + 1);
    // In the library's short date, with the time of day.
    const QString data = valor(
        QStringLiteral("SELECT to_char(data_etiqueta, 'DD/MM/YYYY HH24:MI:SS') FROM kovar_pcp.lote_entrada"));
    ASSERT_GE(mostradas.size(), 3u) << textos(mostradas).join(u'|').toStdString();
    EXPECT_EQ(mostradas[0].name, QString::fromLatin1(dialogo));
    EXPECT_EQ(mostradas[0].result, ui::mrCancel);
    EXPECT_EQ(mostradas[2].text, Estorno::TextoLimite(QString::number(limite), data));
    EXPECT_EQ(mostradas[2].caption, QStringLiteral("Atenção"));
    EXPECT_EQ(valor(QStringLiteral("SELECT count(*) FROM kovar_pcp.quarteio WHERE data_estorno IS NOT NULL")),
              QStringLiteral("0"));

    mostradas = estorna(limite);
    ASSERT_GE(mostradas.size(), 3u) << textos(mostradas).join(u'|').toStdString();
    EXPECT_EQ(mostradas[0].result, ui::mrOk);
    EXPECT_EQ(mostradas[2].text, Estorno::TextoSucesso());
    EXPECT_EQ(valor(QStringLiteral("SELECT string_agg(id_quarteio || ':' || usuario_estorno, ',') "
                                   "FROM kovar_pcp.quarteio WHERE data_estorno IS NOT NULL")),
              QStringLiteral("11:OPER1"));

    fechaTelas();
    exec(QStringLiteral("RESET search_path"));
    tdb().exec(QStringLiteral("DELETE FROM kovar_pcp.quarteio; DELETE FROM kovar_pcp.lote_entrada;"));
  }
}

// A second copy whose print request cannot be made (the parameters it reads
// are refused to the operator): the dialog says so, nothing is printed and
// the dialog stays for the next copy.
TEST_F(DialogosDaPesagem, ASecondCopyWhosePrintFailsIsToldInTheDialog) {
  for (const bool gancheira : {false, true}) {
    SCOPED_TRACE(gancheira ? "G" : "Q");
    pesada(1, 100, 10, gancheira ? "G" : "Q");
    TF_PesagemDetalhe* t = gancheira ? static_cast<TF_PesagemDetalhe*>(tela<TG>(F_PesagemGancheiraDetalhe))
                                     : tela<TQ>(F_QuarteioDetalhe);
    t->Atualiza_Grids();
    const QString dialogo = gancheira ? QStringLiteral("F_PesagemGancheiraDetalheEtiqueta")
                                      : QStringLiteral("F_QuarteioDetalheEtiqueta");
    QStringList depois;
    bool okHabilitado = true;
    QString caixa;
    QString proposta;
    ui::seam::Scope scope;
    ui::seam::answerForm(dialogo, [&](ui::Form& f) {
      auto& d = dynamic_cast<TF_PesagemDetalheEtiqueta&>(f);
      proposta = d.Edit1->text();
      d.edtMotivo->setFocus();
      d.edtMotivo->setText(QStringLiteral("1"));
      tdb().exec(QStringLiteral("REVOKE SELECT ON kovar_pcp.parametros FROM \"KOVAR_USER\""));
      tecla(&d, Qt::Key_F5);
      tdb().exec(QStringLiteral("GRANT SELECT ON kovar_pcp.parametros TO \"KOVAR_USER\""));
      caixa = d.Edit1->text();
      okHabilitado = d.SpeedButton2->isEnabled();
      EXPECT_TRUE(d.isVisible()) << "the dialog stays up";
      tecla(&d, Qt::Key_F4);
    });
    tecla(t, Qt::Key_F11);
    const auto mostradas = scope.shown();
    EXPECT_EQ(proposta, QStringLiteral("000001")) << "the list's box offered";
    ASSERT_EQ(mostradas.size(), 2u) << textos(mostradas).join(u'|').toStdString();
    EXPECT_EQ(mostradas[0].name, dialogo);
    EXPECT_EQ(mostradas[1].text, TF_PesagemDetalheEtiqueta::TextoErroImpressao());
    EXPECT_EQ(mostradas[1].kind, QStringLiteral("TF_ImpressaoEtiquetasMensagem"));
    EXPECT_EQ(mostradas[1].buttons, QStringList{QStringLiteral("&OK")});
    EXPECT_TRUE(caixa.isEmpty());
    EXPECT_FALSE(okHabilitado);
    TGeraEtiquetaTesteira::AguardarTodos();
    EXPECT_EQ(sink_.jobCount(), 0);
    EXPECT_EQ(valor(QStringLiteral("SELECT count(*) FROM kovar_pcp.segunda_via")), QStringLiteral("0"));
    EXPECT_EQ(valor(QStringLiteral("SELECT segunda_via FROM kovar_pcp.lote_entrada")), QStringLiteral("0"));
    fechaTelas();
    tdb().exec(QStringLiteral("DELETE FROM kovar_pcp.quarteio; DELETE FROM kovar_pcp.lote_entrada;"));
  }
}

}  // namespace
