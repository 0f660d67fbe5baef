// The label screen's small dialogs against the database: the multiple-label
// count and its run, the lot, the tare holder and the production balance.
#include <gtest/gtest.h>

#include <QApplication>
#include <QProgressBar>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <thread>

#include "db/database.h"
#include "frame/c_pesquisaglobal5.h"
#include "frame/u_impressao_etiquetas_mensagem.h"
#include "impressaoetiquetas_tela.h"
#include "labelling/u_impressaoetiquetaquantidade.h"
#include "labelling/u_impressaoetiquetasaldoproducao.h"
#include "labelling/u_impressaoetiquetasalteralote.h"
#include "labelling/u_impressaoetiquetastara.h"
#include "peripherals/u_geraetiquetatesteira.h"
#include "rtl/exceptions.h"
#include "rtl/format.h"
#include "ui/numedit.h"
#include "ui/synchronize.h"
#include "ui/testclock.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// A run whose labels wait at their numbering until the test lets them go
// (or, with soltaAoTerminar, until the run is asked to stop). Everything
// else is the label thread's own: the gauge and status bar steps run on the
// GUI thread through its synchronized calls.
struct Portao {
  std::atomic<int> iniciadas{0};
  std::atomic<int> liberadas{0};
  std::atomic<bool> soltaAoTerminar{false};
};

class JobPortao : public TGeraEtiquetaTesteira {
 public:
  JobPortao(const TEtiqueta& etq, bool interna, Portao* p) : TGeraEtiquetaTesteira(etq, interna), p_(p) {}

 protected:
  QString GerarNumeroCaixa() override {
    const int n = ++p_->iniciadas;
    while (p_->liberadas.load() < n && !(p_->soltaAoTerminar.load() && Terminated()))
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return QStringLiteral("CX%1").arg(n);
  }

 private:
  Portao* p_;
};

class ImpressaoEtiquetasDialogosTest : public ImpressaoEtiquetasTela {
 protected:
  void TearDown() override {
    if (tela_ && tela_->v_gera_etiqueta) {
      portao_.soltaAoTerminar = true;
      tela_->v_gera_etiqueta->Terminate();
      tela_->v_gera_etiqueta->WaitFor();
      tela_->v_gera_etiqueta.reset();
    }
    TGeraEtiquetaTesteira::AguardarTodos();
    exec(QStringLiteral("UPDATE kovar_pcp.parametros SET quantidade_max_etiq_multipla = 0"));
    ImpressaoEtiquetasTela::TearDown();
  }

  // The count dialog shown as the confirmation shows it (not modal here, so
  // the test drives it), the ceiling set first.
  TF_ImpressaoEtiquetaQuantidade* mostraQuantidade(int maximo) {
    exec(QStringLiteral("UPDATE kovar_pcp.parametros SET quantidade_max_etiq_multipla = %1").arg(maximo));
    TF_ImpressaoEtiquetas* t = abre();
    quantidade_ = t->F_Quantidade;  // the screen's own, freed with it
    quantidade_->show();
    QApplication::processEvents();
    return quantidade_;
  }

  // A run of n labels of the screen, the dialog's gauge and status bar its
  // progress display, as the box label request starts it.
  void iniciaRun(int n) {
    TEtiqueta e;
    e.qtdEtiquetas = n;
    e.BarraProgressao = quantidade_->Gauge1;
    e.BarraStatus = quantidade_->BarEtiquetas;
    tela_->v_gera_etiqueta = TGeraEtiquetaTesteira::CriarEtqDe<JobPortao>(e, false, &portao_);
    ui::waitFor([this] { return portao_.iniciadas.load() >= 1; });
  }

  void digita(ui::TNumEdit* ed, const QString& texto) {
    ed->setFocus();
    ed->selectAll();
    ed->setText(texto);
  }

  Portao portao_;
  QPointer<TF_ImpressaoEtiquetaQuantidade> quantidade_;
};

