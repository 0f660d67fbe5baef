/*
 * Builds and shows a modal box with an icon, a wrapped text and one OK button. MostraMensagem
 * creates it on the stack and returns only after it closes, while the overrides describe the box
 * to the toolkit.
 */
#include "caixa_mensagem.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "ui/application.h"
#include "ui/form.h"

namespace frame {
namespace {

class CaixaMensagem : public ui::Form {
 public:
  CaixaMensagem(QWidget* owner, TipoMensagem tipo, const QString& texto) : ui::Form(owner), tipo_(tipo), texto_(texto) {
    setObjectName(QStringLiteral("MessageDlg"));
    // Any kind other than Aviso gets the error title, and the icon below follows the same rule.
    setWindowTitle(tipo == TipoMensagem::Aviso ? QStringLiteral("Warning") : QStringLiteral("Error"));
    auto* icone = new QLabel(this);
    const auto padrao = tipo == TipoMensagem::Aviso ? QStyle::SP_MessageBoxWarning : QStyle::SP_MessageBoxCritical;
    icone->setPixmap(style()->standardIcon(padrao).pixmap(32, 32));
    auto* rotulo = new QLabel(texto, this);
    rotulo->setWordWrap(true);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OK"));
    // As default button, OK also answers to Enter.
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, this, [this] { setModalResult(ui::mrOk); });
    auto* linha = new QHBoxLayout;
    linha->addWidget(icone);
    linha->addWidget(rotulo, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(linha);
    layout->addWidget(ok, 0, Qt::AlignHCenter);
  }
  MessageInfo messageInfo() const override {
    // Title, text and button name must match what the constructor shows.
    return {QStringLiteral("MessageDlg"), windowTitle(), texto_, 0, {QStringLiteral("OK")}};
  }
  bool isMessageForm() const override { return true; }

 private:
  TipoMensagem tipo_;
  QString texto_;
};

}  // namespace

void MostraMensagem(TipoMensagem tipo, const QString& texto) {
  auto& app = ui::Application::instance();
  // The handle is created first because it becomes the owner of the box.
  app.createHandle();
  CaixaMensagem caixa(app.handle(), tipo, texto);
  caixa.ShowModal();
}

}  // namespace frame
