// The shop-floor message forms: texts, font sizes, keys and results, sounds,
// the worker-thread road of MostrarMensagemPadrao and the per-owner instance
// of TF_ImpressaoEtiquetasMensagem.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "frame/u_impressao_etiquetas_mensagem.h"
#include "frame/u_mensagem.h"
#include "frame/u_mensagem_padrao.h"
#include "testsupport/env_guard.h"
#include "ui/application.h"
#include "ui/label.h"
#include "ui/seam.h"
#include "ui/synchronize.h"

namespace {

// A station folder with or without the error sound.
class Estacao {
 public:
  // With comSom true the folder gets an Erro.wav of four bytes. No test needs it to be playable,
  // because the checks only look for the "wave:" entry with its path in the recorded sounds.
  explicit Estacao(bool comSom) {
    if (comSom) {
      QDir(dir_.path()).mkpath(QStringLiteral("C/Work"));
      QFile f(som());
      if (f.open(QIODevice::WriteOnly)) f.write("RIFF");
    }
  }
  QString som() const { return dir_.path() + QStringLiteral("/C/Work/Erro.wav"); }

 private:
  QTemporaryDir dir_;
  // Must stay below dir_: its initialiser reads dir_.path(), and members are built in declaration
  // order. In reverse order on destruction, the guard goes before the folder is deleted.
  EnvGuard estacao_{"KOVAR_STATION_DIR", dir_.path().toUtf8()};
};

// Runs acao on the next modal form once it is inside its modal loop (polled
// from the event loop, never blocking: the form may still be inside its show
// handler). Window activation plays no part: on the offscreen platform it
// comes late under load. A form that never comes up fails the test after a
// generous time instead of hanging it; one left up is ended.
void quandoAbrir(QObject* ctx, std::function<void(ui::Form*)> acao,
                 std::shared_ptr<QElapsedTimer> desde = {}) {
  // Only the first call starts the clock. The polls that follow hand on the same timer, so the
  // limit is counted from the first call and not from the latest poll.
  if (!desde) {
    desde = std::make_shared<QElapsedTimer>();
    desde->start();
  }
  // With ctx as the context object, a pending poll is dropped once ctx is destroyed. The lambdas
  // passed as acao often hold references to locals of the test, so a poll that outlived them would
  // touch dead variables.
  QTimer::singleShot(10, ctx, [ctx, acao, desde] {
    auto* f = qobject_cast<ui::Form*>(QApplication::activeModalWidget());
    if (f && f->inModalLoop() && f->isVisible()) {
      acao(f);
      return;
    }
    if (desde->elapsed() < 60000) {
      quandoAbrir(ctx, acao, desde);
      return;
    }
    ADD_FAILURE() << "no modal form came up: " << (f ? f->metaObject()->className() : "none");
    // Ending the form lets the blocked ShowModal return, so the test goes on to its own checks. f
    // is null when nothing modal is up or when the modal widget is not a ui::Form.
    if (f) f->setModalResult(ui::mrCancel);
  });
}

// A key to the form's focused control (the form's own, not the application's:
// that one follows window activation), or to the form.
void tecla(ui::Form* f, int key) {
  QWidget* foco = f->focusWidget();
  // Falls back to the form when no child has taken the focus, so the key still arrives somewhere
  // inside the modal form.
  QWidget* alvo = foco && f->isAncestorOf(foco) ? foco : f;
  QTest::keyClick(alvo, Qt::Key(key));
}

}  // namespace

TEST(MensagemPadrao, TrimmedTextFontSizeEnterClosesWithOkNoSound) {
  Estacao estacao(true);
  // Tests here that pass false run the real modal loop and act on the form from a timer. Those
  // that use the default Scope queue their answers with answerNext instead.
  ui::seam::Scope scope(false);
  QObject ctx;
  // Has to be armed before the call below, which does not return until the form is closed. The
  // poll then fires from inside that modal loop.
  quandoAbrir(&ctx, [](ui::Form* f) { tecla(f, Qt::Key_Return); });
  MostrarMensagemPadrao(QStringLiteral("   Peso instável  \n"), 20, false);
  const auto shown = scope.shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].kind, QStringLiteral("TF_MensagemPadrao"));
  EXPECT_EQ(shown[0].caption, QStringLiteral("Mensagem"));
  EXPECT_EQ(shown[0].text, QStringLiteral("Peso instável"));
  EXPECT_EQ(shown[0].fontSize, 20);
  EXPECT_EQ(shown[0].buttons, QStringList{QStringLiteral("Ok")});
  EXPECT_EQ(shown[0].result, ui::mrOk);
  // The station does have Erro.wav, so the silence comes from the false argument and not from a
  // missing file.
  EXPECT_TRUE(scope.sounds().isEmpty());
}

