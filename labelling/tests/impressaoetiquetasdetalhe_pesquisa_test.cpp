// F3 in the label-number dialog's product, reversal-reason and second-copy
// reason edits: the shared search lists the table's codes and descriptions,
// the operator narrows it by a word and the row found goes into the edit
// with its description beside it; a cancelled search changes nothing, and
// the product edit searches only while it is open for typing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QTest>

#include "devices/serialport.h"
#include "frame/c_pesquisaglobal5.h"
#include "impressaoetiquetas_tela.h"
#include "labelling/u_impressaoetiquetasdetalhe.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using Detalhe = TF_ImpressaoEtiquetasDetalhe;

class PesquisasDoDetalhe : public ImpressaoEtiquetasTela {
 protected:
  static void SetUpTestSuite() {
    ImpressaoEtiquetasTela::SetUpTestSuite();
    tdb().exec(QStringLiteral(R"SQL(
INSERT INTO kovar_ven.produto (sequencial_produto, codigo_produto, descricao)
VALUES (900, 12345, 'ALCATRA'), (901, 12346, 'PICANHA'), (902, 12347, 'FRALDA');
INSERT INTO kovar_pcp.motivo_segunda_via (id_motivo_segunda_via, descricao)
VALUES (1, 'ETIQUETA RASGADA'), (2, 'ETIQUETA BORRADA');
INSERT INTO kovar_pcp.motivo_estorno_producao (id_motivo_estorno, descricao)
VALUES (5, 'PESO ERRADO'), (6, 'PRODUTO TROCADO');
)SQL"));
  }

  void TearDown() override {
    delete dialogo_.data();
    ImpressaoEtiquetasTela::TearDown();
  }

  // The dialog the screen makes, shown in the mode given, the window active
  // for the keys.
  Detalhe* dialogo(const QString& origem) {
    TF_ImpressaoEtiquetas* t = abre();
    t->ComPortLeitor->close();
    auto* d = new Detalhe(t);
    dialogo_ = d;
    d->origemChamada = origem;
    ui::seam::Scope scope;
    d->show();
    QApplication::processEvents();
    d->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(d));
    return d;
  }

  // F3 pressed in the edit; the search answered by the operator: the word
  // typed and Enter (empty: Esc). What the search listed is kept.
  // Returns whether the edit had the focus for the key.
  bool f3(QLineEdit* e, const QString& palavra) {
    linhas_.clear();
    titulos_.clear();
    pesquisou_ = false;
    ui::seam::answerForm(QStringLiteral("TF_PesquisaGlobal5"), [this, palavra](ui::Form& f) {
      auto& p = static_cast<TF_PesquisaGlobal5&>(f);
      pesquisou_ = true;
      db::Query* q = p.Query();
      for (int c = 0; c < q->FieldCount(); ++c) titulos_ << q->fieldName(c);
      for (int r = 1; r <= q->RecordCount(); ++r)
        linhas_ << q->FieldAt(r, 0).AsString() + u'/' + q->FieldAt(r, 1).AsString();
      p.activateWindow();
      EXPECT_TRUE(QTest::qWaitForWindowActive(&p));
      QWidget* foco = QApplication::focusWidget();
      EXPECT_EQ(foco, p.Word_Search);
      if (palavra.isEmpty()) {
        QTest::keyClick(foco, Qt::Key_Escape);
        return;
      }
      QTest::keyClicks(foco, palavra);
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    ui::seam::Scope scope;
    e->window()->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(e->window()));
    e->setFocus();
    QApplication::processEvents();
    const bool focado = QApplication::focusWidget() == e;
    QTest::keyClick(e, Qt::Key_F3);
    QApplication::processEvents();
    return focado;
  }

  QPointer<Detalhe> dialogo_;
  QStringList linhas_, titulos_;
  bool pesquisou_ = false;
};

struct Caso {
  const char* nome;
  const char* origem;
  bool produto;  // the "Produto" entry ticked first
  QLineEdit* Detalhe::*edit;
  QLabel* Detalhe::*descricao;
  const char* palavra;
  const char* linhas;  // what the search lists, "code/description" by code, "|" between
  const char* codigo;
  const char* texto;
};

TEST_F(PesquisasDoDetalhe, F3PesquisaEPoeOCodigoEADescricao) {
  const Caso casos[] = {
      {"second-copy reason", "NORMAL", false, &Detalhe::Edit3, &Detalhe::Label21, "RASG",
       "1/ETIQUETA RASGADA|2/ETIQUETA BORRADA", "1", "ETIQUETA RASGADA"},
      {"reversal reason", "ESTORNO_PRODUCAO", false, &Detalhe::edtMotivoEstorno, &Detalhe::lblMotivoEstorno,
       "TROC", "5/PESO ERRADO|6/PRODUTO TROCADO", "6", "PRODUTO TROCADO"},
      {"product", "NORMAL", true, &Detalhe::Edit2, &Detalhe::Label1, "PICA",
       "12345/ALCATRA|12346/PICANHA|12347/FRALDA", "12346", "PICANHA"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    Detalhe* d = dialogo(QString::fromLatin1(c.origem));
    if (c.produto) {
      d->TolvekRadioButton2->click();
      ASSERT_TRUE(d->CheckBox2->isEnabled());
      d->CheckBox2->click();
      ASSERT_FALSE(d->Edit2->isReadOnly());
    }
    QLineEdit* e = d->*c.edit;
    QLabel* descricao = d->*c.descricao;
    ASSERT_TRUE(e->isVisibleTo(d));
    // Cancelled: nothing changes.
    EXPECT_TRUE(f3(e, QString()));
    EXPECT_TRUE(pesquisou_);
    EXPECT_EQ(titulos_, (QStringList{QStringLiteral("Código"), QStringLiteral("Descrição")}));
    linhas_.sort();
    EXPECT_EQ(linhas_.join(u'|'), QString::fromLatin1(c.linhas));
    EXPECT_EQ(e->text(), QString());
    EXPECT_EQ(descricao->text(), QString());
    // A word that finds one row takes it.
    EXPECT_TRUE(f3(e, QString::fromLatin1(c.palavra)));
    EXPECT_EQ(e->text(), QString::fromLatin1(c.codigo));
    EXPECT_EQ(descricao->text(), QString::fromLatin1(c.texto));
    EXPECT_TRUE(d->isVisible());
    fecha();
    delete dialogo_.data();
  }
}

// The product edit searches only while the "Produto" entry has it open; F3
// in a reason edit of the other mode is not reachable (its panel is hidden).
TEST_F(PesquisasDoDetalhe, ProdutoFechadoNaoPesquisa) {
  Detalhe* d = dialogo(QStringLiteral("NORMAL"));
  ASSERT_TRUE(d->Edit2->isReadOnly());
  f3(d->Edit2, QStringLiteral("PICA"));
  EXPECT_FALSE(pesquisou_);
  EXPECT_EQ(d->Edit2->text(), QString());
  EXPECT_EQ(d->Label1->text(), QString());
  EXPECT_FALSE(d->edtMotivoEstorno->isVisibleTo(d));
}

}  // namespace