TEST_F(ImpressaoEtiquetasDialogosTest, QuantidadeMostraOTetoComoContagemEMarcaAsEtiquetasMultiplas) {
  TF_ImpressaoEtiquetaQuantidade* q = mostraQuantidade(50);
  EXPECT_EQ(q->windowTitle(), QStringLiteral("Informe a Quantidade de Etiquetas....."));
  EXPECT_EQ(q->nedQtdEtq->Value(), 50);
  EXPECT_TRUE(tela_->multiplas_etiquetas);
  EXPECT_TRUE(q->B_Sair->isEnabled());
  EXPECT_FALSE(q->SpeedButton1->isEnabled());
  EXPECT_EQ(q->Gauge1->value(), 0);
  q->Close();
  EXPECT_FALSE(tela_->multiplas_etiquetas);
  EXPECT_EQ(tela_->v_gera_etiqueta, nullptr);
}

TEST_F(ImpressaoEtiquetasDialogosTest, SemTetoNaoHaContagemInicialNemLimite) {
  TF_ImpressaoEtiquetaQuantidade* q = mostraQuantidade(0);
  EXPECT_EQ(q->nedQtdEtq->Value(), 0);
  digita(q->nedQtdEtq, QStringLiteral("900"));
  ui::seam::Scope scope;
  EXPECT_TRUE(ui::runOnExit(q->nedQtdEtq));
  q->SpeedButton2->click();
  EXPECT_TRUE(scope.shown().empty());
  EXPECT_EQ(q->qtde_etiquetas, 900);
  EXPECT_EQ(q->Label2->text(), QStringLiteral("Processando Impressão de Etiquetas..."));
  EXPECT_TRUE(q->SpeedButton1->isEnabled());
}

// 60 typed with a ceiling of 50: the two-line text, on leaving the count and
// on Print; the count stays 60 and nothing starts.
TEST_F(ImpressaoEtiquetasDialogosTest, AcimaDoTetoORecusaComOTextoDeDuasLinhas) {
  TF_ImpressaoEtiquetaQuantidade* q = mostraQuantidade(50);
  digita(q->nedQtdEtq, QStringLiteral("60"));
  ui::seam::Scope scope;
  EXPECT_THROW(ui::runOnExit(q->nedQtdEtq), rtl::EAbort);  // the focus stays
  q->SpeedButton2->click();
  const auto m = scope.shown();
  ASSERT_EQ(m.size(), 2u);
  for (const auto& s : m) {
    EXPECT_EQ(s.kind, QStringLiteral("TF_MensagemPadrao"));
    EXPECT_EQ(s.text,
              QStringLiteral("A quantidade máxima de etiquetas múltiplas não pode exceder o valor de 50!\r"
                             "Este parâmetro está definido na guia Etiquetas."));
    EXPECT_EQ(s.fontSize, 15);
    EXPECT_FALSE(s.sounds.isEmpty());
  }
  EXPECT_EQ(q->nedQtdEtq->Value(), 60);
  EXPECT_EQ(q->qtde_etiquetas, 0);
  EXPECT_TRUE(q->Label2->text().isEmpty());
}

// A count beyond what a run can take (20 digits, no ceiling): the same
// refusal with the largest count, and nothing starts.
TEST_F(ImpressaoEtiquetasDialogosTest, ContagemGrandeDemaisERecusada) {
  TF_ImpressaoEtiquetaQuantidade* q = mostraQuantidade(0);
  digita(q->nedQtdEtq, QStringLiteral("99999999999999999999"));
  ui::seam::Scope scope;
  EXPECT_THROW(ui::runOnExit(q->nedQtdEtq), rtl::EAbort);
  q->SpeedButton2->click();
  const auto m = scope.shown();
  ASSERT_EQ(m.size(), 2u);
  for (const auto& s : m)
    EXPECT_EQ(
        s.text,
        QStringLiteral("A quantidade máxima de etiquetas múltiplas não pode exceder o valor de 2147483647!\r"
                       "Este parâmetro está definido na guia Etiquetas."));
  EXPECT_EQ(q->qtde_etiquetas, 0);
  EXPECT_TRUE(q->Label2->text().isEmpty());
  EXPECT_FALSE(tela_->v_gera_etiqueta);
}

