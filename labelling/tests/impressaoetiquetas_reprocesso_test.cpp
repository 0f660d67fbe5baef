// Reprocessing at the label screen through its button: the label-number
// dialog names the old box, its product is entered, the weighing records the
// new box over the old one and the dialog asks for the next old box; an old
// box the dialog does not know leaves the screen as it was; the button
// disabled does nothing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QToolBar>

#include "impressaoetiquetas_caixa_tela.h"
#include "impressaoetiquetas_lote.h"
#include "labelling/u_impressaoetiquetasdetalhe.h"
#include "ui/guard.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using Tela = TF_ImpressaoEtiquetas;
using Detalhe = TF_ImpressaoEtiquetasDetalhe;

class Reprocesso : public ConfirmacaoCaixa {
 protected:
  static void SetUpTestSuite() {
    ConfirmacaoCaixa::SetUpTestSuite();
    // The reprocessing lot granted to the operator; the dialog's reason; the
    // product's barcode.
    LoteDoOperador(tdb(), 9, 30, QStringLiteral("REPROCESSO"), QStringLiteral("RP"));
    tdb().exec(QStringLiteral(R"SQL(
INSERT INTO kovar_pcp.motivo_segunda_via (id_motivo_segunda_via, descricao) VALUES (1, 'REPROCESSO');
INSERT INTO kovar_ven.produto_ean (sequencial_produto, codigo_empresa, padrao, codigo_ean)
VALUES (950, 1, '13', '7890000009501');
)SQL"));
  }

  void SetUp() override {
    ConfirmacaoCaixa::SetUp();
    // The old box of product 3001 in order 410.
    exec(QStringLiteral(
        "INSERT INTO kovar_pcp.lote_entrada (id_lote_entrada, numero_caixa, sequencial_produto, "
        "peso, id_tabela_pcp, id_item_tabela_pcp, id_parametro_lote, id_linha_producao, "
        "nome_terminal, producao, quantidade, data_producao) VALUES (600, '000000600', 950, 10, "
        "410, 41, 7, 21, 'ESTACAO01', 1, 1, LOCALTIMESTAMP(0))"));
  }

  // The screen ready for a box with its reprocessing button on the bar and
  // enabled, the window active.
  Tela* tela() {
    Tela* t = pronta();
    t->Habilita_Desabilita_Botoes(true);
    t->B_SegundaVia->setEnabled(true);
    auto* barra = qobject_cast<QToolBar*>(t->B_Reprocessamento->parentWidget());
    if (barra) {
      for (QAction* a : barra->actions())
        if (barra->widgetForAction(a) == t->B_Reprocessamento) a->setVisible(true);
    } else {
      t->B_Reprocessamento->show();
    }
    t->B_Reprocessamento->setEnabled(true);
    QApplication::setActiveWindow(t);
    QApplication::processEvents();
    EXPECT_TRUE(t->B_Reprocessamento->isVisibleTo(t));
    mostradas();
    return t;
  }

  // The label-number dialog answered with the old box's number and OK (no
  // number: cancelled); how often it showed is counted.
  void dialogo(const QString& caixa) {
    ui::seam::answerForm(QStringLiteral("TF_ImpressaoEtiquetasDetalhe"), [this, caixa](ui::Form& f) {
      ++dialogos_;
      auto& d = static_cast<Detalhe&>(f);
      if (caixa.isEmpty()) {
        d.setModalResult(ui::mrCancel);
        return;
      }
      ui::guard([&] {
        d.Edit1->setText(caixa);
        ui::runOnExit(d.Edit1);
        d.Edit3->setText(QStringLiteral("1"));
        ui::runOnExit(d.Edit3);
        d.SpeedButton2Click(d.SpeedButton2);
      });
    });
  }

  // The operator clicks the button.
  void clica(Tela* t) {
    QTest::mouseClick(t->B_Reprocessamento, Qt::LeftButton);
    QApplication::processEvents();
    fimDosJobs();
  }

  QStringList vistas() {
    QStringList r;
    for (const auto& s : scope_.shown())
      if (s.kind != u"TF_ImpressaoEtiquetasDetalhe") r << s.text;
    scope_.clear();
    return r;
  }

  int dialogos_ = 0;
};

TEST_F(Reprocesso, ACaixaNovaSubstituiAAntigaEPedeAProxima) {
  Tela* t = tela();
  dialogo(QStringLiteral("000000600"));
  clica(t);
  EXPECT_EQ(dialogos_, 1);
  EXPECT_EQ(vistas(), QStringList());
  EXPECT_TRUE(t->reprocessa);
  EXPECT_EQ(t->Operacao, QStringLiteral("RP"));
  EXPECT_DOUBLE_EQ(t->id_lote_anterior, 600);
  EXPECT_EQ(t->Edit2->text(), QStringLiteral("3001"));
  EXPECT_EQ(t->Label5->text(), QStringLiteral("PICANHA CX"));
  EXPECT_FALSE(t->B_SegundaVia->isEnabled());
  EXPECT_FALSE(t->B_UltimaEtiqueta->isEnabled());
  EXPECT_TRUE(t->BitBtn3->isEnabled());

  // The box weighed: recorded (as every recorded box, of production) as the
  // old one's reprocessing; the dialog is up again for the next old box
  // (cancelled here).
  dialogo(QString());
  t->CheckBox2->setChecked(false);  // the operator confirms with F5
  pesa(12.5);
  ASSERT_TRUE(t->BitBtn3->isEnabled());
  QWidget* foco = QApplication::focusWidget();
  QTest::keyClick(foco ? foco : t, Qt::Key_F5);
  QApplication::processEvents();
  sink_.waitForJobs(1);
  fimDosJobs();
  EXPECT_EQ(dialogos_, 2);
  EXPECT_EQ(vistas(), QStringList());
  EXPECT_EQ(valor(QStringLiteral("SELECT concat_ws('|', peso, reprocessamento, id_lote_anterior, producao) "
                                 "FROM kovar_pcp.lote_entrada WHERE id_lote_entrada <> 600")),
            QStringLiteral("12.000|1|600|1"));
  // The old box is reprocessed and cancelled.
  EXPECT_EQ(
      valor(QStringLiteral("SELECT concat_ws('|', reprocessamento, cancelado) FROM kovar_pcp.lote_entrada "
                           "WHERE id_lote_entrada = 600")),
      QStringLiteral("1|1"));
  EXPECT_EQ(sink_.jobCount(), 1);
  EXPECT_DOUBLE_EQ(t->id_lote_anterior, 0);
  EXPECT_TRUE(t->reprocessa);  // until F1
}

// A reprocessed box is still a box. The old box named, then a product
// code the screen does not know typed over the dialog's: the entry refuses
// it, empties the product and F5 takes nothing. Or nothing on the scale (the product packed with
// no tare, so the net is nothing rather than less): F5 is refused with the
// request's own text. Either way nothing is recorded or printed and the old
// box stays as it was.
TEST_F(Reprocesso, SemProdutoOuSemPesoRecusaACaixa) {
  struct Caso {
    const char* nome;
    const char* produto;  // typed after the dialog; none: the dialog's product
    double tara;
    double kg;
    const char* recusa;
    const char* produtoDepois;  // the product edit after the refusal
  } casos[] = {
      {"product not found", "9999", 0.5, 12.5, "Não existe Ordem de Produção ativa para o Produto 9999!", ""},
      {"nothing on the scale", nullptr, 0, 0, "Peso inválido!\rPeso 0(zerado)!", "3001"}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    Tela* t = tela();
    t->CheckBox2->setChecked(false);  // the operator confirms with F5
    // The product entry reads the packaging as it is now.
    exec(QStringLiteral("UPDATE kovar_ven.embalagem SET peso = %1 WHERE id_embalagem = 95").arg(c.tara));
    dialogo(QStringLiteral("000000600"));
    clica(t);
    ASSERT_EQ(t->Operacao, QStringLiteral("RP"));
    ASSERT_EQ(t->Edit2->text(), QStringLiteral("3001"));
    QStringList vistas = this->vistas();
    if (c.produto) {
      t->Edit2->setFocus();
      t->Edit2->selectAll();
      QTest::keyClicks(t->Edit2, QString::fromLatin1(c.produto));
      QTest::keyClick(t->Edit2, Qt::Key_Return);
      QApplication::processEvents();
      fimDosJobs();
    }
    le(0);
    if (c.kg > 0) pesa(c.kg);
    // The request asks for the next old box whatever became of the box.
    dialogo(QString());
    QWidget* foco = QApplication::focusWidget();
    QTest::keyClick(foco ? foco : t, Qt::Key_F5);
    QApplication::processEvents();
    fimDosJobs();
    vistas << this->vistas();
    EXPECT_TRUE(vistas.contains(QString::fromUtf8(c.recusa))) << vistas.join(u'|').toStdString();
    EXPECT_EQ(t->Edit2->text(), QString::fromLatin1(c.produtoDepois));
    EXPECT_EQ(caixas(), 1);
    EXPECT_EQ(sink_.jobCount(), 0);
    EXPECT_EQ(
        valor(QStringLiteral("SELECT concat_ws('|', coalesce(reprocessamento, 0), coalesce(cancelado, 0)) "
                             "FROM kovar_pcp.lote_entrada WHERE id_lote_entrada = 600")),
        QStringLiteral("0|0"));
    fecha();
    exec(QStringLiteral("UPDATE kovar_ven.embalagem SET peso = 0.5 WHERE id_embalagem = 95"));
  }
}

TEST_F(Reprocesso, CaixaAntigaNaoEncontradaOuBotaoDesabilitado) {
  Tela* t = tela();
  dialogo(QStringLiteral("000000999"));
  clica(t);
  // The dialog refuses a number it does not know and stays up until cancelled.
  const QStringList recusa = vistas();
  ASSERT_FALSE(recusa.isEmpty());
  EXPECT_TRUE(recusa.front().startsWith(QStringLiteral("Número de Etiqueta inexistente ou já expedida!")))
      << recusa.join(u'|').toStdString();
  EXPECT_DOUBLE_EQ(t->id_lote_anterior, 0);
  EXPECT_EQ(caixas(), 1);

  t->B_Reprocessamento->setEnabled(false);
  dialogos_ = 0;
  t->reprocessa = false;
  dialogo(QStringLiteral("000000600"));
  clica(t);
  EXPECT_EQ(dialogos_, 0);
  EXPECT_FALSE(t->reprocessa);
  EXPECT_EQ(vistas(), QStringList());
}

}  // namespace
