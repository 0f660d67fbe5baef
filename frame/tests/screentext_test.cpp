// The base forms' texts whole: tool buttons at their design size that widen
// to a longer caption, and message forms that keep their width and grow down
// to a long text.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QScreen>
#include <memory>

#include "frame/c_form5.h"
#include "frame/u_impressao_etiquetas_mensagem.h"
#include "frame/u_mensagem.h"
#include "frame/u_mensagem_padrao.h"
#include "ui/application.h"
#include "ui/seam.h"

namespace {

// The subclass reaches the form's barra_ so a test can add buttons through the same call as the
// form's own code. Inheriting the constructors lets ui::create build it like the base form.
class ComBotoes : public TF_Single_Form5 {
 public:
  using TF_Single_Form5::TF_Single_Form5;
  QToolButton* botao(const char* nome, const QString& texto) {
    return barra_.botao(QString::fromLatin1(nome), texto, QString(), B_Sair);
  }
};

// The caption as the button shows it, within the button.
void inteiro(QToolButton* b) {
  // The ampersand marks the shortcut key and takes no width of its own, so "<F10>2ª &Via" is
  // measured as "<F10>2ª Via". The removal works on a copy, and the 4 pixels are the least margin
  // accepted around the text.
  const QString t = QString(b->text()).remove(u'&');
  EXPECT_LE(QFontMetrics(b->font()).horizontalAdvance(t) + 4, b->width()) << t.toStdString();
}

TEST(ToolButtons, KeepTheirDesignSizeAndWidenToALongerCaption) {
  std::unique_ptr<ComBotoes> f(ui::create<ComBotoes>(nullptr));
  f->resize(1024, 600);
  std::vector<QToolButton*> botoes;
  for (const auto& [nome, texto] :
       {std::pair{"B_UltimaEtiqueta", "<F8> Última Etq"}, std::pair{"B_SegundaVia", "<F10>2ª &Via"},
        std::pair{"SpeedButton1", "<F4> &Cancel"}, std::pair{"btnMontar", "&Montar Gancheira"},
        std::pair{"B_Ok", "&Ok"}})
    botoes.push_back(f->botao(nome, QString::fromUtf8(texto)));
  f->show();
  // The layout settles through posted events, so sizes read before this call may not be the final
  // ones.
  QApplication::processEvents();
  for (QToolButton* b : botoes) {
    EXPECT_EQ(b->height(), 26);
    EXPECT_GE(b->width(), 70);
    inteiro(b);
  }
  // The last button holds the short "&Ok", so it must stay at exactly 70 by 26; the longer
  // captions only have those 70 pixels as a lower limit.
  EXPECT_EQ(botoes.back()->size(), QSize(70, 26));
}

TEST(ToolButtons, ABarWithMoreButtonsThanRoomWraps) {
  std::unique_ptr<ComBotoes> f(ui::create<ComBotoes>(nullptr));
  // Ten buttons of at least 70 pixels need 700, so a 400 pixel form cannot hold them in one row.
  f->resize(400, 300);
  std::vector<QToolButton*> botoes;
  for (int i = 0; i < 10; ++i)
    botoes.push_back(f->botao("b", QStringLiteral("<F%1> Botão Longo").arg(i + 1)));
  f->show();
  QApplication::processEvents();
  EXPECT_GT(f->ToolBar1->height(), 26);
  for (QToolButton* b : botoes) {
    inteiro(b);
    // geometry() is in the parent's coordinates, so comparing it with the bar's rect() relies on
    // the buttons being children of ToolBar1.
    EXPECT_TRUE(f->ToolBar1->rect().contains(b->geometry())) << b->text().toStdString();
  }
}

// The message as it is up: its form and its text's label.
struct Visto {
  QSize tamanho;
  int alturaTexto = 0;
  // The height the wrapped text needs at the label's actual width. A label at least this high cuts
  // off no line.
  int alturaPrecisa = 0;
};

TEST(MessageForms, KeepTheirWidthAndGrowDownToALongText) {
  const QString longo = QStringLiteral(
      "Lote não cadastrado nos lotes de produção para este produto.\rVerifique o cadastro do lote e o "
      "produto "
      "informado antes de continuar a produção desta ordem.");
  ui::seam::Scope scope;
  Visto mensagem, tela, linhas;
  // The answer is registered before the message is shown and measures the form while it is up.
  // Setting the modal result is what lets the show call return, after which the captured local is
  // read.
  ui::seam::answerForm(QStringLiteral("TF_Mensagem"), [&mensagem](ui::Form& f) {
    auto& m = static_cast<TF_Mensagem&>(f);
    QLabel* l = m.Panel1->captionLabel();
    mensagem = {m.size(), l->height(), l->heightForWidth(l->width())};
    m.setModalResult(ui::mrOk);
  });
  MostrarMensagemTela(nullptr, longo, 24);
  ui::seam::answerForm(QStringLiteral("TF_Mensagem"), [&linhas](ui::Form& f) {
    auto& m = static_cast<TF_Mensagem&>(f);
    // This variant puts its text in lblPnlMsg instead of the panel's caption label, so that label
    // is the one measured.
    linhas = {m.size(), m.lblPnlMsg->height(), m.lblPnlMsg->heightForWidth(m.lblPnlMsg->width())};
    m.setModalResult(ui::mrOk);
  });
  MostrarMensagemTelaLinhas(nullptr, longo, 24, 24);
  for (const Visto& v : {mensagem, linhas}) {
    EXPECT_EQ(v.tamanho.width(), 760);
    EXPECT_GT(v.tamanho.height(), 222);
    EXPECT_GE(v.alturaTexto, v.alturaPrecisa);
  }

  std::unique_ptr<TF_ImpressaoEtiquetasMensagem> e(TF_ImpressaoEtiquetasMensagem::Cria(nullptr));
  ui::setFontSize(e->Panel1, 20);
  e->Panel1->setCaption(longo);
  ui::seam::answerForm(QStringLiteral("TF_ImpressaoEtiquetasMensagem"), [&tela](ui::Form& f) {
    auto& m = static_cast<TF_ImpressaoEtiquetasMensagem&>(f);
    QLabel* l = m.Panel1->captionLabel();
    tela = {m.size(), l->height(), l->heightForWidth(l->width())};
    m.setModalResult(ui::mrOk);
  });
  e->ShowModal();
  EXPECT_EQ(tela.tamanho.width(), 896);
  EXPECT_GT(tela.tamanho.height(), 130);
  EXPECT_GE(tela.alturaTexto, tela.alturaPrecisa);
  // The kept form: a short one after it is back to the short text's size.
  const int longa = tela.tamanho.height();
  // The height of the long text was saved first because the next answer overwrites tela.tamanho.
  // The same form object is shown again, so a height left over from the first showing would be
  // caught.
  e->Panel1->setCaption(QStringLiteral("Ok"));
  ui::seam::answerForm(QStringLiteral("TF_ImpressaoEtiquetasMensagem"), [&tela](ui::Form& f) {
    tela.tamanho = f.size();
    f.setModalResult(ui::mrOk);
  });
  e->ShowModal();
  EXPECT_EQ(tela.tamanho.width(), 896);
  // The 40 pixels ask for a real shrink, not a difference of a pixel or two.
  EXPECT_LT(tela.tamanho.height(), longa - 40);
}

TEST(MessageForms, TheStandardMessageWrapsAndGrows) {
  ui::seam::Scope scope;
  Visto padrao;
  ui::seam::answerForm(QStringLiteral("TF_MensagemPadrao"), [&padrao](ui::Form& f) {
    auto& m = static_cast<TF_MensagemPadrao&>(f);
    padrao = {m.size(), m.lblMsg->height(), m.lblMsg->heightForWidth(m.lblMsg->width())};
    // frameGeometry() includes the title bar and borders, and availableGeometry() leaves out areas
    // such as a taskbar, so the whole window must be visible.
    EXPECT_TRUE(m.screen()->availableGeometry().contains(m.frameGeometry()));
    // The CR breaks the line.
    EXPECT_TRUE(
        static_cast<QLabel*>(m.lblMsg)->text().startsWith(QStringLiteral("Processo em andamento !!!\n\n")));
    m.setModalResult(ui::mrOk);
  });
  MostrarMensagemPadrao(QStringLiteral("Processo em andamento !!!\r\rAguarde o encerramento"), 25, false);
  EXPECT_GE(padrao.alturaTexto, padrao.alturaPrecisa);
  // An assertion that stops the test, since the next line indexes the first entry.
  ASSERT_EQ(scope.shown().size(), 1u);
  // The recorded text keeps its carriage returns although the label shows line feeds: the change
  // is made for display only.
  EXPECT_EQ(scope.shown()[0].text, QStringLiteral("Processo em andamento !!!\r\rAguarde o encerramento"));
}

}  // namespace
