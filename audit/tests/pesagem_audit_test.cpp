// The weighing module's screens as the operator sees them, on a 1024x768
// station: Q, G and C at their entry screens, after F1, and every dialog of
// their function keys; the pallet assembly. Each window is audited control
// by control and saved as a PNG (audit/screens in the build folder).
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "audit/screenaudit.h"
#include "pesagemdetalhe_tela.h"
#include "ui/application.h"
#include "ui/form.h"
#include "ui/seam.h"
#include "weighing/u_pesagemgancheira.h"
#include "weighing/u_pesagemgancheiramontagempallet.h"
#include "weighing/u_quarteio.h"

namespace {

const std::vector<screenaudit::Exception> kExcecoes = {
    {"*", "*", "none", "a placeholder: no check is named so"},
    // An empty rack's weight is written "0.0", as the dialog clears it.
    {"F_PesagemGancheiraDetalheEtiquetaPallet", "lblPesoLiquido", "format", "the cleared weight's own text"},
};

class AuditoriaPesagem : public PesagemDetalheTela {
 protected:
  static void SetUpTestSuite() {
    FrameDbSuite::SetUpTestSuite();
    SemeiaTelas();
    SemeiaOrdens();
  }
  void SetUp() override {
    PesagemDetalheTela::SetUp();
    ui::seam::watchShown([this](ui::Form& f) { auditor_.window(estado_ + u'-' + f.objectName(), &f); });
  }
  void TearDown() override {
    ui::seam::watchShown({});
    for (const auto& f : auditor_.faults()) ADD_FAILURE() << f.text().toStdString();
    PesagemDetalheTela::TearDown();
  }

  void tecla(QWidget* t, const QString& estado, int key, Qt::KeyboardModifiers mod = Qt::NoModifier) {
    estado_ = estado;
    ui::seam::Scope scope;
    QWidget* foco = QApplication::focusWidget();
    QTest::keyClick(foco && t->isAncestorOf(foco) ? foco : t, Qt::Key(key), mod);
    QApplication::processEvents();
    auditor_.screen(estado);
  }

  // The screen's entry, the screen, after F1, and each function key.
  template <class T, class Global>
  void percorre(const char* nome, Global*& global) {
    const QString tela = QString::fromLatin1(nome);
    estado_ = tela + QStringLiteral("-entrada");
    T* t = cria<T>(global);
    QWidget* entrada = t->parentWidget();
    auditor_.window(estado_, entrada);
    auditor_.window(tela + QStringLiteral("-tela"), t);
    estado_ = tela + QStringLiteral("-F1");
    {
      ui::seam::Scope scope;
      t->btnAbrirPesagemClick(t->btnAbrirPesagem);
    }
    auditor_.window(estado_, t);
    // F1 closes and opens the weighing again, three times, on the control
    // with the cursor: the screen keeps its width and its place.
    const QRect antes = ui::frameRect(t->window());
    for (int i = 0; i < 6; ++i) {
      ui::seam::Scope scope;
      QWidget* foco = QApplication::focusWidget();
      QTest::keyClick(foco && t->window()->isAncestorOf(foco) ? foco : t, Qt::Key_F1);
      QApplication::processEvents();
    }
    EXPECT_EQ(t->btnAbrirPesagem->text(), t->CaptionEncerrar());
    EXPECT_EQ(ui::frameRect(t->window()), antes) << nome;
    auditor_.window(tela + QStringLiteral("-F1x3"), t);
    struct Tecla {
      const char* nome;
      int key;
      Qt::KeyboardModifiers mod;
    };
    const Tecla teclas[] = {
        {"F2", Qt::Key_F2, Qt::NoModifier},          {"F3", Qt::Key_F3, Qt::NoModifier},
        {"CtrlF3", Qt::Key_F3, Qt::ControlModifier}, {"F4", Qt::Key_F4, Qt::NoModifier},
        {"F5", Qt::Key_F5, Qt::NoModifier},          {"F6", Qt::Key_F6, Qt::NoModifier},
        {"F7", Qt::Key_F7, Qt::NoModifier},          {"F8", Qt::Key_F8, Qt::NoModifier},
        {"F9", Qt::Key_F9, Qt::NoModifier},          {"F10", Qt::Key_F10, Qt::NoModifier},
        {"F11", Qt::Key_F11, Qt::NoModifier},        {"F12", Qt::Key_F12, Qt::NoModifier},
    };
    for (const auto& k : teclas) tecla(t, tela + u'-' + QString::fromLatin1(k.nome), k.key, k.mod);
  }

  QString estado_;
  screenaudit::Auditor auditor_{QStringLiteral(KOVAR_AUDIT_FOLDER), kExcecoes};
};

TEST_F(AuditoriaPesagem, Quarteio) { percorre<TF_QuarteioDetalhe>("Q", F_QuarteioDetalhe); }

TEST_F(AuditoriaPesagem, Gancheira) { percorre<TF_PesagemGancheiraDetalhe>("G", F_PesagemGancheiraDetalhe); }

TEST_F(AuditoriaPesagem, CorteMenor) {
  percorre<TF_PesagemGancheiraDetalheCorteMenor>("C", F_PesagemGancheiraDetalheCorteMenor);
}

}  // namespace

namespace {

TEST_F(AuditoriaPesagem, MontagemPallet) {
  estado_ = QStringLiteral("pallet-entrada");
  QPointer<TF_PesagemGancheiraMontagemPallet> t = new TF_PesagemGancheiraMontagemPallet(nullptr);
  F_PesagemGancheiraMontagemPallet = t;
  t->FormCreate();
  {
    ui::seam::Scope scope;
    t->show();
    QApplication::processEvents();
  }
  auditor_.window(estado_, t);
  for (const auto& [nome, key] : {std::pair{"F8", Qt::Key_F8}, std::pair{"F9", Qt::Key_F9}})
    tecla(t, QStringLiteral("pallet-") + QString::fromLatin1(nome), key);
  delete t.data();
  F_PesagemGancheiraMontagemPallet = nullptr;
}

}  // namespace
