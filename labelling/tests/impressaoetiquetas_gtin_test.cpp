// The label screen's product by GTIN-13: the line's mode, a keyboard reader
// that types the code and Enter within the guard time, slower typing wiped,
// codes of another company or another standard refused.
#include <gtest/gtest.h>

#include "db/database.h"
#include "impressaoetiquetas_tela.h"
#include "ui/testclock.h"

// gtest finds this overload through QString's own namespace, the global one, so it has to stay
// outside the anonymous namespace below. With it a failed comparison prints the text in quotes.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Compared in both directions: the refusal test expects this exact text, and the reader test fails
// if it is shown at all.
const QString kNaoLocalizado = QStringLiteral("Produto não localizado. Verifique o código GTIN-13 informado.");

class GtinTela : public ImpressaoEtiquetasTela {
 protected:
  static void SetUpTestSuite() {
    ImpressaoEtiquetasTela::SetUpTestSuite();
    // Only 7890000000017 is both of company 1 and of standard '13', and it leads to product code
    // 12345. Product 901 has one code under company 2 and one under standard '8', so each misses
    // by a single column. The last two updates set the pair of line switches under which the
    // screen reads GTINs.
    tdb().exec(QStringLiteral(R"SQL(
INSERT INTO kovar_fis.empresa (codigo_empresa, razao_social, sif) VALUES (2, 'EMPRESA 2', '9999');
INSERT INTO kovar_ven.linha (id_linha, descricao, origem) VALUES (1, 'CORTES', 'P');
INSERT INTO kovar_ven.embalagem (id_embalagem, descricao, peso) VALUES (2, 'CAIXA', 0.5);
INSERT INTO kovar_ven.produto (sequencial_produto, codigo_produto, descricao, id_linha, id_embalagem, peso_liquido,
                               quantidade_embalagem)
VALUES (900, 12345, 'PICANHA', 1, 2, 9.5, 1), (901, 12346, 'ALCATRA', 1, 2, 9.5, 1);
INSERT INTO kovar_ven.produto_ean (sequencial_produto, codigo_empresa, padrao, codigo_ean)
VALUES (900, 1, '13', '7890000000017'), (901, 2, '13', '7890000000024'), (901, 1, '8', '7890000000031');
-- The picanha's running order on the line.
INSERT INTO kovar_pcp.tabela_pcp (id_tabela_pcp, descricao, codigo_empresa, id_linha_producao, situacao, origem,
                                  prioridade, operacao)
VALUES (210, 'DESOSSA', 1, 21, 'A', 'P', 1, 'P');
INSERT INTO kovar_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, situacao,
                                       quantidade_produzir, prioridade_producao)
VALUES (11, 210, 900, 'A', 100, 1);
UPDATE kovar_pcp.parametros SET utiliza_controle_producao = 0 WHERE codigo_empresa = 1;
UPDATE kovar_pcp.linha_producao SET identifica_produto_produzir = 'B', localiza_op_said_prod_codbarra = 0
 WHERE id_linha_producao = 21;
)SQL"));
  }

  TF_ImpressaoEtiquetas* abreTela() {
    TF_ImpressaoEtiquetas* t = abre();
    t->Origem = QStringLiteral("P");
    linha21();
    t->Edit2->setEnabled(true);
    return t;
  }
  // Keys as the keyboard reader types them into the product edit; Enter
  // ("\r") goes through the key-down handler as the edit's key.
  void digita(TF_ImpressaoEtiquetas* t, const QString& teclas) {
    for (QChar c : teclas) {
      if (c == u'\r') {
        int k = Qt::Key_Return;
        t->Edit2KeyDown(k, Qt::NoModifier);
        continue;
      }
      QChar k = c;
      t->Edit2KeyPress(k);
      // The key-press handler can swallow a key by setting it to null. A key it leaves is appended
      // here, as the edit itself would do, because the handler is called directly and no real key
      // event reaches the widget.
      if (!k.isNull()) t->Edit2->setText(t->Edit2->text() + k);
    }
  }
};

TEST_F(GtinTela, ModoDaLinha) {
  TF_ImpressaoEtiquetas* t = abreTela();
  EXPECT_TRUE(t->IdentificaProdutoPorGTIN());
  EXPECT_FALSE(t->Edit2->isReadOnly());  // a keyboard reader types into it
  t->parametroPeriferico.TipoLeitor = QStringLiteral("S");
  // The call does more than answer: it also sets whether the edit is read-only, so the check of
  // the edit below depends on this call coming first.
  EXPECT_TRUE(t->IdentificaProdutoPorGTIN());
  EXPECT_TRUE(t->Edit2->isReadOnly());
  // Orders found by barcode: no GTIN mode, whatever the product switch says.
  exec(QStringLiteral("UPDATE kovar_pcp.linha_producao SET localiza_op_said_prod_codbarra = 1"));
  // The open query still holds the line as it was fetched before the update. Closing and opening
  // it brings the new switch to the screen.
  login_->Q_Linha->Close();
  login_->Q_Linha->Open();
  EXPECT_FALSE(t->IdentificaProdutoPorGTIN());
  EXPECT_FALSE(t->Edit2->isReadOnly());
  // The data is set up once for the whole suite, so the switch goes back for the tests that run
  // after this one.
  exec(QStringLiteral("UPDATE kovar_pcp.linha_producao SET localiza_op_said_prod_codbarra = 0"));
  EXPECT_EQ(TF_ImpressaoEtiquetas::EscolheValor(true, 1, 2), 1);
  EXPECT_EQ(TF_ImpressaoEtiquetas::EscolheValor(false, 1, 2), 2);
}

