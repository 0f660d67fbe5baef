// The slaughter lots at the label screen as the operator moves: the row
// chosen in the production summary shows its box's lots (only while the lot
// panels are up); Enter in the lot rows goes from the lot number to the
// pieces and, with both typed, posts the row and begins the next; F2 there
// goes to the product once.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "impressaoetiquetas_loteabate.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

class ResumoLotes : public LotesAbate {
 protected:
  static void SetUpTestSuite() {
    LotesAbate::SetUpTestSuite();
    // Boxes printed at this station: 511 the newest of order 302 with two
    // lots, 510 with one, 512 without; 513 and 514 of order 301, 513 with a
    // lot.
    tdb().exec(QStringLiteral(R"SQL(
INSERT INTO kovar_pcp.lote_entrada (id_lote_entrada, numero_caixa, sequencial_produto, id_tabela_pcp, peso,
                                    nome_terminal, data_etiqueta)
VALUES (510, '000000510', 904, 302, 11, 'ESTACAO01', LOCALTIMESTAMP(0) - interval '2 minutes'),
       (511, '000000511', 904, 302, 12, 'ESTACAO01', LOCALTIMESTAMP(0) - interval '1 minute'),
       (512, '000000512', 904, 302, 13, 'ESTACAO01', LOCALTIMESTAMP(0) - interval '3 minutes'),
       (513, '000000513', 900, 301, 14, 'ESTACAO01', LOCALTIMESTAMP(0)),
       (514, '000000514', 900, 301, 15, 'ESTACAO01', LOCALTIMESTAMP(0) - interval '1 minute');
INSERT INTO kovar_pcp.lote_entrada_lote_abate (id_lote_entrada_lote_abate, id_lote_entrada, id_lote_abate,
                                               quantidade_peca)
VALUES (10, 510, 71, 2), (11, 511, 71, 4), (12, 511, 72, 3), (13, 513, 71, 9);
)SQL"));
  }

  // The lots the small panel shows, "lot/pieces" from the top.
  static QStringList lotesMostrados(TF_ImpressaoEtiquetas* t) {
    ui::DBGrid* g = t->DBGridResumoLote;
    int lote = -1, pecas = -1;
    for (int c = 0; c < g->model()->columnCount(); ++c) {
      if (g->fieldName(c) == u"SEQUENCIA") lote = c;
      if (g->fieldName(c) == u"QUANTIDADE_PECA") pecas = c;
    }
    EXPECT_FALSE(g->isColumnHidden(lote));
    EXPECT_FALSE(g->isColumnHidden(pecas));
    QStringList r;
    for (int i = 0; i < g->model()->rowCount(); ++i)
      r << g->model()->index(i, lote).data().toString() + u'/' +
               g->model()->index(i, pecas).data().toString();
    return r;
  }

  // The summary's boxes as the operator sees them, from the top.
  static QStringList caixasDoResumo(TF_ImpressaoEtiquetas* t) {
    ui::DBGrid* g = t->DBCtrlGrid1;
    int caixa = -1;
    for (int c = 0; c < g->model()->columnCount(); ++c)
      if (g->fieldName(c) == u"NUMERO_CAIXA") caixa = c;
    QStringList r;
    for (int i = 0; i < g->model()->rowCount(); ++i) r << g->model()->index(i, caixa).data().toString();
    return r;
  }

  static void clicaNaLinha(ui::DBGrid* g, int linha) {
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(linha, 1)).center());
    QApplication::processEvents();
  }
};

