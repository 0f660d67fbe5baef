// The hook-rack screen's rack grid as the operator sees it: the racks'
// titles, and an expanded rack's pieces under their own titles, in the
// screen's formats.
#include <gtest/gtest.h>

#include <QApplication>
#include <QRegularExpression>
#include <QTest>

#include "pesagemdetalhe_tela.h"
#include "ui/masterdetail.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using TG = TF_PesagemGancheiraDetalhe;

class GradeGancheira : public PesagemDetalheTela {
 protected:
  static void SetUpTestSuite() {
    FrameDbSuite::SetUpTestSuite();
    SemeiaTelas();
    // Rack 500 of today on the Tendal line at this station: two pieces,
    // the second printed on 17/12/2026.
    tdb().exec(QStringLiteral(R"SQL(
INSERT INTO kovar_ven.produto (sequencial_produto, codigo_produto, descricao) VALUES (900, 12345, 'QUARTO TRASEIRO');
INSERT INTO kovar_pcp.pallet (id_pallet, data_abertura, usuario_abertura, situacao, tipo, nome_terminal)
VALUES (500, LOCALTIMESTAMP(0), 'OPER1', 'C', 'M', 'ESTACAO01');
INSERT INTO kovar_pcp.lote_entrada (id_lote_entrada, numero_caixa, sequencial_produto, peso, quantidade, id_pallet,
                                    data_impressa)
VALUES (9001, '0000001', 900, 6.2, 1, 500, NULL), (9002, '0000002', 900, 4.0, 2, 500, '2026-12-17');
INSERT INTO kovar_pcp.quarteio (id_quarteio, codigo_almoxarifado, sequencial_produto, data_movimentacao, peso, tara,
                                id_linha_producao, origem, id_pallet, nome_terminal, id_lote_entrada)
VALUES (1, 1, 900, LOCALTIMESTAMP(0), 6.2, 2.5, 10, 'G', 500, 'ESTACAO01', 9001),
       (2, 1, 900, LOCALTIMESTAMP(0), 4.0, 0, 10, 'G', 500, 'ESTACAO01', 9002);
)SQL"));
  }
};

}  // namespace

TEST_F(GradeGancheira, ASPecasDoPalletFicamSobSeusTitulos) {
  TG* g = cria<TG>(F_PesagemGancheiraDetalhe);
  for (const auto& m : mostradas_) ADD_FAILURE() << "set-up showed " << m.text.toStdString();
  ui::MasterDetailGrid* grade = g->grdPallet;
  ui::seam::Scope scope;
  ASSERT_EQ(grade->masterCount(), 1);
  // The operator opens the rack: Right on its row.
  grade->setFocus();
  grade->setCurrentIndex(grade->model()->index(0, 0));
  QTest::keyClick(grade, Qt::Key_Right);
  ASSERT_TRUE(grade->isMasterExpanded(0));

  QStringList titulos;
  for (int c = 0; c < grade->model()->columnCount(); ++c)
    titulos << grade->model()->headerData(c, Qt::Horizontal).toString();
  // The racks' three, then the pieces' titles where only pieces have values.
  EXPECT_EQ(titulos, (QStringList{"Pallet", "Peças", "Peso Líquido", "Descrição", "Peso", "Peças", "Data Impressão"}));
  EXPECT_EQ(grade->masterText(0, 0), QStringLiteral("500"));
  EXPECT_EQ(grade->masterText(0, 1), QStringLiteral("3"));
  EXPECT_EQ(grade->masterText(0, 2), QStringLiteral("10.2"));

  // Each piece's value under its own title, newest piece first.
  const QStringList pecas{"Hora", "Etiqueta", "Produto", "Descrição", "Peso", "Peças", "Data Impressão"};
  ASSERT_EQ(grade->detailCount(0), 2);
  QStringList sob;
  for (int c = 0; c < int(pecas.size()); ++c) {
    EXPECT_EQ(grade->detailTitleText(0, c), pecas.at(c));
    sob << grade->detailText(0, 0, c);
  }
  ASSERT_EQ(sob.size(), 7);
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$")).match(sob[0]).hasMatch())
      << sob[0].toStdString();
  EXPECT_EQ(sob.mid(1), (QStringList{"0000002", "12345", "QUARTO TRASEIRO", "4.0", "2", "17/12/2026"}));
  EXPECT_EQ(grade->detailText(0, 1, 1), QStringLiteral("0000001"));
  EXPECT_EQ(grade->detailText(0, 1, 6), QString());
  EXPECT_TRUE(scope.shown().empty());
}
