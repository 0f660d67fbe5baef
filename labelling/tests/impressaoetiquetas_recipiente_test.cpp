// The label screen's industrial container and rods: the panel by the
// product's switch, the proposal from the last box of the day on the line and
// the container's tare in the box's tare.
#include <gtest/gtest.h>

#include "db/database.h"
#include "impressaoetiquetas_tela.h"
#include "ui/form.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

class RecipienteTela : public ImpressaoEtiquetasTela {
 protected:
  static void SetUpTestSuite() {
    ImpressaoEtiquetasTela::SetUpTestSuite();
    tdb().exec(QStringLiteral(R"SQL(
INSERT INTO kovar_ven.linha (id_linha, descricao, origem) VALUES (1, 'CORTES', 'P');
INSERT INTO kovar_ven.embalagem (id_embalagem, descricao, peso) VALUES (2, 'CAIXA', 0.5);
INSERT INTO kovar_ven.produto (sequencial_produto, codigo_produto, descricao, id_linha, id_embalagem, peso_liquido,
                               quantidade_embalagem, embalagem_individual, embalagem_coletiva,
                               utiliza_recipiente_industrial, tara_vara)
VALUES (900, 12345, 'COSTELA', 1, 2, 20, 1, 0, 0, 1, 0.5),
       (901, 12346, 'ALCATRA', 1, 2, 9.5, 1, 0, 0, 0, 0.5);
INSERT INTO kovar_pcp.recipiente_industrial (id_recipiente_industrial, codigo, descricao, peso)
VALUES (7, 20, 'CARRINHO', 25), (8, 10, 'TAMBOR', 10);
INSERT INTO kovar_pcp.tabela_pcp (id_tabela_pcp, descricao, codigo_empresa, id_linha_producao, situacao, origem,
                                  prioridade, operacao)
VALUES (210, 'DESOSSA', 1, 21, 'A', 'P', 1, 'P'), (211, 'OUTRA', 1, 21, 'A', 'P', 2, 'P'),
       (212, 'OUTRA LINHA', 1, 22, 'A', 'P', 1, 'P');
)SQL"));
  }

  TF_ImpressaoEtiquetas* abreTela() {
    TF_ImpressaoEtiquetas* t = abre();
    t->AjustaSeparadoresDecimais();
    t->Origem = QStringLiteral("P");
    linha21();
    return t;
  }
  // The product entered: the three steps of the entry.
  void entra(TF_ImpressaoEtiquetas* t, const char* codigo) {
    t->Edit2->setText(QString::fromLatin1(codigo));
    t->ConfiguraRecipienteIndustrial(QString::fromLatin1(codigo));
    t->BuscaUltimoRecipiente();
    t->CalculaTaraRecipiente();
  }
  static void caixa(int id, int ordem, const char* dia, const char* recipiente, int varas) {
    exec(QStringLiteral("INSERT INTO kovar_pcp.lote_entrada (id_lote_entrada, data_producao, sequencial_produto, "
                        "id_tabela_pcp, id_recipiente_industrial, qtde_vara) VALUES (%1, %2, 900, %3, %4, %5)")
             .arg(id)
             .arg(QString::fromLatin1(dia))
             .arg(ordem)
             .arg(QString::fromLatin1(recipiente))
             .arg(varas));
  }
};

TEST_F(RecipienteTela, ProdutoSemRecipiente) {
  TF_ImpressaoEtiquetas* t = abreTela();
  t->edtVaras->setText(QStringLiteral("3"));
  t->vTaraTotalRecipiente = 7;
  entra(t, "12346");
  EXPECT_FALSE(t->pnlTaraRecipienteIndustrial->isVisibleTo(t));
  EXPECT_EQ(t->GroupBox2->height(), 144);
  EXPECT_FALSE(t->B_Tara->isEnabled());
  EXPECT_DOUBLE_EQ(t->vtaraVara, 0);
  EXPECT_DOUBLE_EQ(t->vTaraTotalRecipiente, 0);
  EXPECT_DOUBLE_EQ(t->vTaraTotalVara, 0);
  EXPECT_EQ(t->edtVaras->text(), QStringLiteral("0"));
  EXPECT_EQ(t->lblTaraRecipiente->text(), QStringLiteral("0.000"));
  // An unknown product neither.
  entra(t, "99999");
  EXPECT_FALSE(t->pnlTaraRecipienteIndustrial->isVisibleTo(t));
}

TEST_F(RecipienteTela, PrimeiraCaixaDoDiaEVaras) {
  exec(QStringLiteral("DELETE FROM kovar_pcp.lote_entrada"));
  // Yesterday's box and a box of another line do not count.
  caixa(1, 210, "localtimestamp - interval '1 day'", "7", 9);
  caixa(2, 212, "localtimestamp", "7", 9);
  TF_ImpressaoEtiquetas* t = abreTela();
  t->edtVaras->setText(QStringLiteral("2"));
  entra(t, "12345");
  EXPECT_TRUE(t->pnlTaraRecipienteIndustrial->isVisibleTo(t));
  EXPECT_EQ(t->GroupBox2->height(), 174);
  EXPECT_TRUE(t->B_Tara->isEnabled());
  // The first container by code; the rods as they were.
  EXPECT_EQ(t->cmbRecipienteIndustrial->KeyValue().toString(), QStringLiteral("10"));
  EXPECT_EQ(t->edtVaras->text(), QStringLiteral("2"));
  EXPECT_DOUBLE_EQ(t->vTaraTotalRecipiente, 11);
  EXPECT_EQ(t->lblTaraRecipiente->text(), QStringLiteral("10.000"));
  EXPECT_EQ(t->lblTaraVara->text(), QStringLiteral("1.000"));

  // 2 to 3 rods of 0.5 kg: 1.500 for the rods, the container stays; the
  // box's tare rises with them.
  t->AbreDetalhesProduto(rtl::Variant(0.0), rtl::Variant(), QStringLiteral("12345"));
  t->CalculaTaraRecipiente();
  const double antes = t->p_tara;
  // The empty scale's gross, as the screen writes it: the net shown follows
  // each new tare.
  t->lblPesoBruto->setText(QStringLiteral("0.000"));
  t->edtVaras->setText(QStringLiteral("3"));
  ui::runOnExit(t->edtVaras);
  EXPECT_EQ(t->lblPesoLiq->text(), QStringLiteral("-12.000"));
  EXPECT_EQ(t->lblTaraVara->text(), QStringLiteral("1.500"));
  EXPECT_EQ(t->lblTaraRecipiente->text(), QStringLiteral("10.000"));
  EXPECT_DOUBLE_EQ(t->vTaraTotalRecipiente, 11.5);
  EXPECT_DOUBLE_EQ(t->vTaraTotalVara, 1.5);
  EXPECT_NEAR(t->p_tara - antes, 0.5, 1e-9);
  EXPECT_NEAR(t->p_tara, 0.5 + 11.5, 1e-9);

  // Another container chosen.
  t->cmbRecipienteIndustrial->setKeyValue(rtl::Variant(20.0));
  t->CalculaTaraRecipiente();
  EXPECT_DOUBLE_EQ(t->vTaraTotalRecipiente, 26.5);
  EXPECT_EQ(t->lblTara->text(), QStringLiteral("27.000"));
  EXPECT_EQ(t->lblPesoLiq->text(), QStringLiteral("-27.000"));
}

// The newest box of the product today on the line, whatever its order.
TEST_F(RecipienteTela, UltimaCaixaDoDia) {
  exec(QStringLiteral("DELETE FROM kovar_pcp.lote_entrada"));
  caixa(10, 210, "localtimestamp", "8", 2);
  caixa(11, 211, "localtimestamp", "7", 4);
  caixa(12, 212, "localtimestamp", "8", 6);  // another line
  TF_ImpressaoEtiquetas* t = abreTela();
  entra(t, "12345");
  EXPECT_EQ(t->cmbRecipienteIndustrial->KeyValue().toString(), QStringLiteral("20"));
  EXPECT_EQ(t->edtVaras->text(), QStringLiteral("4"));
  EXPECT_DOUBLE_EQ(t->vTaraTotalRecipiente, 27);
  // A newest box without a container: the first by code, the rods stay.
  caixa(13, 210, "localtimestamp", "NULL", 1);
  entra(t, "12345");
  EXPECT_EQ(t->cmbRecipienteIndustrial->KeyValue().toString(), QStringLiteral("10"));
  EXPECT_EQ(t->edtVaras->text(), QStringLiteral("4"));
}

}  // namespace