TEST_F(ImpressaoEtiquetasDialogosTest, QuantidadeZeroPedeAQuantidade) {
  TF_ImpressaoEtiquetaQuantidade* q = mostraQuantidade(0);
  for (const QString& valor : {QStringLiteral("0"), QString()}) {
    digita(q->nedQtdEtq, valor);
    ui::seam::Scope scope;
    q->SpeedButton2->click();
    const auto m = scope.shown();
    ASSERT_EQ(m.size(), 1u) << valor.toStdString();
    EXPECT_EQ(m[0].text, QStringLiteral("Informe a quantidade de Etiquetas!"));
    EXPECT_EQ(m[0].fontSize, 25);
    EXPECT_FALSE(m[0].sounds.isEmpty());
    EXPECT_TRUE(q->Label2->text().isEmpty());
  }
}

TEST_F(ImpressaoEtiquetasDialogosTest, SegundoImprimirDuranteARunAvisaQueOProcessoEstaEmAndamento) {
  TF_ImpressaoEtiquetaQuantidade* q = mostraQuantidade(0);
  iniciaRun(3);
  digita(q->nedQtdEtq, QStringLiteral("5"));
  ui::seam::Scope scope;
  q->SpeedButton2->click();
  const auto m = scope.shown();
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].text, QStringLiteral("Processo em andamento !!!\r\rAguarde o encerramento"));
  EXPECT_EQ(m[0].fontSize, 25);
  EXPECT_EQ(q->qtde_etiquetas, 0);  // nothing else started
  // Enter is Print too.
  QTest::keyClick(q->nedQtdEtq, Qt::Key_Return);
  EXPECT_EQ(scope.shown().size(), 2u);
}

// Cancel asks the run to stop at once; the label in progress still ends
// (its gauge step arrives) and no other label starts.
TEST_F(ImpressaoEtiquetasDialogosTest, CancelarParaARunDepoisDaEtiquetaEmCurso) {
  TF_ImpressaoEtiquetaQuantidade* q = mostraQuantidade(0);
  iniciaRun(3);
  q->SpeedButton1->setEnabled(true);
  QTest::keyClick(q, Qt::Key_Escape);  // Esc is Cancel
  EXPECT_EQ(q->Label2->text(), QStringLiteral("Processo Cancelado"));
  EXPECT_TRUE(tela_->v_gera_etiqueta->Terminated());
  EXPECT_FALSE(tela_->v_gera_etiqueta->processoTerminado());
  EXPECT_FALSE(q->SpeedButton1->isEnabled());
  EXPECT_TRUE(q->B_Sair->isEnabled());
  EXPECT_TRUE(q->isVisible());
  portao_.liberadas = 1;
  PGeraEtiquetaTesteira job = tela_->v_gera_etiqueta;
  job->WaitFor();
  EXPECT_EQ(portao_.iniciadas.load(), 1);
  EXPECT_EQ(q->Gauge1->value(), 1);
  EXPECT_EQ(q->BarEtiquetas->currentMessage(), QStringLiteral("Etiquetas Impressas: 1 de 3"));
}

