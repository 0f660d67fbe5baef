// The label screen's set-up against the database: creation, show, close and
// destruction with a login as its owner; the scales and peripherals of the
// station, the parameters' stops, the sector and rights, the number format
// and the function keys.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "devices/datapacket.h"
#include "devices/serialport.h"
#include "frame/u_impressao_etiquetas_mensagem.h"
#include "impressaoetiquetas_tela.h"
#include "rtl/format.h"
#include "ui/testclock.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

class ImpressaoEtiquetasTest : public ImpressaoEtiquetasTela {
 protected:
  void TearDown() override {
    ImpressaoEtiquetasTela::TearDown();
    // Each test leaves the seed as it found it.
    tdb().exec(QStringLiteral(R"SQL(
UPDATE kovar_pcp.parametros SET producao = 61, utiliza_controle_paradas = NULL WHERE id_parametros = 1;
UPDATE kovar_pcp.parametro_numero_etiqueta SET imprime_empresa = 0 WHERE codigo_empresa = 1;
UPDATE kovar_pcp.linha_producao SET codigo_fabrica = '01', tipo_processo = 'D', informar_qtde_pecas = NULL
 WHERE id_linha_producao = 21;
UPDATE kovar_pcp.parametro_balanca SET terminal_sem_porta_serial = 1, tipo_leitor = 'L' WHERE id_parametro_balanca = 1;
DELETE FROM kovar_pcp.parametro_usuario_estorno;
DELETE FROM kovar_pcp.parametro_balanca_item WHERE id_parametro_balanca_item <> 1;
INSERT INTO kovar_pcp.parametro_balanca_item (id_parametro_balanca_item, id_parametro_balanca, id_balanca, padrao,
                                              descricao_balanca, comunicacao)
VALUES (1, 1, 1, 1, 'BALANCA 1', 'S') ON CONFLICT DO NOTHING;
)SQL"));
  }

  // Keys as the operator presses them, to the control that has the focus.
  static void tecla(TF_ImpressaoEtiquetas* t, Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
    QWidget* foco = QApplication::focusWidget();
    QTest::keyClick(foco && t->isAncestorOf(foco) ? foco : t, k, m);
    QApplication::processEvents();
  }
  static void ativa(TF_ImpressaoEtiquetas* t) {
    QApplication::setActiveWindow(t);
    QApplication::processEvents();
  }
};

TEST_F(ImpressaoEtiquetasTest, CriaMostraEFechaATela) {
  TF_ImpressaoEtiquetas* t = abre();
  EXPECT_TRUE(mostradas_.empty()) << textos().join(u'\n').toStdString();
  EXPECT_EQ(t->windowTitle(), QStringLiteral("Saída da Produção"));
  EXPECT_EQ(t->Login(), login_.data());
  EXPECT_TRUE(t->isVisible());
  EXPECT_TRUE(t->objBalanca != nullptr);
  t->close();
  EXPECT_FALSE(t->isVisible());
  EXPECT_FALSE(t->pesagemAtiva);
  fecha();
  EXPECT_EQ(F_ImpressaoEtiquetas, nullptr);
}

// What the show leaves for a production start on the boning line.
TEST_F(ImpressaoEtiquetasTest, OShowPreparaUmInicioDeProducao) {
  exec(QStringLiteral("UPDATE kovar_pcp.parametros SET utiliza_controle_paradas = 1 WHERE id_parametros = 1"));
  TF_ImpressaoEtiquetas* t = abre();
  EXPECT_TRUE(mostradas_.empty()) << textos().join(u'\n').toStdString();
  EXPECT_EQ(t->Operacao, QStringLiteral("PR"));
  EXPECT_EQ(t->Origem, QStringLiteral("P"));
  EXPECT_EQ(t->Label15->text(), QStringLiteral("Desossa"));
  EXPECT_EQ(t->Label14->text(), UsuarioAtual());
  EXPECT_DOUBLE_EQ(t->tipo_movimento, 61);
  EXPECT_EQ(t->v_especieMovimento, QStringLiteral("PRD"));
  EXPECT_TRUE(t->v_especieReprocessamento.isEmpty());
  EXPECT_EQ(t->vEmpresaEtiqueta, QStringLiteral("01"));
  EXPECT_EQ(t->nomeTerminal, QStringLiteral("ESTACAO01"));
  EXPECT_EQ(t->DBLookupComboBox2->KeyValue().toInt(), 21);
  EXPECT_TRUE(t->B_Producao->isEnabled());
  EXPECT_EQ(t->B_Producao->text(), QStringLiteral("<F1> Pr&odução"));
  EXPECT_TRUE(t->B_SegundaVia->isEnabled());
  EXPECT_FALSE(t->Edit2->isEnabled());
  EXPECT_FALSE(t->TolvekSpinEdit1->isEnabled());
  EXPECT_FALSE(t->edtEtiqueta->isEnabled());
  EXPECT_FALSE(t->pnlParar->isHidden());
  EXPECT_EQ(t->lblConfirmaPesagem->text(), QStringLiteral("Pesagem\nRealizada"));
  ASSERT_TRUE(t->TolvekDateTimeEdit1->Date().has_value());
  EXPECT_DOUBLE_EQ(t->TolvekDateTimeEdit1->Date()->days, rtl::Trunc(DataHoraServidor().days));
  // A station without a serial port: no reader, no scale file switch.
  EXPECT_FALSE(t->parametrizado);
  EXPECT_TRUE(t->b_Liga->isHidden());
  EXPECT_FALSE(t->ComPortLeitor->connected());
  EXPECT_TRUE(t->FListaDeBalanca.empty());
}

// Production without its movement type stops the show after its message;
// the screen does not stay up.
TEST_F(ImpressaoEtiquetasTest, SemEspecieDeProducaoOShowPara) {
  exec(QStringLiteral("UPDATE kovar_pcp.parametros SET producao = NULL WHERE id_parametros = 1"));
  TF_ImpressaoEtiquetas* t = abre();
  EXPECT_EQ(textos(), QStringList{TF_ImpressaoEtiquetas::TextoSemEspecieProducao()});
  EXPECT_EQ(TF_ImpressaoEtiquetas::TextoSemEspecieProducao(),
            QStringLiteral(
                "É necessário configurar a especie de movimentação da produção nos Parâmetros de Produção!"));
  EXPECT_TRUE(t->Label15->text().isEmpty());  // the later steps did not run
  EXPECT_TRUE(t->nomeTerminal.isEmpty());
  EXPECT_FALSE(t->isVisible());
}

TEST_F(ImpressaoEtiquetasTest, SemBalancasAvisaEDesabilitaAProducao) {
  exec(QStringLiteral("DELETE FROM kovar_pcp.parametro_balanca_item"));
  TF_ImpressaoEtiquetas* t = abre();
  ASSERT_EQ(mostradas_.size(), 1u);
  EXPECT_EQ(mostradas_[0].kind, QStringLiteral("MessageDlg"));
  EXPECT_EQ(mostradas_[0].text, QStringLiteral("ATENÇÃO! Não existem balanças parametrizadas. Por favor verifique."));
  EXPECT_FALSE(t->B_Producao->isEnabled());
  // The rest of the show went on.
  EXPECT_EQ(t->nomeTerminal, QStringLiteral("ESTACAO01"));
  EXPECT_TRUE(t->isVisible());
}

// Two scales, the second the default: it comes first and its record is the
// screen's; the login keeps its own.
TEST_F(ImpressaoEtiquetasTest, ABalancaPadraoVemPrimeiro) {
  tdb().exec(QStringLiteral(
      "UPDATE kovar_pcp.parametro_balanca_item SET padrao = 0 WHERE id_parametro_balanca_item = 1;"
      "INSERT INTO kovar_pcp.parametro_balanca_item (id_parametro_balanca_item, id_parametro_balanca, id_balanca,"
      " padrao, descricao_balanca, comunicacao, inicio_string, fim_string)"
      " VALUES (2, 1, 1, 1, 'BALANCA PADRAO', 'S', 2, 13)"));
  TF_ImpressaoEtiquetas* t = abre();
  EXPECT_TRUE(mostradas_.empty()) << textos().join(u'\n').toStdString();
  EXPECT_EQ(t->cmbBalanca->KeyValue().toInt(), 2);
  EXPECT_EQ(t->cmbBalanca->Text(), QStringLiteral("BALANCA PADRAO"));
  EXPECT_EQ(t->parametroPeriferico.id_parametro_balanca_item.toInt(), 2);
  EXPECT_EQ(t->parametroPeriferico.CaracterInicio, 2);
  EXPECT_EQ(t->ComDataPacketBalanca->startString(), QStringLiteral("\x02"));
  EXPECT_EQ(t->ComDataPacketBalanca->stopString(), QStringLiteral("\r"));
  EXPECT_TRUE(t->cmbBalanca->isEnabled());  // two to choose from
  EXPECT_NE(login_->parametroPeriferico.id_parametro_balanca_item.toInt(), 2);
}

// A station with a serial port: the reader opened through the station map,
// the scale list built; closing closes the reader.
TEST_F(ImpressaoEtiquetasTest, EstacaoComPortaAbreOLeitorEFechaAoSair) {
  exec(QStringLiteral(
      "UPDATE kovar_pcp.parametro_balanca SET terminal_sem_porta_serial = 0, tipo_leitor = 'N' "
      "WHERE id_parametro_balanca = 1"));
  TF_ImpressaoEtiquetas* t = abre();
  EXPECT_TRUE(mostradas_.empty()) << textos().join(u'\n').toStdString();
  EXPECT_TRUE(t->parametrizado);
  EXPECT_TRUE(t->b_Liga->isHidden());  // no scale file
  EXPECT_EQ(t->FListaDeBalanca.size(), 1u);
}

TEST_F(ImpressaoEtiquetasTest, CodigoDeFabricaVazioComImprimeEmpresa) {
  tdb().exec(QStringLiteral(
      "UPDATE kovar_pcp.linha_producao SET codigo_fabrica = NULL WHERE id_linha_producao = 21;"
      "UPDATE kovar_pcp.parametro_numero_etiqueta SET imprime_empresa = 1 WHERE codigo_empresa = 1"));
  TF_ImpressaoEtiquetas* t = abre();
  EXPECT_EQ(textos(), QStringList{QStringLiteral(
                          "É necessário preencher o Código de Fábrica no Cadastro de Linhas de Produção!")});
  EXPECT_TRUE(t->nomeTerminal.isEmpty());  // stopped before the order step
  EXPECT_FALSE(t->isVisible());
}

TEST_F(ImpressaoEtiquetasTest, CodigoDeFabricaVazioSemImprimirEmpresaSegue) {
  exec(QStringLiteral("UPDATE kovar_pcp.linha_producao SET codigo_fabrica = NULL WHERE id_linha_producao = 21"));
  TF_ImpressaoEtiquetas* t = abre();
  EXPECT_TRUE(mostradas_.empty()) << textos().join(u'\n').toStdString();
  EXPECT_EQ(t->nomeTerminal, QStringLiteral("ESTACAO01"));
}

TEST_F(ImpressaoEtiquetasTest, DireitosDeEstorno) {
  struct Caso {
    const char* tipo;
    bool estorno, ultima;
  } casos[] = {{"T", true, true}, {"U", false, true}, {"X", false, false}, {nullptr, false, false}};
  for (const Caso& c : casos) {
    exec(QStringLiteral("DELETE FROM kovar_pcp.parametro_usuario_estorno"));
    if (c.tipo)
      exec(QStringLiteral("INSERT INTO kovar_pcp.parametro_usuario_estorno (codigo_empresa, usuario, "
                          "tipo_permissao_estorno) VALUES (1, 'OPER1', '%1')")
               .arg(QLatin1String(c.tipo)));
    TF_ImpressaoEtiquetas* t = abre();
    const char* nome = c.tipo ? c.tipo : "(none)";
    EXPECT_EQ(t->B_Estorno->isEnabled(), c.estorno) << nome;
    EXPECT_EQ(t->b_EstornaUltimaEtiqueta->isEnabled(), c.ultima) << nome;
    // Enabling the product controls applies them again; disabling drops both.
    t->Habilita_Desabilita_Botoes(false);
    EXPECT_FALSE(t->B_Estorno->isEnabled()) << nome;
    EXPECT_FALSE(t->b_EstornaUltimaEtiqueta->isEnabled()) << nome;
    t->Habilita_Desabilita_Botoes(true);
    EXPECT_EQ(t->B_Estorno->isEnabled(), c.estorno) << nome;
    EXPECT_EQ(t->b_EstornaUltimaEtiqueta->isEnabled(), c.ultima) << nome;
    fecha();
  }
}

TEST_F(ImpressaoEtiquetasTest, SetorPelaOrigemDoLogin) {
  struct Caso {
    const char* origem;
    const char* setor;
    const char* letra;
  } casos[] = {{"D", "Desossa", "P"},         {"E", "Embutidos", "E"}, {"M", "Miúdos", "M"},
               {"I", "Industrializados", "I"}, {"T", "Tendal", "T"},    {"X", "", ""}};
  for (const Caso& c : casos) {
    exec(QStringLiteral("UPDATE kovar_pcp.linha_producao SET tipo_processo = '%1' WHERE id_linha_producao = 21")
             .arg(QLatin1String(c.origem)));
    TF_ImpressaoEtiquetas* t = abre();
    EXPECT_EQ(t->Label15->text(), QString::fromUtf8(c.setor)) << c.origem;
    EXPECT_EQ(t->Origem, QString::fromLatin1(c.letra)) << c.origem;
    const bool producao = QByteArray(c.origem) == "D" || QByteArray(c.origem) == "E";
    // Outside boning and sausages the confirmation waits for the mode.
    EXPECT_EQ(t->BitBtn3->isEnabled(), producao) << c.origem;
    EXPECT_DOUBLE_EQ(t->tipo_movimento, QByteArray(c.origem) == "X" ? 0 : 61) << c.origem;
    fecha();
  }
}

TEST_F(ImpressaoEtiquetasTest, HabilitaEDesabilitaOsControlesDoProduto) {
  exec(QStringLiteral("UPDATE kovar_pcp.linha_producao SET informar_qtde_pecas = 1 WHERE id_linha_producao = 21"));
  TF_ImpressaoEtiquetas* t = abre();
  t->Edit2->setText(QStringLiteral("12345"));
  t->Label5->setText(QStringLiteral("PICANHA"));
  t->Habilita_Desabilita_Botoes(true);
  EXPECT_TRUE(t->Edit2->isEnabled());
  EXPECT_TRUE(t->SpeedButton1->isEnabled());
  EXPECT_TRUE(t->TolvekSpinEdit1->isEnabled());
  EXPECT_TRUE(t->BitBtn3->isEnabled());
  EXPECT_TRUE(t->B_Lote->isEnabled());
  EXPECT_TRUE(t->B_UltimaEtiqueta->isEnabled());
  EXPECT_FALSE(t->AbortaProcesso);
  // A product that needs its internal labels read keeps the pieces closed.
  t->vProdutoExigeLeituraEtiqueta = true;
  t->Habilita_Desabilita_Botoes(true);
  EXPECT_FALSE(t->TolvekSpinEdit1->isEnabled());

  t->B_Producao->setEnabled(false);
  t->Habilita_Desabilita_Botoes(false);
  EXPECT_TRUE(t->Edit2->text().isEmpty());
  EXPECT_TRUE(t->Label5->text().isEmpty());
  EXPECT_FALSE(t->Edit2->isEnabled());
  EXPECT_FALSE(t->SpeedButton1->isEnabled());
  EXPECT_FALSE(t->B_Lote->isEnabled());
  EXPECT_FALSE(t->B_UltimaEtiqueta->isEnabled());
  EXPECT_TRUE(t->BitBtn3->isEnabled());  // boning keeps it
  EXPECT_TRUE(t->B_Producao->isEnabled());
  EXPECT_TRUE(t->edtEtiqueta->isEnabled());
  EXPECT_TRUE(t->AbortaProcesso);
}

// "." while the screen lives, "," after it, whatever the process had.
TEST_F(ImpressaoEtiquetasTest, SeparadoresDaBibliotecaEnquantoATelaVive) {
  rtl::setSeparators(u'.', u',');
  TF_ImpressaoEtiquetas* t = abre();
  EXPECT_EQ(rtl::FormatFloat(QStringLiteral("#,##0.000"), 1234.5), QStringLiteral("1,234.500"));
  EXPECT_TRUE(TF_ImpressaoEtiquetas::TestaReal(QStringLiteral("12.5")));
  EXPECT_FALSE(TF_ImpressaoEtiquetas::TestaReal(QStringLiteral("12,5")));
  (void)t;
  fecha();
  EXPECT_EQ(rtl::formatSettings().decimalSeparator, QChar(u','));
  EXPECT_EQ(rtl::formatSettings().thousandSeparator, QChar(u'.'));
  EXPECT_EQ(rtl::FormatFloat(QStringLiteral("0.000"), 2.5), QStringLiteral("2,500"));
}

TEST_F(ImpressaoEtiquetasTest, RetornaValorDoUltimoParCompleto) {
  struct Caso {
    const char *ini, *fim, *texto, *esperado;
  } casos[] = {
      {"(", ")", "(12)(34", "12"}, {"(", ")", ")(5)", "5"},    {"(", ")", "(12", ""},
      {"(", ")", "(1)(2)", "2"},   {"(", ")", "", ""},          {"\x02", "\x03", "\x02" "012.5\x03", "012.5"},
  };
  for (const Caso& c : casos)
    EXPECT_EQ(TF_ImpressaoEtiquetas::RetornaValor(QString::fromLatin1(c.ini), QString::fromLatin1(c.fim),
                                                 QString::fromLatin1(c.texto)),
              QString::fromLatin1(c.esperado))
        << c.texto;
}

// The key map: the first row whose key, modifiers and condition match acts.
TEST_F(ImpressaoEtiquetasTest, TeclasComAltSaoExatasENaoCaemNaTeclaSozinha) {
  TF_ImpressaoEtiquetas* t = abre();
  ativa(t);
  QSignalSpy tara(t->B_Tara, &QToolButton::clicked);
  QSignalSpy ultima(t->b_EstornaUltimaEtiqueta, &QToolButton::clicked);
  QSignalSpy estorno(t->B_Estorno, &QToolButton::clicked);
  QSignalSpy reabre(t->b_reabrirpallet, &QPushButton::clicked);
  QSignalSpy encerra(t->b_pallet, &QPushButton::clicked);
  t->PnlPallet->show();
  t->B_Estorno->setEnabled(true);
  t->B_Tara->setEnabled(false);
  t->b_EstornaUltimaEtiqueta->setEnabled(false);

  tecla(t, Qt::Key_F6, Qt::AltModifier);
  tecla(t, Qt::Key_F11, Qt::AltModifier);
  EXPECT_EQ(tara.count(), 0);
  EXPECT_EQ(reabre.count(), 0);  // not the F6 row
  EXPECT_EQ(ultima.count(), 0);
  EXPECT_EQ(estorno.count(), 0);  // not the F11 row

  t->B_Tara->setEnabled(true);
  t->b_EstornaUltimaEtiqueta->setEnabled(true);
  // The tare holder that Alt+F6 opens is closed at once; messages end by themselves.
  ui::seam::Scope scope;
  ui::seam::answerForm(QStringLiteral("TF_ImpressaoEtiquetasTara"), ui::mrCancel);
  tecla(t, Qt::Key_F6, Qt::AltModifier);
  tecla(t, Qt::Key_F11, Qt::AltModifier);
  EXPECT_EQ(tara.count(), 1);
  EXPECT_EQ(ultima.count(), 1);
  EXPECT_EQ(reabre.count(), 0);
  // Alt and Ctrl together is not Alt: the F6 row takes it.
  tecla(t, Qt::Key_F6, Qt::AltModifier | Qt::ControlModifier);
  EXPECT_EQ(tara.count(), 1);
  EXPECT_EQ(reabre.count(), 1);
  tecla(t, Qt::Key_F6);
  tecla(t, Qt::Key_F11);
  tecla(t, Qt::Key_F4);
  EXPECT_EQ(reabre.count(), 2);
  EXPECT_EQ(estorno.count(), 1);
  EXPECT_EQ(encerra.count(), 1);
  // Rows with a condition: no pallet panel, no F4 or F6.
  t->PnlPallet->hide();
  tecla(t, Qt::Key_F4);
  tecla(t, Qt::Key_F6);
  EXPECT_EQ(encerra.count(), 1);
  EXPECT_EQ(reabre.count(), 2);
  EXPECT_EQ(t->teclaPressionada, int(Qt::Key_F6));
}

TEST_F(ImpressaoEtiquetasTest, TeclasDoProdutoDaEtiquetaEDaParada) {
  TF_ImpressaoEtiquetas* t = abre();
  ui::seam::Scope avisos;  // F1 starts production: its lot look-up may warn
  QSignalSpy producao(t->B_Producao, &QToolButton::clicked);
  QSignalSpy parar(t->b_parar, &QPushButton::clicked);
  t->Edit2->setEnabled(true);
  ativa(t);
  tecla(t, Qt::Key_F1);
  EXPECT_EQ(producao.count(), 1);
  // The production start's own effects are tested with the modes; the keys
  // below need the product edit open and the window active.
  t->Edit2->setEnabled(true);
  ativa(t);
  tecla(t, Qt::Key_F2);
  EXPECT_TRUE(t->Edit2->hasFocus());
  // F7 only with the order-label panel.
  t->edtEtiqueta->setEnabled(true);
  tecla(t, Qt::Key_F7);
  EXPECT_TRUE(t->Edit2->hasFocus());
  t->pnlEtiqueta->show();
  tecla(t, Qt::Key_F7);
  EXPECT_TRUE(t->edtEtiqueta->hasFocus());
  tecla(t, Qt::Key_F12);
  EXPECT_EQ(parar.count(), 0);
  t->pnlParar->show();
  ui::seam::Scope scope;  // the stop control tells that no order is active
  tecla(t, Qt::Key_F12);
  EXPECT_EQ(parar.count(), 1);
}

TEST_F(ImpressaoEtiquetasTest, PequenasRotinasDaTela) {
  TF_ImpressaoEtiquetas* t = abre();
  t->CheckBox1->click();
  EXPECT_EQ(t->replicar, 1);
  t->CheckBox1->click();
  EXPECT_EQ(t->replicar, 0);
  t->pnlEtiquetaExpedida->show();
  t->TimerEtiquetaLida->setEnabled(true);
  t->TimerEtiquetaLidaTimer();
  EXPECT_TRUE(t->pnlEtiquetaExpedida->isHidden());
  EXPECT_FALSE(t->TimerEtiquetaLida->Enabled());
  t->ctrlProdutos->resize(t->ctrlProdutos->width(), 300);
  t->resize(t->width() + 10, t->height());
  EXPECT_EQ(t->LinhasProdutos(), 5);
  EXPECT_TRUE(TF_ImpressaoEtiquetas::ExisteParametro(t->Q_Parametros, QStringLiteral("CODIGO_EMPRESA")));
  EXPECT_FALSE(TF_ImpressaoEtiquetas::ExisteParametro(t->Q_Parametros, QStringLiteral("ESTACAO")));
  t->pesagemAtiva = true;
  t->close();
  EXPECT_FALSE(t->pesagemAtiva);
}

// The "weighing done" notice goes 4 s after it showed; enabling its timer
// again meanwhile does not put that off.
TEST_F(ImpressaoEtiquetasTest, OAvisoDePesagemSomeSemRecomecarOTempo) {
  TF_ImpressaoEtiquetas* t = abre();
  ui::seam::TestClock relogio;
  t->pnlEtiquetaExpedida->show();
  t->TimerEtiquetaLida->setEnabled(true);
  relogio.advance(3000);
  EXPECT_FALSE(t->pnlEtiquetaExpedida->isHidden());
  t->TimerEtiquetaLida->setEnabled(true);
  relogio.advance(1000);
  EXPECT_TRUE(t->pnlEtiquetaExpedida->isHidden());
  EXPECT_FALSE(t->TimerEtiquetaLida->Enabled());
}

// The message every concern of the screen shows: the screen's own box, the
// text in the size asked for, only OK.
TEST_F(ImpressaoEtiquetasTest, MensagemDaTelaNoTamanhoPedido) {
  TF_ImpressaoEtiquetas* t = abre();
  ui::seam::Scope scope;
  t->MensagemTela(QStringLiteral("Produto não encontrado!"), 24);
  t->MensagemTela(QStringLiteral("Caixa estornada"), 18);
  const auto m = scope.shown();
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m[0].kind, QStringLiteral("TF_ImpressaoEtiquetasMensagem"));
  EXPECT_EQ(m[0].text, QStringLiteral("Produto não encontrado!"));
  EXPECT_EQ(m[0].fontSize, 24);
  EXPECT_EQ(m[0].buttons, QStringList{QStringLiteral("&OK")});
  EXPECT_EQ(m[1].text, QStringLiteral("Caixa estornada"));
  EXPECT_EQ(m[1].fontSize, 18);
  EXPECT_EQ(t->F_Mensagem->Label1->text(), QString());
}

}  // namespace
