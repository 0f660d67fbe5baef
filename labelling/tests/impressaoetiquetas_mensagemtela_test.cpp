// The label screen's message box as the operator reads it, message after
// message: a long text goes in its second line with the first empty, a short
// one in the first with the second emptied, whatever the message before
// held; and a message after one shown in red is dark red again.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "frame/u_impressao_etiquetas_mensagem.h"
#include "impressaoetiquetas_operador.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using Tela = TF_ImpressaoEtiquetas;

// One showing of the box: its first line, its second, the first's size and
// colour, the buttons.
struct Vista {
  QString primeira, segunda;
  int tamanho = 0;
  QColor cor;
  QStringList botoes;
};

class MensagemTela : public OperadorNaTela {
 protected:
  static void SetUpTestSuite() {
    OperadorNaTela::SetUpTestSuite();
    // The lot checks the pieces (2 to 5); the operator may not change lots
    // nor reprint.
    tdb().exec(QStringLiteral(R"SQL(
UPDATE kovar_pcp.linha_producao SET informar_qtde_pecas = 1 WHERE id_linha_producao = 21;
UPDATE kovar_pcp.item_tabela_pcp SET qtd_minima_pecas = 2, qtd_maxima_pecas = 5 WHERE id_item_tabela_pcp = 41;
INSERT INTO kovar_rh.funcionario (nome, username, permite_alterar_lote_imp_eqta, permite_reimpressao_etiquetas)
VALUES ('OPERADOR', 'OPER1', 0, 0);
)SQL"));
  }

  void SetUp() override {
    OperadorNaTela::SetUp();
    exec(QStringLiteral(
        "UPDATE kovar_pcp.parametro_lote SET valida_qtde_peca = 1 WHERE id_parametro_lote = 7"));
    ui::seam::watchShown([this](ui::Form& f) {
      auto* m = qobject_cast<TF_ImpressaoEtiquetasMensagem*>(&f);
      if (!m) return;
      Vista v;
      v.primeira = m->Panel1->Caption();
      v.segunda = m->Label1->text();
      v.tamanho = m->Panel1->captionLabel()->font().pointSize();
      v.cor = m->Panel1->captionLabel()->palette().color(QPalette::WindowText);
      for (QPushButton* b : {m->SpeedButton2, m->SpeedButton3, m->SpeedButton1})
        if (!b->isHidden()) v.botoes << b->text();
      vistas_.push_back(v);
    });
  }

  void TearDown() override {
    ui::seam::watchShown({});
    OperadorNaTela::TearDown();
    exec(QStringLiteral("UPDATE kovar_ven.layout_exp SET ativo = 1 WHERE id_layout_exp = 0"));
  }

  Tela* comProduto() {
    Tela* t = inicia();
    EXPECT_EQ(entra(QStringLiteral("3001")), QStringList());
    EXPECT_EQ(foco(), QStringLiteral("TolvekSpinEdit1"));
    return t;
  }

  // The pieces typed over and Enter.
  void digitaPecas(Tela* t, int n) {
    t->TolvekSpinEdit1->setFocus();
    QApplication::processEvents();
    pecas(n);
  }

  std::vector<Vista> vistas_;
};

const QString kPecas = QStringLiteral(
    "A quantidade de peças informada está fora do intervalo configurado em Programação de Produção - "
    "Detalhes "
    "Programação de Produção - Aba - Produtos a Produzir (2 a 5) !");
const QString kLote = QStringLiteral("O usuário \"OPER1\" não possui permissão para alterar o lote!");
const QString kReimpressao = QStringLiteral("Passando para o Modo Reimpressão! Deseja continuar?");

TEST_F(MensagemTela, CadaMensagemEsvaziaALinhaQueNaoUsa) {
  Tela* t = comProduto();
  struct Passo {
    const char* nome;
    std::function<void()> faz;
    QString primeira, segunda;
    QStringList botoes;
  };
  const QStringList ok{QStringLiteral("&OK")};
  const Passo passos[] = {
      {"pieces out of range", [&] { digitaPecas(t, 9); }, QString(), kPecas, ok},
      {"the lot refused", [&] { tecla(Qt::Key_F9, Qt::AltModifier); }, kLote, QString(), ok},
      {"pieces out of range again", [&] { digitaPecas(t, 7); }, QString(), kPecas, ok},
      {"the reprint asked",
       [&] { t->B_ReimpressaoClick(nullptr); },
       kReimpressao,
       QString(),
       {QStringLiteral("&Não")}},
      {"the lot refused again", [&] { tecla(Qt::Key_F9, Qt::AltModifier); }, kLote, QString(), ok},
  };
  for (const Passo& p : passos) {
    SCOPED_TRACE(p.nome);
    vistas_.clear();
    p.faz();
    QApplication::processEvents();
    ASSERT_EQ(vistas_.size(), 1u);
    EXPECT_EQ(vistas_[0].primeira, p.primeira);
    EXPECT_EQ(vistas_[0].segunda, p.segunda);
    EXPECT_EQ(vistas_[0].botoes, p.botoes);
  }
  EXPECT_EQ(caixas(), 0);
}

// The material's layout inactive: the box's request tells it in red and goes
// on; the next message is in the box's dark red again.
TEST_F(MensagemTela, DepoisDoAvisoEmVermelhoVoltaAoVermelhoEscuro) {
  exec(QStringLiteral("UPDATE kovar_ven.layout_exp SET ativo = 0 WHERE id_layout_exp = 0"));
  Tela* t = comProduto();
  pecas(3);
  pesa(12.5);
  ASSERT_TRUE(t->BitBtn3->isEnabled());
  vistas_.clear();
  confirma();
  ASSERT_FALSE(vistas_.empty());
  EXPECT_EQ(
      vistas_[0].primeira,
      QStringLiteral("Layout (0) encontra-se Inativo! Alterar o layout no Produto Origem para prosseguir com "
                     "a copia!"));
  EXPECT_EQ(vistas_[0].cor, QColor(Qt::red));
  vistas_.clear();
  tecla(Qt::Key_F9, Qt::AltModifier);
  ASSERT_EQ(vistas_.size(), 1u);
  EXPECT_EQ(vistas_[0].primeira, kLote);
  EXPECT_EQ(vistas_[0].segunda, QString());
  EXPECT_EQ(vistas_[0].cor, ui::colorOf(ui::clDarkRed));
  EXPECT_EQ(vistas_[0].tamanho, 13);
  // The reprint's question too.
  vistas_.clear();
  t->B_ReimpressaoClick(nullptr);
  ASSERT_EQ(vistas_.size(), 1u);
  EXPECT_EQ(vistas_[0].primeira, kReimpressao);
  EXPECT_EQ(vistas_[0].cor, ui::colorOf(ui::clDarkRed));
}

}  // namespace
