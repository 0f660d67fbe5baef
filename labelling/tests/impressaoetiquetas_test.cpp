// The label screen's set-up against the database: creation, show, close and
// destruction with a login as its owner.
#include <gtest/gtest.h>

#include "frame/u_impressao_etiquetas_mensagem.h"
#include "impressaoetiquetas_tela.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

class ImpressaoEtiquetasTest : public ImpressaoEtiquetasTela {};

TEST_F(ImpressaoEtiquetasTest, CriaMostraEFechaATela) {
  TF_ImpressaoEtiquetas* t = abre();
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