TEST_F(ResumoLotes, ALinhaDoResumoMostraOsLotesDaSuaCaixa) {
  TF_ImpressaoEtiquetas* t = abreComLotes();
  ASSERT_TRUE(t->pnlResumoLote->isVisible());
  ASSERT_EQ(caixasDoResumo(t), (QStringList{"000000511", "000000510", "000000512"}));
  clicaNaLinha(t->DBCtrlGrid1, 1);
  EXPECT_EQ(t->Q_Resumo->FieldByName(QStringLiteral("NUMERO_CAIXA")).AsString(), QStringLiteral("000000510"));
  EXPECT_EQ(lotesMostrados(t), QStringList{"5/2"});
  // By the keys in the summary; the newest link first.
  ASSERT_EQ(QApplication::focusWidget(), t->DBCtrlGrid1);
  tecla(Qt::Key_Up);
  EXPECT_EQ(lotesMostrados(t), (QStringList{"6/3", "5/4"}));
  tecla(Qt::Key_Down);
  tecla(Qt::Key_Down);
  EXPECT_EQ(lotesMostrados(t), QStringList());

  // A product without lots: the panels go, and moving in the summary of its
  // order leaves the lots shown as they were.
  entra(t, QStringLiteral("12345"));
  ASSERT_TRUE(t->pnlResumoLote->isHidden());
  ASSERT_EQ(caixasDoResumo(t), (QStringList{"000000513", "000000514"}));
  const QStringList antes = lotesMostrados(t);
  clicaNaLinha(t->DBCtrlGrid1, 1);
  EXPECT_EQ(t->Q_Resumo->FieldByName(QStringLiteral("NUMERO_CAIXA")).AsString(), QStringLiteral("000000514"));
  EXPECT_EQ(lotesMostrados(t), antes);
}

// Enter in the lot number goes to the pieces; in the pieces back to the lot
// number, and with both typed the row is posted (checked) and the next one
// begun; a refused row stays in entry with its message.
TEST_F(ResumoLotes, EnterPassaDoLoteAsPecasEGravaALinha) {
  TF_ImpressaoEtiquetas* t = comListaVazia();
  ui::ClientDataSet* l = t->Q_LoteAbate;
  ui::seam::Scope scope;
  tecla(Qt::Key_Down);  // the first row begun
  ASSERT_EQ(l->state(), ui::ClientDataSet::dsInsert);
  digita(QStringLiteral("5"));
  tecla(Qt::Key_Return);
  EXPECT_EQ(QApplication::focusWidget(), t->dbeQuantidadePecas);
  EXPECT_EQ(l->state(), ui::ClientDataSet::dsInsert);
  EXPECT_EQ(l->RecordCount(), 0);
  digita(QStringLiteral("3"));
  tecla(Qt::Key_Return);
  EXPECT_EQ(QApplication::focusWidget(), t->dbeNumeroLote);
  EXPECT_EQ(linhas(l), (QStringList{"5/3/71", "//"}));
  EXPECT_EQ(l->state(), ui::ClientDataSet::dsInsert);
  EXPECT_EQ(l->RecNo(), 2);
  EXPECT_EQ(t->TolvekSpinEdit1->value(), 3);
  // Nothing typed: Enter only moves between the two.
  tecla(Qt::Key_Return);
  EXPECT_EQ(QApplication::focusWidget(), t->dbeQuantidadePecas);
  tecla(Qt::Key_Return);
  EXPECT_EQ(QApplication::focusWidget(), t->dbeNumeroLote);
  EXPECT_EQ(linhas(l), (QStringList{"5/3/71", "//"}));
  EXPECT_TRUE(scope.shown().empty()) << scope.shown()[0].text.toStdString();
  // Another order's lot: refused, the row stays in entry at its lot number.
  digita(QStringLiteral("9"));
  tecla(Qt::Key_Return);
  digita(QStringLiteral("2"));
  tecla(Qt::Key_Return);
  ASSERT_EQ(scope.shown().size(), 1u);
  EXPECT_EQ(scope.shown()[0].text, QStringLiteral("Lote de Abate 9 não informado na Matéria-Prima da OP!"));
  EXPECT_EQ(t->focusWidget(), t->dbeNumeroLote);
  EXPECT_EQ(l->state(), ui::ClientDataSet::dsInsert);
  EXPECT_EQ(l->RecordCount(), 1);
  EXPECT_EQ(t->TolvekSpinEdit1->value(), 3);
}

// F2 in the lot rows goes to the product, and only once: the rows take the
// key before the screen does.
TEST_F(ResumoLotes, F2NasLinhasDeLoteVaiAoProduto) {
  for (const char* nome : {"dbeNumeroLote", "dbeQuantidadePecas"}) {
    SCOPED_TRACE(nome);
    TF_ImpressaoEtiquetas* t = abreComLotes();
    QSignalSpy produto(t->btnProduto, &QAbstractButton::clicked);
    auto* w = t->findChild<QWidget*>(QString::fromLatin1(nome));
    w->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), w);
    tecla(Qt::Key_F2);
    EXPECT_EQ(produto.count(), 1);
    EXPECT_EQ(QApplication::focusWidget(), t->Edit2);
    fecha();
  }
}

}  // namespace