TEST(MensagemPadrao, SoundWhenAskedBeepWithoutTheFile) {
  for (bool comArquivo : {false, true}) {
    Estacao estacao(comArquivo);
    ui::seam::Scope scope;
    ui::seam::answerNext(QStringLiteral("btnOk"));
    MostrarMensagemPadrao(QStringLiteral("Erro"), 14, true);
    const auto shown = scope.shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].result, ui::mrOk);
    // The argument asks for a sound in both rounds and the file alone decides which: the wave with
    // its full path when Erro.wav exists, the beep otherwise.
    EXPECT_EQ(shown[0].sounds,
              QStringList{comArquivo ? QStringLiteral("wave:") + estacao.som() : QStringLiteral("beep")});
  }
}

TEST(MensagemPadrao, FromAWorkerThreadThroughSynchronize) {
  Estacao estacao(false);
  ui::seam::Scope scope;
  // Both answers are queued before the worker starts, one for each message, so neither form can
  // come up without one.
  ui::seam::answerNext(QStringLiteral("btnOk"));
  ui::seam::answerNext(QStringLiteral("btnOk"));
  std::atomic<int> feitas{0};
  std::thread etiqueta([&] {
    MostrarMensagemPadrao(QStringLiteral("Impressora sem papel"), 18, true);
    ++feitas;
    MostrarMensagemPadrao(QStringLiteral("Segunda"), 18, false);
    ++feitas;
    // Called after the last increment, so the main thread wakes and finds the condition at 2.
    ui::wakeWaiters();
  });
  // The main thread has to keep serving the worker here. Calling join() first would deadlock: the
  // worker waits for its form to be shown and answered on this thread, while this thread waits for
  // the worker.
  ui::waitFor([&] { return feitas.load() == 2; });
  etiqueta.join();
  const auto shown = scope.shown();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].text, QStringLiteral("Impressora sem papel"));
  EXPECT_EQ(shown[0].sounds, QStringList{QStringLiteral("beep")});
  EXPECT_EQ(shown[1].text, QStringLiteral("Segunda"));
}

TEST(Mensagem, CallerContractKeysAndResults) {
  struct Caso {
    const char* nome;
    int tecla;          // 0: click the button
    const char* botao;  // shown (besides SpeedButton1)
    int resultado;
  };
  const Caso casos[] = {
      {"F5", Qt::Key_F5, nullptr, ui::mrOk},
      {"Ok", 0, "SpeedButton1", ui::mrOk},
      {"Sim", 0, "SpeedButton2", ui::mrOk},
      {"Nao", 0, "SpeedButton3", ui::mrCancel},
  };
  Estacao estacao(false);
  for (const auto& c : casos) {
    ui::seam::Scope scope(false);
    QWidget tela;
    // The caller's side of the contract: it fills the global F_Mensagem, sets font, caption and
    // buttons, calls ShowModal and finally frees the form itself.
    F_Mensagem = new TF_Mensagem(&tela);
    ui::setFontSize(F_Mensagem->Panel1, 24);
    F_Mensagem->Panel1->setCaption(QStringLiteral("Produto sem cadastro"));
    F_Mensagem->SpeedButton1->setVisible(true);
    // Sim and Nao are visible only in the rows that click them. For F5 botao is null and the &&
    // stops before reading it; "SpeedButton1" gives false and "SpeedButton2" gives true.
    const bool pergunta = c.botao && QString::fromLatin1(c.botao) != QLatin1String("SpeedButton1");
    F_Mensagem->SpeedButton2->setVisible(pergunta);
    F_Mensagem->SpeedButton3->setVisible(pergunta);
    QObject ctx;
    quandoAbrir(&ctx, [&c](ui::Form* f) {
      tecla(f, Qt::Key_Escape);  // ignored
      EXPECT_TRUE(f->isVisible());
      if (c.tecla)
        tecla(f, c.tecla);
      else
        f->findChild<QAbstractButton*>(QString::fromLatin1(c.botao))->click();
    });
    EXPECT_EQ(F_Mensagem->ShowModal(), c.resultado) << c.nome;
    // Asked relative to the form, because after ShowModal the form is hidden and isVisible() would
    // be false for the panel in any case.
    EXPECT_FALSE(F_Mensagem->pnlMsgLinhas->isVisibleTo(F_Mensagem)) << c.nome;
    const auto shown = scope.shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, QStringLiteral("Produto sem cadastro"));
    EXPECT_EQ(shown[0].fontSize, 24);
    EXPECT_EQ(shown[0].sounds, QStringList{QStringLiteral("beep")});  // always
    delete F_Mensagem;
    // Cleared by hand after the delete, so that neither the next round nor a later test sees a
    // dangling global.
    F_Mensagem = nullptr;
  }
}

