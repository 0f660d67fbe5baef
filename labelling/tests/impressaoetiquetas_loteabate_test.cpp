// The slaughter lots of a box at the label screen: the panel for an order
// that asks for them, the newest box's lots proposed, each row checked
// against the order's raw material, the piece total following every change,
// F5, and the destination's rule.
#include <gtest/gtest.h>

#include "impressaoetiquetas_loteabate.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

TEST_F(LotesAbate, APrimeiraEntradaPropoeOsLotesDaUltimaCaixa) {
  // The product entry ends in the lot number: the group is entered.
  TF_ImpressaoEtiquetas* t = abreComLotes();
  EXPECT_EQ(QApplication::focusWidget(), t->dbeNumeroLote);
  EXPECT_FALSE(t->dbeQuantidadePecas->isReadOnly());
  // Sequence 6 is recorded as the order's lot of the higher number.
  EXPECT_EQ(linhas(t->Q_LoteAbate), (QStringList{"5/4/71", "6/3/73"}));
  EXPECT_EQ(t->TolvekSpinEdit1->value(), 7);
  EXPECT_FALSE(t->pesagemAtiva);
  EXPECT_FALSE(t->BitBtn3->isEnabled());
  EXPECT_TRUE(t->b_confirmaLote->isEnabled());
  EXPECT_FALSE(t->CheckBox5->isEnabled());  // the weighing controls are off
  // Entering again proposes nothing more.
  entraNoGrupo(t);
  EXPECT_EQ(t->Q_LoteAbate->RecordCount(), 2);
}

TEST_F(LotesAbate, OTotalDePecasSegueCadaMudanca) {
  TF_ImpressaoEtiquetas* t = abreComLotes();
  entraNoGrupo(t);
  ui::ClientDataSet* l = t->Q_LoteAbate;
  ASSERT_EQ(t->TolvekSpinEdit1->value(), 7);
  // Sequence 5's pieces from 4 to 6.
  ASSERT_TRUE(l->Locate(QStringLiteral("SEQUENCIA"), rtl::Variant(QStringLiteral("5"))));
  l->Edit();
  linha(t, QStringLiteral("5"), QStringLiteral("6"));
  EXPECT_TRUE(textos().isEmpty());
  EXPECT_EQ(t->TolvekSpinEdit1->value(), 9);
  // Only its lot changed: the total stays.
  l->Edit();
  linha(t, QStringLiteral("6"), QStringLiteral("6"));
  EXPECT_EQ(t->TolvekSpinEdit1->value(), 9);
  // A new row adds; "0" pieces pass untested and add nothing.
  linha(t, QStringLiteral("5"), QStringLiteral("2"));
  EXPECT_EQ(t->TolvekSpinEdit1->value(), 11);
  linha(t, QStringLiteral("9"), QStringLiteral("0"));
  EXPECT_TRUE(textos().isEmpty());
  EXPECT_EQ(l->RecordCount(), 4);
  EXPECT_EQ(t->TolvekSpinEdit1->value(), 11);
  // Ctrl+Delete removes the current row and its pieces.
  ASSERT_TRUE(l->Locate(QStringLiteral("QUANTIDADE_PECA"), rtl::Variant(QStringLiteral("2"))));
  int tecla = Qt::Key_Delete;
  t->DBCtrlGrid3KeyDown(tecla, Qt::ControlModifier);
  EXPECT_EQ(l->RecordCount(), 3);
  EXPECT_EQ(t->TolvekSpinEdit1->value(), 9);
  // Delete without Ctrl is left alone.
  tecla = Qt::Key_Delete;
  t->DBCtrlGrid3KeyDown(tecla, Qt::NoModifier);
  EXPECT_EQ(l->RecordCount(), 3);
}