TEST_F(GtinTela, LeitorDeTecladoDentroDoTempo) {
  ui::seam::TestClock relogio;
  TF_ImpressaoEtiquetas* t = abreTela();
  ui::seam::Scope scope;
  digita(t, QStringLiteral("7890000000017"));
  EXPECT_TRUE(t->TimerLeitorUSB->Enabled());
  // The guard time is 200 ms from the first digit, so an Enter at 150 ms still belongs to the
  // reader's code.
  relogio.advance(150);
  digita(t, QStringLiteral("\r"));
  // The edit ends with the product's code, not the GTIN typed into it. The GTIN moves to
  // codigoEAN13LidoOld and the buffer of digits is emptied.
  EXPECT_EQ(t->Edit2->text(), QStringLiteral("12345"));
  EXPECT_EQ(t->codigoEAN13LidoOld, QStringLiteral("7890000000017"));
  EXPECT_TRUE(t->codigoEAN13Lido.isEmpty());
  EXPECT_FALSE(t->TimerLeitorUSB->Enabled());
  for (const auto& m : scope.shown()) EXPECT_NE(m.text, kNaoLocalizado);
  // The guard time passing later wipes nothing.
  relogio.advance(500);
  EXPECT_EQ(t->Edit2->text(), QStringLiteral("12345"));
}

TEST_F(GtinTela, DigitacaoLentaEApagada) {
  ui::seam::TestClock relogio;
  TF_ImpressaoEtiquetas* t = abreTela();
  // Both remembered codes are filled beforehand, so that their being empty after the wipe shows
  // that the wipe cleared them.
  t->codigo_produto_old = QStringLiteral("12345");
  t->codigoEAN13LidoOld = QStringLiteral("7890000000017");
  digita(t, QStringLiteral("789000"));
  relogio.advance(120);
  digita(t, QStringLiteral("0000"));
  // 200 ms after the first digit, not after the last.
  relogio.advance(90);
  // 120 + 90 = 210 ms have passed since the first digit but only 90 since the last one. A timer
  // restarted by each digit would not have fired yet.
  EXPECT_TRUE(t->Edit2->text().isEmpty());
  EXPECT_TRUE(t->codigoEAN13Lido.isEmpty());
  EXPECT_TRUE(t->codigoEAN13LidoOld.isEmpty());
  EXPECT_TRUE(t->codigo_produto_old.isEmpty());
  EXPECT_FALSE(t->TimerLeitorUSB->Enabled());
  // The next code starts afresh: the wiped digits are not in front of it.
  ui::seam::Scope scope;
  digita(t, QStringLiteral("7890000000017\r"));
  EXPECT_EQ(t->Edit2->text(), QStringLiteral("12345"));
}

TEST_F(GtinTela, GtinDeOutraEmpresaOuOutroPadrao) {
  ui::seam::TestClock relogio;
  TF_ImpressaoEtiquetas* t = abreTela();
  // The codes are, in turn, one of company 2, one of standard '8' and one that no row holds. All
  // three get the same message.
  for (const char* ean : {"7890000000024", "7890000000031", "7890000000099"}) {
    SCOPED_TRACE(ean);
    // The timer, the label and the last code are set again for each code, so that every refusal
    // has something to switch off and clear.
    t->Timer2->setEnabled(true);
    t->Label22->setText(QStringLiteral("33"));
    t->codigoEAN13LidoOld = QStringLiteral("7890000000017");
    ui::seam::Scope scope;
    digita(t, QString::fromLatin1(ean) + QStringLiteral("\r"));
    // An assertion that stops the test, since the next lines read the first message and would
    // index an empty list.
    ASSERT_FALSE(scope.shown().empty());
    EXPECT_EQ(scope.shown()[0].text, kNaoLocalizado);
    EXPECT_EQ(scope.shown()[0].fontSize, 15);
    EXPECT_TRUE(t->Edit2->text().isEmpty());
    EXPECT_FALSE(t->Timer2->Enabled());  // weighing off
    EXPECT_TRUE(t->Label22->text().isEmpty());
    EXPECT_TRUE(t->codigoEAN13LidoOld.isEmpty());
    EXPECT_TRUE(t->codigoEAN13Lido.isEmpty());
  }
}

}  // namespace