// Closing mid-run waits for the label in progress while its calls into the
// screen keep being served, then frees the run.
TEST_F(ImpressaoEtiquetasDialogosTest, FecharDuranteARunEsperaServindoAsChamadasDaRun) {
  TF_ImpressaoEtiquetaQuantidade* q = mostraQuantidade(0);
  iniciaRun(3);
  std::weak_ptr<TGeraEtiquetaTesteira> job = tela_->v_gera_etiqueta;
  portao_.soltaAoTerminar = true;
  q->B_Sair->click();
  EXPECT_FALSE(q->isVisible());
  EXPECT_EQ(tela_->v_gera_etiqueta, nullptr);
  EXPECT_FALSE(tela_->multiplas_etiquetas);
  EXPECT_EQ(portao_.iniciadas.load(), 1);
  EXPECT_EQ(q->Gauge1->value(), 1);  // served during the wait
  TGeraEtiquetaTesteira::AguardarTodos();
  EXPECT_TRUE(job.expired());
}

// ---- lot ----

class AlteraLoteTest : public ImpressaoEtiquetasTela {
 protected:
  static void SetUpTestSuite() {
    ImpressaoEtiquetasTela::SetUpTestSuite();
    tdb().exec(QStringLiteral(R"SQL(
INSERT INTO kovar_pcp.parametro_lote (id_parametro_lote, numero_lote, descricao, valida_peso, codigo_empresa, origem,
                                      operacao, valida_qtde_peca)
VALUES (501, 7, 'LOTE SETE', 1, 1, 'D', 'PR', 0),
       (502, 8, 'LOTE OITO DE OUTRO', 0, 1, 'D', 'PR', 1),
       (503, 9, 'LOTE NOVE REPROCESSO', 0, 1, 'D', 'RP', 1),
       (504, 0, 'LOTE ZERO', 0, 1, 'D', 'PR', 1);
INSERT INTO kovar_pcp.parametro_lote_usuario (id_parametro_lote, usuario)
VALUES (501, 'OPER1'), (502, 'OPER2'), (503, 'OPER1'), (504, 'OPER1');
)SQL"));
  }

  void SetUp() override {
    ImpressaoEtiquetasTela::SetUp();
    t_ = abre();
    t_->Origem = QStringLiteral("D");
    t_->Operacao = QStringLiteral("PR");
    lote_ = new TF_ImpressaoEtiquetasAlteraLote(t_);
  }
  void TearDown() override {
    delete lote_.data();
    ImpressaoEtiquetasTela::TearDown();
  }

  TF_ImpressaoEtiquetas* t_ = nullptr;
  QPointer<TF_ImpressaoEtiquetasAlteraLote> lote_;
};

TEST_F(AlteraLoteTest, LoteDoUsuarioPassaParaATela) {
  lote_->Edit1->setText(QStringLiteral("7"));
  EXPECT_TRUE(lote_->ConfereLoteInformado());
  EXPECT_EQ(t_->parametro_lote, 501);
  EXPECT_TRUE(t_->validaPesoMinimoMaximo);
  EXPECT_EQ(t_->valida_qtde_peca, 0);
  EXPECT_EQ(t_->Label22->text(), QStringLiteral("7"));
  EXPECT_EQ(t_->Label16->text(), QStringLiteral("LOTE SETE"));
  EXPECT_EQ(lote_->Label16->text(), QStringLiteral("LOTE SETE"));
}

TEST_F(AlteraLoteTest, VazioProcuraOLoteZero) {
  lote_->Edit1->clear();
  EXPECT_TRUE(lote_->ConfereLoteInformado());
  EXPECT_EQ(lote_->Edit1->text(), QStringLiteral("0"));
  EXPECT_EQ(t_->parametro_lote, 504);
  EXPECT_FALSE(t_->validaPesoMinimoMaximo);
  EXPECT_EQ(t_->valida_qtde_peca, 1);
}

// Another user's lot, a lot of another operation and one that does not
// exist are refused alike, and the screen's lot stays as it was.
TEST_F(AlteraLoteTest, LoteQueNaoEDoUsuarioOuDaOperacaoERecusado) {
  t_->parametro_lote = 77;
  t_->Label22->setText(QStringLiteral("77"));
  for (const QString& numero : {QStringLiteral("8"), QStringLiteral("9"), QStringLiteral("12345")}) {
    lote_->Edit1->setText(numero);
    ui::seam::Scope scope;
    EXPECT_FALSE(lote_->ConfereLoteInformado()) << numero.toStdString();
    const auto m = scope.shown();
    ASSERT_EQ(m.size(), 1u) << numero.toStdString();
    EXPECT_EQ(m[0].kind, QStringLiteral("TF_ImpressaoEtiquetasMensagem"));
    EXPECT_EQ(m[0].text, QStringLiteral("Lote inválido ou não permitido para o usuário!"));
    EXPECT_EQ(m[0].buttons, QStringList{QStringLiteral("&OK")});
  }
  EXPECT_EQ(t_->parametro_lote, 77);
  EXPECT_EQ(t_->Label22->text(), QStringLiteral("77"));
}

// OK closes only on a lot of the user; Cancel always closes.
TEST_F(AlteraLoteTest, OkSoFechaComLoteValidoCancelarSempreFecha) {
  ui::seam::Scope scope;
  int resultado = -1;
  lote_->Edit1->setText(QStringLiteral("8"));
  QTimer::singleShot(0, lote_, [this] {
    lote_->SpeedButton2->click();                 // refused: stays up
    EXPECT_EQ(lote_->ModalResult(), ui::mrNone);  // still up
    lote_->Edit1->setText(QStringLiteral("7"));
    lote_->SpeedButton2->click();
  });
  resultado = lote_->ShowModal();
  EXPECT_EQ(resultado, ui::mrOk);
  EXPECT_EQ(lote_->botaoSaida, 1);
  EXPECT_EQ(t_->parametro_lote, 501);
  ASSERT_EQ(scope.shown().size(), 2u);  // the dialog and the refusal
  EXPECT_EQ(scope.shown()[1].text, QStringLiteral("Lote inválido ou não permitido para o usuário!"));

  lote_->Edit1->setText(QStringLiteral("8"));
  QTimer::singleShot(0, lote_, [this] { lote_->SpeedButton1->click(); });
  EXPECT_EQ(lote_->ShowModal(), ui::mrCancel);
  EXPECT_EQ(lote_->botaoSaida, 2);
  EXPECT_EQ(t_->parametro_lote, 501);
}

// Esc in the lot's edit leaves as Cancel does, whatever was typed; the edit
// is captioned.
TEST_F(AlteraLoteTest, EscSaiComoCancelar) {
  ui::seam::Scope scope;
  t_->parametro_lote = 501;
  lote_->Edit1->setText(QStringLiteral("8"));
  QTimer::singleShot(0, lote_, [this] {
    QTest::keyClick(lote_->Edit1, Qt::Key_Escape);
    // A dialog Esc left up is closed, so the test says so and goes on.
    QTimer::singleShot(0, lote_, [this] {
      if (!lote_->inModalLoop()) return;
      ADD_FAILURE() << "Esc left the lot dialog up";
      lote_->SpeedButton1->click();
    });
  });
  EXPECT_EQ(lote_->ShowModal(), ui::mrCancel);
  EXPECT_EQ(lote_->botaoSaida, 2);
  EXPECT_EQ(t_->parametro_lote, 501);
  EXPECT_EQ(scope.shown().size(), 1u) << "no refusal on the way out";
  auto* titulo = lote_->findChild<QLabel*>(QStringLiteral("lblLote"));
  ASSERT_TRUE(titulo);
  EXPECT_EQ(titulo->buddy(), lote_->Edit1);
}

// F3 in the lot searches the user's lots of the screen's origin and
// operation; the one chosen is looked up as if typed.
TEST_F(AlteraLoteTest, PesquisaListaOsLotesDoUsuarioEConfereOEscolhido) {
  QStringList lotes;
  TF_PesquisaGlobal5* d = F_PesquisaGlobal5;
  QTimer::singleShot(0, d, [d, &lotes] {
    db::Query* q = d->Query();
    for (int r = 1; r <= q->RecordCount(); ++r) lotes << q->FieldAt(r, 0).AsString();
    for (int r = 1; r <= q->RecordCount(); ++r)
      if (q->FieldAt(r, 0).AsString() == QStringLiteral("7"))
        d->DBGrid1->setCurrentIndex(d->DBGrid1->model()->index(r - 1, 0));
    d->B_OK->click();
    if (d->inModalLoop() && d->ModalResult() == ui::mrNone) d->setModalResult(ui::mrCancel);
  });
  lote_->Edit1->setFocus();
  QTest::keyClick(lote_->Edit1, Qt::Key_F3);
  lotes.sort();
  EXPECT_EQ(lotes, (QStringList{QStringLiteral("0"), QStringLiteral("7")}));
  EXPECT_EQ(lote_->Edit1->text(), QStringLiteral("7"));
  EXPECT_EQ(t_->parametro_lote, 501);
}

// ---- tare and balance ----

TEST_F(ImpressaoEtiquetasDialogosTest, TaraGuardaATaraDaEmbalagemExternaComTresDecimais) {
  TF_ImpressaoEtiquetas* t = abre();
  auto* tara = new TF_ImpressaoEtiquetasTara(t);
  EXPECT_EQ(tara->windowTitle(), QStringLiteral("Informe a Tara..."));
  EXPECT_EQ(tara->NumEdit2->Decimals(), 3);
  tara->NumEdit2->setValue(1.2345);
  EXPECT_EQ(tara->NumEdit2->text(),
            QStringLiteral("1.235").replace(u'.', rtl::formatSettings().decimalSeparator));
  QTimer::singleShot(0, tara, [tara] { QTest::keyClick(tara->NumEdit2, Qt::Key_Escape); });
  EXPECT_EQ(tara->ShowModal(), ui::mrCancel);
  QTimer::singleShot(0, tara, [tara] { QTest::keyClick(tara->NumEdit2, Qt::Key_Return); });
  EXPECT_EQ(tara->ShowModal(), ui::mrOk);
  delete tara;
}

class SaldoProducaoTest : public ImpressaoEtiquetasTela {
 protected:
  static void SetUpTestSuite() {
    ImpressaoEtiquetasTela::SetUpTestSuite();
    tdb().exec(QStringLiteral(R"SQL(
INSERT INTO kovar_fin.cliente (codigo_cliente, razao_social) VALUES (300, 'FRIGORIFICO CLIENTE');
INSERT INTO kovar_pcp.contrato (id_contrato, descricao, codigo_cliente) VALUES (40, 'CONTRATO CHINA', 300);
INSERT INTO kovar_pcp.tabela_pcp (id_tabela_pcp, descricao, codigo_empresa, id_linha_producao, id_contrato)
VALUES (900, 'OP 900', 1, 21, 40), (901, 'OP 901', 1, 21, NULL);
INSERT INTO kovar_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, quantidade_produzir,
                                       tipo_unidade_medida)
VALUES (9001, 900, 77, 10, 'U'), (9002, 900, 77, 5, 'U'), (9003, 901, 78, 100, 'P');
INSERT INTO kovar_pcp.lote_entrada (id_lote_entrada, numero_caixa, sequencial_produto, peso, producao, id_tabela_pcp,
                                    id_item_tabela_pcp)
VALUES (1, 'A1', 77, 20, 1, 900, 9001), (2, 'A2', 77, 21, 1, 900, 9002), (3, 'A3', 77, 22, 0, 900, 9001),
       (4, 'B1', 78, 12.5, 1, 901, 9003);
)SQL"));
  }