TEST(Mensagem, BlankCaptionShowsTheMultiLinePanelAndMostrarMensagem) {
  Estacao estacao(false);
  {
    ui::seam::Scope scope;
    QWidget tela;
    std::unique_ptr<TF_Mensagem> m(new TF_Mensagem(&tela));
    // A caption of blanks alone counts as empty: the form switches to pnlMsgLinhas and the text it
    // reports comes from lblPnlMsg.
    m->Panel1->setCaption(QStringLiteral("   "));
    m->lblPnlMsg->setText(QStringLiteral("Uma mensagem longa"));
    ui::seam::answerNext(QStringLiteral("btnOkMsg"));
    EXPECT_EQ(m->ShowModal(), ui::mrOk);
    EXPECT_TRUE(m->pnlMsgLinhas->isVisibleTo(m.get()));
    EXPECT_EQ(scope.shown().at(0).text, QStringLiteral("Uma mensagem longa"));
  }
  ui::seam::Scope scope(false);
  QObject ctx;
  // Keeps what F_Mensagem pointed to while the form was up, since the global is null again once
  // MostrarMensagem returns. A value still null afterwards shows that the callback never ran.
  TF_Mensagem* durante = nullptr;
  quandoAbrir(&ctx, [&](ui::Form* f) {
    durante = F_Mensagem;
    EXPECT_EQ(durante, f);
    tecla(f, Qt::Key_F5);
  });
  MostrarMensagem(QStringLiteral("Balança desconectada.\nVerifique o cabo."), 16);
  EXPECT_NE(durante, nullptr);
  EXPECT_EQ(F_Mensagem, nullptr);  // released
  const auto shown = scope.shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].kind, QStringLiteral("TF_Mensagem"));
  EXPECT_EQ(shown[0].text, QStringLiteral("Balança desconectada.\nVerifique o cabo."));
  EXPECT_EQ(shown[0].fontSize, 16);
  EXPECT_EQ(shown[0].result, ui::mrOk);
}

TEST(Mensagem, MostrarMensagemTelaFollowsTheCallerContract) {
  Estacao estacao(false);
  QWidget tela;
  // Both rounds show the same text at the same size. The last argument only decides whether the
  // multi-line panel is the one that carries it.
  for (const bool linhas : {false, true}) {
    ui::seam::Scope scope(false);
    QObject ctx;
    TF_Mensagem* durante = nullptr;
    quandoAbrir(&ctx, [&](ui::Form* f) {
      durante = F_Mensagem;
      EXPECT_EQ(f->parentWidget(), &tela);
      EXPECT_FALSE(F_Mensagem->SpeedButton2->isVisibleTo(f));
      EXPECT_FALSE(F_Mensagem->SpeedButton3->isVisibleTo(f));
      EXPECT_EQ(F_Mensagem->pnlMsgLinhas->isVisibleTo(f), linhas);
      EXPECT_EQ(F_Mensagem->Panel1->font().pointSize(), 14);
      tecla(f, Qt::Key_Escape);  // ignored
      tecla(f, Qt::Key_F5);
    });
    MostrarMensagemTela(&tela, QStringLiteral("É necessário informar o Produto!"), 14, linhas);
    EXPECT_NE(durante, nullptr) << linhas;
    EXPECT_EQ(F_Mensagem, nullptr);  // released
    const auto shown = scope.shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, QStringLiteral("É necessário informar o Produto!"));
    EXPECT_EQ(shown[0].fontSize, 14);
    EXPECT_EQ(shown[0].result, ui::mrOk);
    EXPECT_EQ(shown[0].sounds, QStringList{QStringLiteral("beep")});
  }
}

