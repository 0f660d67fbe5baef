// Reversals of boxes of a full pallet, through the keys and the label
// thread: the station's last box reversed (Alt+F11) takes its pallet back as
// the current one, which the next box fills again; a box of a closed pallet
// reversed by F11 gets its pallet a new label and offers the pallet again
// (F6), which then takes the next box.
#include <gtest/gtest.h>

#include <QApplication>

#include "impressaoetiquetas_pallet_tela.h"
#include "labelling/u_impressaoetiquetasdetalhe.h"
#include "ui/guard.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

class EstornoNoPallet : public PalletTela {
 protected:
  static void SetUpTestSuite() {
    PalletTela::SetUpTestSuite();
    // The operator reverses by keyboard; the last box's reason 5 within ten
    // minutes.
    tdb().exec(QStringLiteral(R"SQL(
INSERT INTO kovar_pcp.motivo_estorno_producao (id_motivo_estorno, descricao) VALUES (5, 'PESO ERRADO');
INSERT INTO kovar_pcp.parametro_usuario_estorno (codigo_empresa, usuario, tipo_permissao_estorno, forma_leitura)
VALUES (1, 'OPER1', 'T', 'M');
UPDATE kovar_pcp.parametros SET id_motivo_estorno = 5, limite_tempo_estorno_etiqueta = 600;
)SQL"));
  }

  // Two boxes on the scale fill the first pallet: it is closed with its
  // label and the next one is open and empty.
  TF_ImpressaoEtiquetas* palletCheio(double& primeiro, double& segundo) {
    TF_ImpressaoEtiquetas* t = pronta();
    primeiro = t->nId_Pallet;
    caixa(t, 12.5);
    caixa(t, 13.5);
    esperaEtiquetas(3);
    fimDosJobs();
    segundo = t->nId_Pallet;
    EXPECT_EQ(pallets(), QStringLiteral("%1/C/2 %2/I/0").arg(qint64(primeiro)).arg(qint64(segundo)));
    EXPECT_EQ(mostradas(), QStringList());
    // Back at the toolbar, the window active for the keys.
    t->Habilita_Desabilita_Botoes(true);
    QApplication::setActiveWindow(t);
    QApplication::processEvents();
    return t;
  }

  // Waits, serving the screen meanwhile, until the printer got n labels (a
  // full pallet's label is started from the screen after its box's job).
  void esperaEtiquetas(int n) {
    EXPECT_TRUE(QTest::qWaitFor([&] { return sink_.jobCount() >= n; })) << sink_.jobCount();
  }

  static void tecla(TF_ImpressaoEtiquetas* t, Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
    QWidget* foco = QApplication::focusWidget();
    QTest::keyClick(foco && t->isAncestorOf(foco) ? foco : t, k, m);
    QApplication::processEvents();
  }

  // The reversal cleared the product entry: the operator's product again,
  // weighing armed.
  static void deVoltaAoProduto(TF_ImpressaoEtiquetas* t) {
    t->Edit2->setText(QStringLiteral("3001"));
    t->Label5->setText(QStringLiteral("PICANHA CX"));
    t->TolvekSpinEdit1->setValue(1);
    t->pesagemAtiva = true;
  }

  static QString caixaDePeso(int kg) {
    return valor(QStringLiteral("SELECT numero_caixa FROM kovar_pcp.lote_entrada WHERE peso = %1").arg(kg));
  }

  // The pallet of the box weighing kg, "-" for none, and whether it is reversed.
  static QString caixaNoPallet(int kg) {
    return valor(QStringLiteral("SELECT concat_ws('/', coalesce(id_pallet::text, '-'), estorno) "
                                "FROM kovar_pcp.lote_entrada WHERE peso = %1")
                     .arg(kg));
  }
};

TEST_F(EstornoNoPallet, UltimaCaixaEstornadaVoltaAoPalletQueElaEnchia) {
  double primeiro = 0, segundo = 0;
  TF_ImpressaoEtiquetas* t = palletCheio(primeiro, segundo);
  ASSERT_EQ(t->Q_Resumo->FieldByName(QStringLiteral("NUMERO_CAIXA")).AsString(), caixaDePeso(13));
  sink_.clear();
  ui::seam::answerNext(ui::mrYes);
  tecla(t, Qt::Key_F11, Qt::AltModifier);
  fimDosJobs();
  EXPECT_EQ(mostradas(), QStringList{QStringLiteral("Deseja estornar a última pesagem?")});
  EXPECT_EQ(caixaNoPallet(13), QStringLiteral("-/1"));
  // The pallet it left has room again: it is the current one, the empty one
  // cancelled, and no new pallet label.
  EXPECT_EQ(pallets(), QStringLiteral("%1/I/1 %2/E/0").arg(qint64(primeiro)).arg(qint64(segundo)));
  EXPECT_EQ(t->nId_Pallet, primeiro);
  EXPECT_EQ(t->nId_PalletAnterior, 0);
  EXPECT_EQ(t->lb_Pallet->text(), ids({primeiro}));
  EXPECT_EQ(t->lb_Produzido->text(), QStringLiteral("1"));
  EXPECT_EQ(t->lb_Saldo->text(), QStringLiteral("1"));
  EXPECT_FALSE(t->b_reabrirpallet->isVisibleTo(t));
  EXPECT_EQ(sink_.jobCount(), 0);
  EXPECT_FALSE(t->Estorno);

  // The next box fills it again: closed with its label, the next one open.
  deVoltaAoProduto(t);
  caixa(t, 14.5);
  esperaEtiquetas(2);
  const std::vector<QString> impressas = textos(fimDosJobs());
  EXPECT_EQ(caixaNoPallet(14), QStringLiteral("%1/0").arg(qint64(primeiro)));
  const double terceiro = t->nId_Pallet;
  EXPECT_GT(terceiro, segundo);
  EXPECT_EQ(pallets(), QStringLiteral("%1/C/2 %2/E/0 %3/I/0")
                           .arg(qint64(primeiro))
                           .arg(qint64(segundo))
                           .arg(qint64(terceiro)));
  ASSERT_EQ(impressas.size(), 2u);
  EXPECT_EQ(impressas[1], QStringLiteral("^XA^FDP%1^FS^XZ").arg(qint64(primeiro)));
  EXPECT_EQ(mostradas(), QStringList());
}

TEST_F(EstornoNoPallet, CaixaDePalletFechadoEstornadaPeloF11ReabrePeloF6) {
  double primeiro = 0, segundo = 0;
  TF_ImpressaoEtiquetas* t = palletCheio(primeiro, segundo);
  const QString caixa12 = caixaDePeso(12);
  sink_.clear();
  // The dialog answered: the older box of the full pallet and the reason.
  ui::seam::answerForm(QStringLiteral("TF_ImpressaoEtiquetasDetalhe"), [caixa12](ui::Form& f) {
    auto& d = static_cast<TF_ImpressaoEtiquetasDetalhe&>(f);
    ui::guard([&] {
      d.Edit1->setText(caixa12);
      ui::runOnExit(d.Edit1);
      d.edtMotivoEstorno->setText(QStringLiteral("5"));
      ui::runOnExit(d.edtMotivoEstorno);
      d.SpeedButton2Click(d.SpeedButton2);
    });
  });
  ui::seam::answerNext(ui::mrYes);  // the finished pallet gets a new label
  tecla(t, Qt::Key_F11);
  esperaEtiquetas(1);
  const std::vector<QString> impressas = textos(fimDosJobs());
  QStringList vistas = mostradas();
  vistas.removeAll(QString());  // the dialog itself
  EXPECT_EQ(vistas,
            (QStringList{QStringLiteral("Atenção! Essa etiqueta pertence ao Pallet %1 já finalizado, caso "
                                        "confirme a operação uma nova Etiqueta de Pallet será impressa!")
                             .arg(qint64(primeiro)),
                         QStringLiteral("Estorno de Etiqueta realizado com sucesso!")}));
  EXPECT_EQ(caixaNoPallet(12), QStringLiteral("-/1"));
  ASSERT_EQ(impressas.size(), 1u);
  EXPECT_EQ(impressas[0], QStringLiteral("^XA^FDP%1^FS^XZ").arg(qint64(primeiro)));
  // The closed pallet stays closed; the empty current one offers it.
  EXPECT_EQ(pallets(), QStringLiteral("%1/C/1 %2/I/0").arg(qint64(primeiro)).arg(qint64(segundo)));
  EXPECT_EQ(t->nId_Pallet, segundo);
  EXPECT_TRUE(t->b_reabrirpallet->isVisibleTo(t));
  EXPECT_EQ(t->b_reabrirpallet->text(), QStringLiteral("<F6> Reabrir %1").arg(qint64(primeiro)));

  // F6: the older pallet again, and the next box fills it.
  ui::seam::answerNext(ui::mrYes);
  tecla(t, Qt::Key_F6);
  EXPECT_EQ(mostradas(), QStringList{QStringLiteral("Deseja reabrir o Pallet: %1 ?").arg(qint64(primeiro))});
  EXPECT_EQ(pallets(), QStringLiteral("%1/I/1 %2/E/0").arg(qint64(primeiro)).arg(qint64(segundo)));
  EXPECT_EQ(t->nId_Pallet, primeiro);
  deVoltaAoProduto(t);
  caixa(t, 14.5);
  esperaEtiquetas(3);
  fimDosJobs();
  EXPECT_EQ(caixaNoPallet(14), QStringLiteral("%1/0").arg(qint64(primeiro)));
  EXPECT_EQ(valor(QStringLiteral("SELECT situacao FROM kovar_pcp.pallet WHERE id_pallet = %1").arg(primeiro)),
            QStringLiteral("C"));
}

}  // namespace