  void SetUp() override {
    ImpressaoEtiquetasTela::SetUp();
    t_ = abre();
    t_->Operacao = QStringLiteral("PR");
    saldo_ = new TF_ImpressaoEtiquetaSaldoProducao(t_);
  }
  void TearDown() override {
    delete saldo_.data();
    exec(QStringLiteral("DELETE FROM kovar_pcp.lote_entrada WHERE id_lote_entrada >= 100"));
    ImpressaoEtiquetasTela::TearDown();
  }
  // The screen's product details on an order and product.
  void detalhes(int ordem, int produto) {
    t_->Q_DetalhesProduto->Close();
    t_->Q_DetalhesProduto->setSQL(
        QStringLiteral("SELECT %1 ID_TABELA_PCP, %2 SEQUENCIAL_PRODUTO FROM DUAL").arg(ordem).arg(produto));
    t_->Q_DetalhesProduto->Open();
  }
  QStringList valores() const {
    return {saldo_->lblOrdem->text(),    saldo_->lblContrato->text(),  saldo_->lblCliente->text(),
            saldo_->lblEstimada->text(), saldo_->lblProduzida->text(), saldo_->lblFalta->text()};
  }
  static QString qtd(double v) {
    return TF_ImpressaoEtiquetaSaldoProducao::FormataQuantidade(rtl::Variant(v));
  }