TEST(Mensagem, MostrarMensagemTelaLinhasSizesThePanelAndTheTextApart) {
  Estacao estacao(false);
  QWidget tela;
  // The size the label has on a freshly built form, read from a temporary one, so the expectation
  // follows the form if its design changes.
  const int desenho = TF_Mensagem(&tela).lblPnlMsg->font().pointSize();
  struct Caso {
    int painel, texto, mostrado;
  } casos[] = {{12, 18, 18}, {12, 0, desenho}};
  for (const Caso& c : casos) {
    ui::seam::Scope scope(false);
    QObject ctx;
    quandoAbrir(&ctx, [&](ui::Form* f) {
      EXPECT_EQ(f->parentWidget(), &tela);
      EXPECT_TRUE(F_Mensagem->pnlMsgLinhas->isVisibleTo(f));
      EXPECT_TRUE(F_Mensagem->Panel1->Caption().isEmpty());
      EXPECT_EQ(F_Mensagem->Panel1->font().pointSize(), c.painel);
      EXPECT_FALSE(F_Mensagem->SpeedButton2->isVisibleTo(f));
      tecla(f, Qt::Key_F5);
    });
    MostrarMensagemTelaLinhas(&tela, QStringLiteral("\rOperação não permitida!"), c.painel, c.texto);
    EXPECT_EQ(F_Mensagem, nullptr);
    const auto shown = scope.shown();
    ASSERT_EQ(shown.size(), 1u);
    // The leading carriage return is kept, unlike in MostrarMensagemPadrao, which trims its text.
    EXPECT_EQ(shown[0].text, QStringLiteral("\rOperação não permitida!"));
    EXPECT_EQ(shown[0].fontSize, c.mostrado);
  }
}

// What the shop-floor forms show (a scanned label, a database message) is
// plain text: the forms' text labels are the platform's plain-text label.
TEST(TextosDasMensagens, MarkupIsShownAsWritten) {
  Estacao estacao(false);
  // A QLabel left on its default automatic format would take this string for rich text, hiding the
  // tags and trying to load the image.
  const QString texto = QStringLiteral("Etiqueta <b>R123</b> <img src=\"/tmp/x.png\"> lida");
  // ASSERT_NE returns from this lambda only. It keeps a label that was not found from being
  // dereferenced, and the test itself carries on.
  const auto comoEscrito = [&texto](QLabel* l, const char* nome) {
    ASSERT_NE(l, nullptr) << nome;
    EXPECT_NE(dynamic_cast<ui::Label*>(l), nullptr) << nome;
    EXPECT_EQ(l->textFormat(), Qt::PlainText) << nome;
    EXPECT_EQ(l->text(), texto) << nome;
  };
  {
    ui::seam::Scope scope(false);
    QObject ctx;
    quandoAbrir(&ctx, [&](ui::Form* f) {
      comoEscrito(f->findChild<QLabel*>(QStringLiteral("lblMsg")), "TF_MensagemPadrao");
      tecla(f, Qt::Key_Return);
    });
    MostrarMensagemPadrao(texto, 14, false);
    ASSERT_EQ(scope.shown().size(), 1u);
    EXPECT_EQ(scope.shown()[0].text, texto);
  }
  {
    ui::seam::Scope scope(false);
    QObject ctx;
    quandoAbrir(&ctx, [&](ui::Form* f) {
      comoEscrito(f->findChild<QLabel*>(QStringLiteral("lblPnlMsg")), "TF_Mensagem.lblPnlMsg");
      tecla(f, Qt::Key_F5);
    });
    MostrarMensagem(texto, 16);
    ASSERT_EQ(scope.shown().size(), 1u);
    EXPECT_EQ(scope.shown()[0].text, texto);
  }
  QWidget tela;
  // Declared after tela so that it is destroyed first and leaves its parent. The other way round,
  // tela would delete an object that lives on the stack.
  TF_Mensagem mensagem(&tela);
  mensagem.Panel1->setCaption(texto);
  comoEscrito(mensagem.Panel1->captionLabel(), "TF_Mensagem.Panel1");
  // Not freed here: the instance belongs to tela and goes with it.
  TF_ImpressaoEtiquetasMensagem* msg = TF_ImpressaoEtiquetasMensagem::Cria(&tela);
  msg->Panel1->setCaption(texto);
  msg->Label1->setText(texto);
  comoEscrito(msg->Panel1->captionLabel(), "TF_ImpressaoEtiquetasMensagem.Panel1");
  comoEscrito(msg->Label1, "TF_ImpressaoEtiquetasMensagem.Label1");
}