TEST_F(LotesAbate, LinhaRecusadaFicaEmEdicaoComOMotivo) {
  TF_ImpressaoEtiquetas* t = abreComLotes();
  struct Caso {
    const char* sequencia;
    const char* pecas;
    const char* texto;
  };
  const Caso casos[] = {
      {"9", "2", "Lote de Abate 9 não informado na Matéria-Prima da OP!"},
      {"5", "-1", "É necessário Informar a Quantidade de Peças!"},
  };
  t->LimpaLotesAbate(302);
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.sequencia);
    linha(t, QString::fromLatin1(c.sequencia), QString::fromLatin1(c.pecas));
    ASSERT_EQ(textos(), QStringList{QString::fromUtf8(c.texto)});
    EXPECT_EQ(mostradas_[0].fontSize, 15);
    EXPECT_TRUE(mostradas_[0].sounds.isEmpty());
    EXPECT_EQ(t->Q_LoteAbate->state(), ui::ClientDataSet::dsInsert);
    EXPECT_EQ(t->Q_LoteAbate->RecordCount(), 0);
    EXPECT_EQ(t->TolvekSpinEdit1->value(), 0);
  }
  // Corrected, it posts.
  linha(t, QStringLiteral("5"), QStringLiteral("3"));
  EXPECT_TRUE(textos().isEmpty());
  EXPECT_EQ(linhas(t->Q_LoteAbate), QStringList{"5/3/71"});
  // A piece text that is not a number ends the post through the error path.
  t->Q_LoteAbate->Append();
  t->Q_LoteAbate->FieldByName(QStringLiteral("SEQUENCIA")).setAsString(QStringLiteral("5"));
  t->Q_LoteAbate->FieldByName(QStringLiteral("QUANTIDADE_PECA")).setAsString(QStringLiteral("x"));
  EXPECT_THROW(t->Q_LoteAbate->Post(), rtl::EConvertError);
  EXPECT_EQ(t->Q_LoteAbate->RecordCount(), 1);
}

TEST_F(LotesAbate, F5ConfirmaOsLotesEDevolveAPesagem) {
  TF_ImpressaoEtiquetas* t = abreComLotes();
  entraNoGrupo(t);
  t->LimpaLotesAbate(302);  // an empty list
  {
    ui::seam::Scope vazio;
    t->b_confirmaLoteClick(t->b_confirmaLote);
    ASSERT_EQ(vazio.shown().size(), 1u);
    EXPECT_EQ(vazio.shown()[0].text,
              QStringLiteral("É necessário Informar Lote Abate e a Quantidade de Peças!"));
    EXPECT_FALSE(t->pesagemAtiva);
    EXPECT_FALSE(t->CheckBox5->isEnabled());
  }

  linha(t, QStringLiteral("5"), QStringLiteral("4"));
  ASSERT_EQ(linhas(t->Q_LoteAbate), QStringList{"5/4/71"}) << textos().join(u'|').toStdString();
  // A row begun and left blank is dropped.
  t->Q_LoteAbate->Append();
  ui::seam::Scope scope;
  t->b_confirmaLoteClick(t->b_confirmaLote);
  EXPECT_TRUE(scope.shown().empty()) << scope.shown()[0].text.toStdString();
  // The blank row the confirmation leaves carries no pieces.
  EXPECT_EQ(t->Q_LoteAbate->state(), ui::ClientDataSet::dsBrowse);
  EXPECT_EQ(t->Q_LoteAbate->RecordCount(), 2);
  EXPECT_EQ(t->TolvekSpinEdit1->value(), 4);
  EXPECT_TRUE(t->pesagemAtiva);
  EXPECT_TRUE(t->CheckBox5->isEnabled());
  EXPECT_FALSE(t->b_confirmaLote->isEnabled());
  // The next entry drops the blank row when it is the current one.
  ASSERT_TRUE(t->Q_LoteAbate->Locate(QStringLiteral("SEQUENCIA"), rtl::Variant::null()));
  t->CarregaUltimosLotesAbate();
  EXPECT_EQ(linhas(t->Q_LoteAbate), QStringList{"5/4/71"});
}