  TF_ImpressaoEtiquetas* t_ = nullptr;
  QPointer<TF_ImpressaoEtiquetaSaldoProducao> saldo_;
};

TEST_F(SaldoProducaoTest, FormatoDasQuantidades) {
  EXPECT_EQ(qtd(1234567.5), rtl::FormatFloat(QStringLiteral("###,###,###,##0.000"), 1234567.5));
  EXPECT_TRUE(TF_ImpressaoEtiquetaSaldoProducao::FormataQuantidade(rtl::Variant::null()).isEmpty());
}

// Every 2 s (on the moved clock) the window reads the balance again.
TEST_F(SaldoProducaoTest, AtualizaACadaDoisSegundos) {
  ui::seam::TestClock relogio;
  detalhes(900, 77);
  saldo_->show();
  QApplication::processEvents();
  EXPECT_EQ(saldo_->windowTitle(), QStringLiteral("Saldo Produção"));
  EXPECT_TRUE(saldo_->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_TRUE(saldo_->lblOrdem->text().isEmpty());
  relogio.advance(2000);
  EXPECT_EQ(valores(), (QStringList{QStringLiteral("900"), QStringLiteral("40 - CONTRATO CHINA"),
                                    QStringLiteral("300 - FRIGORIFICO CLIENTE"), qtd(15), qtd(2), qtd(13)}));
  exec(QStringLiteral(
      "INSERT INTO kovar_pcp.lote_entrada (id_lote_entrada, numero_caixa, sequencial_produto, peso, "
      "producao, id_tabela_pcp, id_item_tabela_pcp) VALUES (100, 'A4', 77, 1, 1, 900, 9002)"));
  relogio.advance(1999);
  EXPECT_EQ(saldo_->lblProduzida->text(), qtd(2));
  relogio.advance(1);
  EXPECT_EQ(saldo_->lblProduzida->text(), qtd(3));
  EXPECT_EQ(saldo_->lblFalta->text(), qtd(12));

  // An order by weight and without a contract.
  detalhes(901, 78);
  relogio.advance(2000);
  EXPECT_EQ(valores(),
            (QStringList{QStringLiteral("901"), QString(), QString(), qtd(100), qtd(12.5), qtd(87.5)}));

  // Closed, it reads nothing more.
  saldo_->Close();
  EXPECT_FALSE(saldo_->TimerSaldo->Enabled());
}

TEST_F(SaldoProducaoTest, NaReimpressaoMostraValoresVazios) {
  ui::seam::TestClock relogio;
  detalhes(900, 77);
  saldo_->show();
  relogio.advance(2000);
  EXPECT_EQ(saldo_->lblOrdem->text(), QStringLiteral("900"));
  t_->Operacao = QStringLiteral("RE");
  relogio.advance(2000);
  EXPECT_EQ(valores(), QStringList(6, QString()));
  EXPECT_FALSE(saldo_->Q_SaldoProducao->Active());
}

}  // namespace
