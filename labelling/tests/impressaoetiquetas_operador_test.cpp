// The label screen as its operator sees it: the box just printed on top of
// the production summary, the slaughter-lot titles, the pieces' Enter going to
// the product, F11 from the product opening the reversal without a stray
// refusal, and the box's details in the label-number dialog in the screen's
// formats.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QRegularExpression>
#include <QTest>

#include "impressaoetiquetas_caixa_tela.h"
#include "labelling/u_impressaoetiquetasdetalhe.h"
#include "ui/dbgrid.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

const QString kSemProduto = QStringLiteral("Operação não permitida!\rInforme o produto que será produzido.");

class TelaDoOperador : public ConfirmacaoCaixa {
 protected:
  static void SetUpTestSuite() {
    ConfirmacaoCaixa::SetUpTestSuite();
    // The operator reverses by typing; the line asks for the pieces.
    tdb().exec(QStringLiteral(R"SQL(
INSERT INTO kovar_pcp.parametro_usuario_estorno (codigo_empresa, usuario, tipo_permissao_estorno, forma_leitura)
VALUES (1, 'OPER1', 'T', 'M');
INSERT INTO kovar_pcp.motivo_segunda_via (id_motivo_segunda_via, descricao) VALUES (1, 'ETIQUETA RASGADA');
UPDATE kovar_pcp.linha_producao SET informar_qtde_pecas = 1 WHERE id_linha_producao = 21;
)SQL"));
  }

  // The screen with its product entered, its window active for the keys.
  TF_ImpressaoEtiquetas* tela() {
    TF_ImpressaoEtiquetas* t = pronta();
    t->Habilita_Desabilita_Botoes(true);
    QApplication::setActiveWindow(t);
    QApplication::processEvents();
    mostradas();
    return t;
  }

  static void tecla(int key, Qt::KeyboardModifiers m = Qt::NoModifier) {
    QWidget* f = QApplication::focusWidget();
    ASSERT_NE(f, nullptr);
    QTest::keyClick(f, Qt::Key(key), m);
  }

  // The visible cells of a grid's row, left to right.
  static QStringList linha(ui::DBGrid* g, int row) {
    QStringList r;
    for (int c = 0; c < g->model()->columnCount(); ++c)
      if (!g->isColumnHidden(c)) r << g->model()->data(g->model()->index(row, c)).toString();
    return r;
  }
  static QStringList titulos(ui::DBGrid* g) {
    QStringList r;
    for (int c = 0; c < g->model()->columnCount(); ++c)
      if (!g->isColumnHidden(c)) r << g->model()->headerData(c, Qt::Horizontal).toString();
    return r;
  }
};

}  // namespace

TEST_F(TelaDoOperador, ACaixaImpressaApareceNaPrimeiraLinhaDoResumo) {
  TF_ImpressaoEtiquetas* t = tela();
  ASSERT_EQ(t->DBCtrlGrid1->model()->rowCount(), 0);
  pesa(12.5);
  sink_.waitForJobs(1);
  fimDosJobs();
  QApplication::processEvents();
  ASSERT_EQ(caixas(), 1);
  const QString numero = valor(QStringLiteral("SELECT numero_caixa FROM kovar_pcp.lote_entrada"));
  ASSERT_EQ(t->DBCtrlGrid1->model()->rowCount(), 1);
  const QStringList primeira = linha(t->DBCtrlGrid1, 0);
  ASSERT_EQ(primeira.size(), 4) << primeira.join(u'|').toStdString();
  EXPECT_EQ(primeira[0], numero);
  EXPECT_EQ(primeira[1], QStringLiteral("12.000"));
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d$")).match(primeira[2]).hasMatch())
      << primeira[2].toStdString();
  EXPECT_EQ(primeira[3], QStringLiteral("3001"));
  EXPECT_TRUE(t->DBCtrlGrid1->isVisibleTo(t));
}

TEST_F(TelaDoOperador, OsTitulosDosLotesDeAbate) {
  TF_ImpressaoEtiquetas* t = tela();
  t->Q_ResumoLote->Close();
  t->Q_ResumoLote->ParamByName(QStringLiteral("id_lote_entrada")).setAsInteger(0);
  t->Q_ResumoLote->Open();
  EXPECT_EQ(titulos(t->DBGridResumoLote),
            (QStringList{QStringLiteral("Lote Abate"), QStringLiteral("Quantidade")}));
  EXPECT_EQ(t->Label17->text(), QStringLiteral("Lote Abate"));
  EXPECT_TRUE(t->Label17->isVisibleTo(t));
}

TEST_F(TelaDoOperador, EnterNasPecasLevaAoProduto) {
  TF_ImpressaoEtiquetas* t = tela();
  ASSERT_TRUE(t->TolvekSpinEdit1->isEnabled());
  tecla(Qt::Key_F3);
  ASSERT_EQ(QApplication::focusWidget(), t->TolvekSpinEdit1);
  t->TolvekSpinEdit1->selectAll();
  QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("4"));
  tecla(Qt::Key_Return);
  EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("Edit2"));
  EXPECT_EQ(t->TolvekSpinEdit1->Value(), 4);
  EXPECT_EQ(mostradas(), QStringList());
}

TEST_F(TelaDoOperador, F11ComOProdutoFocadoAbreOEstornoSemRecusa) {
  TF_ImpressaoEtiquetas* t = tela();
  ASSERT_TRUE(t->B_Estorno->isEnabled());
  t->Edit2->setFocus();
  ASSERT_EQ(QApplication::focusWidget(), t->Edit2);
  ui::seam::answerForm(QStringLiteral("TF_ImpressaoEtiquetasDetalhe"), ui::mrCancel);
  tecla(Qt::Key_F11);
  const auto vistas = scope_.shown();
  ASSERT_FALSE(vistas.empty());
  EXPECT_EQ(vistas[0].caption, QStringLiteral("Estorno de Etiqueta"));
  for (const auto& v : vistas) EXPECT_NE(v.text, kSemProduto);
}
