// What the product entry reads of the order and the product: the printer
// graphics its layouts need ("&Carregar GRF" shown, the chooser pre-ticking
// their packages); a pallet item without a usable pallet layout, which stops
// the entry with the toolbar disabled; the product's gross weight.
#include <gtest/gtest.h>

#include <QTest>

#include "impressaoetiquetas_linha.h"
#include "peripherals/u_impressaoetiquetainternagrf.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

class EntradaDetalhes : public EntradaNaLinha {
 protected:
  static void SetUpTestSuite() {
    EntradaNaLinha::SetUpTestSuite();
    // Layout 5 (the materials') needs package 1; layout 6, the pallet
    // layout of item 32, needs package 2.
    tdb().exec(QStringLiteral(R"SQL(
INSERT INTO kovar_ven.layout_exp (id_layout_exp, descricao, ativo) VALUES (6, 'PALLET', 1);
INSERT INTO kovar_pcp.pacote_grf (id_pacote_grf, descricao) VALUES (1, 'LOGOS'), (2, 'SIF'), (3, 'OUTROS');
INSERT INTO kovar_ven.layout_exp_grf (id_layout_exp, id_pacote_grf) VALUES (5, 1), (6, 2);
)SQL"));
  }

  // The operator types the product and leaves it with Enter.
  void digita(TF_ImpressaoEtiquetas* t, const QString& codigo) {
    t->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(t));
    t->Edit2->setFocus();
    QApplication::processEvents();
    t->Edit2->setText(codigo);
    ui::seam::Scope scope;
    QTest::keyClick(t->Edit2, Qt::Key_Return);
    QApplication::processEvents();
    mostradas_ = scope.shown();
  }
};

TEST_F(EntradaDetalhes, CarregarGRFComOsPacotesDosLayoutsDaOrdem) {
  exec(QStringLiteral(
      "UPDATE kovar_pcp.item_tabela_pcp SET id_layout_exp_secundario = 6 WHERE id_item_tabela_pcp = 32"));
  TF_ImpressaoEtiquetas* t = abreNaLinha();
  ASSERT_FALSE(t->btnCarregarGRF->isVisibleTo(t));
  digita(t, QStringLiteral("12345"));
  ASSERT_TRUE(textos().isEmpty()) << textos().join(u'|').toStdString();
  EXPECT_TRUE(t->btnCarregarGRF->isVisibleTo(t));
  EXPECT_EQ(t->btnCarregarGRF->text(), QStringLiteral("&Carregar GRF"));

  // The chooser comes with the order's layouts under key 99 and their
  // packages ticked.
  QString layouts;
  std::vector<int> marcas;
  ui::seam::Scope scope;
  ui::seam::answerForm(QStringLiteral("F_ImpressaoEtiquetaInternaGRF"), [&](ui::Form& f) {
    auto& g = static_cast<TF_ImpressaoEtiquetaInternaGRF&>(f);
    layouts = valor(QStringLiteral(
        "SELECT string_agg(DISTINCT numero::text, ',') FROM kovar.clausula_in WHERE chave = 99"));
    for (int i = 0; i < g.GrfCache->linhas(); ++i) marcas.push_back(g.GrfCache->marca(i));
    g.setModalResult(ui::mrCancel);
  });
  t->btnCarregarGRF->click();
  exec(QStringLiteral("UPDATE kovar_pcp.item_tabela_pcp SET id_layout_exp_secundario = NULL"));
  EXPECT_EQ(layouts, QStringLiteral("5,6"));
  EXPECT_EQ(marcas, (std::vector<int>{1, 1, 0}));
}

// A pallet item without its own layout and a homogeneous layout missing or
// inactive: the message, the toolbar off and the entry ends there (the
// product's details are not opened).
TEST_F(EntradaDetalhes, SemLayoutPalletHomogeneoAEntradaParaEmSilencio) {
  struct Caso {
    const char* nome;
    const char* layout;  // the company's homogeneous pallet layout
  };
  const Caso casos[] = {{"sem layout", "NULL"}, {"layout inativo", "7"}};
  exec(QStringLiteral(
      "INSERT INTO kovar_ven.layout_exp (id_layout_exp, descricao, ativo) VALUES (7, 'INATIVO', 0)"));
  exec(
      QStringLiteral("UPDATE kovar_pcp.item_tabela_pcp SET imprime_etiqueta_pallet = 1, "
                     "id_layout_etiqueta_pallet = NULL WHERE id_item_tabela_pcp = 31"));
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    exec(QStringLiteral("UPDATE kovar_pcp.parametros SET layout_pallet_homogeneo = %1")
             .arg(QLatin1String(c.layout)));
    TF_ImpressaoEtiquetas* t = abreNaLinha();
    digita(t, QStringLiteral("12345"));
    EXPECT_EQ(textos(),
              QStringList{QStringLiteral("Não existe Layout Pallet Homogêneo configurado nos parametros de "
                                         "produção ou o mesmo encontra-se Inativo!")});
    EXPECT_EQ(mostradas_.empty() ? 0 : mostradas_[0].fontSize, 15);
    EXPECT_FALSE(t->B_Lote->isEnabled());
    EXPECT_TRUE(t->Edit2->text().isEmpty());
    EXPECT_FALSE(t->Q_DetalhesProduto->Active() && !t->Q_DetalhesProduto->IsEmpty());
    EXPECT_FALSE(t->PnlPallet->isVisibleTo(t));
    // The entry went no further than the order it found.
    EXPECT_TRUE(t->id_tabela_pcp_new.isEmpty());
    EXPECT_EQ(valor(QStringLiteral("SELECT count(*) FROM kovar_pcp.pallet")), QStringLiteral("0"));
    fecha();
  }
  exec(QStringLiteral("UPDATE kovar_pcp.item_tabela_pcp SET imprime_etiqueta_pallet = NULL"));
  exec(QStringLiteral("UPDATE kovar_pcp.parametros SET layout_pallet_homogeneo = NULL"));
  exec(QStringLiteral("DELETE FROM kovar_ven.layout_exp WHERE id_layout_exp = 7"));
}

// The gross weight is the product's registered one: the box's weight window
// without limits on the item is 0.7 to 1.7 times it.
TEST_F(EntradaDetalhes, PesoBrutoDoProdutoDaJanelaDePeso) {
  exec(QStringLiteral("UPDATE kovar_ven.produto SET peso_bruto = 11 WHERE sequencial_produto = 900"));
  TF_ImpressaoEtiquetas* t = abreNaLinha();
  digita(t, QStringLiteral("12345"));
  exec(QStringLiteral("UPDATE kovar_ven.produto SET peso_bruto = NULL"));
  ASSERT_TRUE(textos().isEmpty()) << textos().join(u'|').toStdString();
  ASSERT_TRUE(t->Q_DetalhesProduto->Active());
  EXPECT_DOUBLE_EQ(t->Q_DetalhesProduto->FieldByName(QStringLiteral("PESO_BRUTO")).AsFloat(), 11);
  EXPECT_NEAR(t->peso_maximo, 18.7, 1e-9);
  EXPECT_NEAR(t->peso_minimo, 7.7, 1e-9);
}

}  // namespace