// Up and Down in the lot rows: the row left is posted when it has pieces and
// dropped when not; Down past the last row begins a new one at the lot number.
TEST_F(LotesAbate, CimaEBaixoGravamOuDescartamALinhaEAcrescentamNoFim) {
  TF_ImpressaoEtiquetas* t = comListaVazia();
  ui::ClientDataSet* l = t->Q_LoteAbate;
  ui::seam::Scope scope;
  // A row typed in full: Down posts it and, at the end, begins the next.
  tecla(Qt::Key_Down);
  ASSERT_EQ(l->state(), ui::ClientDataSet::dsInsert);
  EXPECT_EQ(QApplication::focusWidget(), t->dbeNumeroLote);
  digita(QStringLiteral("5"));
  tecla(Qt::Key_Right);
  ASSERT_EQ(QApplication::focusWidget(), t->dbeQuantidadePecas);
  digita(QStringLiteral("3"));
  tecla(Qt::Key_Down);
  EXPECT_EQ(linhas(l), (QStringList{"5/3/71", "//"}));
  EXPECT_EQ(l->state(), ui::ClientDataSet::dsInsert);
  EXPECT_EQ(l->RecNo(), 2);
  EXPECT_EQ(QApplication::focusWidget(), t->dbeNumeroLote);
  EXPECT_EQ(t->TolvekSpinEdit1->value(), 3);
  // A lot number without pieces: Up drops the row.
  digita(QStringLiteral("6"));
  tecla(Qt::Key_Up);
  EXPECT_EQ(l->state(), ui::ClientDataSet::dsBrowse);
  EXPECT_EQ(linhas(l), QStringList{"5/3/71"});
  EXPECT_EQ(t->TolvekSpinEdit1->value(), 3);
  // With its pieces, Up posts it and goes to the row before.
  tecla(Qt::Key_Down);
  ASSERT_EQ(l->state(), ui::ClientDataSet::dsInsert);
  digita(QStringLiteral("6"));
  tecla(Qt::Key_Right);
  digita(QStringLiteral("2"));
  tecla(Qt::Key_Up);
  EXPECT_EQ(l->state(), ui::ClientDataSet::dsBrowse);
  EXPECT_EQ(linhas(l), (QStringList{"5/3/71", "6/2/73"}));
  EXPECT_EQ(t->TolvekSpinEdit1->value(), 5);
  EXPECT_EQ(l->RecNo(), 1);
  // Down short of the end only moves.
  tecla(Qt::Key_Down);
  EXPECT_EQ(l->state(), ui::ClientDataSet::dsBrowse);
  EXPECT_EQ(l->RecNo(), 2);
  EXPECT_EQ(l->RecordCount(), 2);
  EXPECT_TRUE(scope.shown().empty()) << scope.shown()[0].text.toStdString();
}

TEST_F(LotesAbate, ODestinoDaOrdemDeVendaOuOInternoPedeOsLotes) {
  TF_ImpressaoEtiquetas* t = abreNaLinha();
  struct Caso {
    double ordemVenda;
    bool exige;
  };
  // 50: export, which does not ask; 51 has no destination and 99 does not
  // exist: the domestic destination's rule.
  const Caso casos[] = {{50, false}, {51, true}, {99, true}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.ordemVenda);
    EXPECT_EQ(t->ExigeLoteAbateTesteira(c.ordemVenda), c.exige);
  }
  exec(QStringLiteral(
      "UPDATE kovar_pec.destino_abate SET lote_abate_testeira = NULL WHERE id_destino_abate = 1"));
  EXPECT_FALSE(t->ExigeLoteAbateTesteira(51));
  exec(QStringLiteral(
      "UPDATE kovar_pec.destino_abate SET lote_abate_testeira = 1 WHERE id_destino_abate = 1"));
}

}  // namespace