TEST(ImpressaoEtiquetasMensagem, ButtonsEscAndResultado) {
  struct Caso {
    const char* nome;
    int tecla;
    const char* botao;
    int modal;
    int resultado;
  };
  // ShowModal alone cannot tell Sim from OK, since both return mrOk; resultado does, with 6
  // against 1. Nao and Esc are the same answer in both values, mrCancel and 7.
  const Caso casos[] = {
      {"Sim", 0, "SpeedButton2", ui::mrOk, 6},
      {"Nao", 0, "SpeedButton3", ui::mrCancel, 7},
      {"Esc", Qt::Key_Escape, nullptr, ui::mrCancel, 7},
      {"OK", 0, "SpeedButton1", ui::mrOk, 1},
  };
  Estacao estacao(true);
  QWidget tela;
  TF_ImpressaoEtiquetasMensagem* msg = TF_ImpressaoEtiquetasMensagem::Cria(&tela);
  for (const auto& c : casos) {
    ui::seam::Scope scope(false);
    // One instance serves all four rows, so each round sets again everything an earlier one may
    // have changed.
    msg->montagem_pallet = false;
    msg->Panel1->setCaption(QStringLiteral("Confirma a impressão?"));
    ui::setFontSize(msg->Panel1, 15);
    msg->Label1->setText(QString());
    // A resultado of 1 marks the notice with a lone OK button. The other rows, Esc included, use
    // the question layout with Sim and Nao.
    msg->SpeedButton1->setVisible(c.resultado == 1);
    msg->SpeedButton2->setVisible(c.resultado != 1);
    msg->SpeedButton3->setVisible(c.resultado != 1);
    QObject ctx;
    quandoAbrir(&ctx, [&c](ui::Form* f) {
      if (c.tecla)
        tecla(f, c.tecla);
      else
        f->findChild<QAbstractButton*>(QString::fromLatin1(c.botao))->click();
    });
    EXPECT_EQ(msg->ShowModal(), c.modal) << c.nome;
    EXPECT_EQ(msg->resultado, c.resultado) << c.nome;
    const auto shown = scope.shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, QStringLiteral("Confirma a impressão?"));
    EXPECT_EQ(shown[0].fontSize, 15);
    EXPECT_EQ(shown[0].sounds, QStringList{QStringLiteral("wave:") + estacao.som()});
  }
  // The pallet flag changes nothing and raises nothing.
  ui::seam::Scope scope;
  msg->montagem_pallet = true;
  msg->SpeedButton1->hide();
  msg->SpeedButton2->show();
  msg->SpeedButton3->show();
  ui::seam::answerNext(QStringLiteral("SpeedButton2"));
  EXPECT_EQ(msg->ShowModal(), ui::mrOk);
  EXPECT_EQ(msg->resultado, 6);
}

TEST(ImpressaoEtiquetasMensagem, ClosedFromTheCallersTimer) {
  ui::seam::Scope scope(false);
  QWidget tela;
  auto* msg = TF_ImpressaoEtiquetasMensagem::Cria(&tela);
  msg->Label1->setText(QStringLiteral("Etiqueta impressa"));
  // The zero timer cannot fire before ShowModal runs its event loop, so the result is set on a
  // form that is already modal. With msg as context the timer dies with the form.
  QTimer::singleShot(0, msg, [msg] { msg->setModalResult(ui::mrOk); });
  EXPECT_EQ(msg->ShowModal(), ui::mrOk);
  EXPECT_EQ(scope.shown().at(0).text, QStringLiteral("Etiqueta impressa"));
  // No font size is set in this test, so 18 is what the form brings by itself.
  EXPECT_EQ(scope.shown().at(0).fontSize, 18);
}

TEST(ImpressaoEtiquetasMensagem, EachOwnerKeepsItsOwnInstance) {
  auto tela = std::make_unique<QWidget>();
  TF_ImpressaoEtiquetasMensagem* daTela = TF_ImpressaoEtiquetasMensagem::Cria(tela.get());
  EXPECT_EQ(F_ImpressaoEtiquetasMensagem, daTela);
  {
    // A dialog of the screen makes its own and is freed.
    auto dialogo = std::make_unique<QWidget>();
    TF_ImpressaoEtiquetasMensagem* doDialogo = TF_ImpressaoEtiquetasMensagem::Cria(dialogo.get());
    // The global follows the latest instance created, while De looks up by owner and so still
    // finds the screen's own.
    EXPECT_EQ(F_ImpressaoEtiquetasMensagem, doDialogo);
    EXPECT_EQ(TF_ImpressaoEtiquetasMensagem::De(dialogo.get()), doDialogo);
    EXPECT_EQ(TF_ImpressaoEtiquetasMensagem::De(tela.get()), daTela);
  }
  // The screen never reaches the freed instance.
  EXPECT_EQ(F_ImpressaoEtiquetasMensagem, daTela);
  EXPECT_EQ(TF_ImpressaoEtiquetasMensagem::De(tela.get()), daTela);
  // Destroying the owner destroys its instance, and with none left the global becomes null instead
  // of dangling.
  tela.reset();
  EXPECT_EQ(F_ImpressaoEtiquetasMensagem, nullptr);
}
