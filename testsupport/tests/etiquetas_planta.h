#pragma once
// The label station's dialogs as the operator answers them on the demo
// plant: the supervisor's password, the label-number dialog of the second
// copy and of the reversal.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <functional>

namespace etiquetasplanta {

template <class T>
T* campo(QWidget* w, const char* nome) {
  T* c = w->findChild<T*>(QString::fromLatin1(nome));
  EXPECT_NE(c, nullptr) << nome;
  return c;
}

// A key as the operator presses it in the window.
inline void tecla(QWidget* janela, QWidget* controle, Qt::Key k) {
  QApplication::setActiveWindow(janela);
  QTest::keyClick(controle, k);
  QApplication::processEvents();
}

// The label-number dialog: "Manual", the box typed and looked up (F9), the
// reason in its edit, F5.
inline std::function<void(QWidget*)> InformaCaixa(const QString& caixa, const char* motivo,
                                                  const QString& numero) {
  return [caixa, motivo, numero](QWidget* d) {
    QLineEdit* edit1 = campo<QLineEdit>(d, "Edit1");
    QLineEdit* razao = campo<QLineEdit>(d, motivo);
    if (!edit1 || !razao) {
      d->close();
      return;
    }
    // Typed, not scanned: the "Manual" entry.
    if (auto* manual = d->findChild<QAbstractButton*>(QStringLiteral("TolvekRadioButton2"));
        manual && !manual->isChecked())
      manual->click();
    edit1->setText(caixa);
    tecla(d, edit1, Qt::Key_F9);
    razao->setText(numero);
    tecla(d, razao, Qt::Key_F5);
    if (d->isVisible()) d->close();
  };
}

// The supervisor's login: the password, Enter.
inline std::function<void(QWidget*)> Supervisor(const QString& senha) {
  return [senha](QWidget* login) {
    QLineEdit* s = campo<QLineEdit>(login, "Senha");
    if (!s) {
      login->close();
      return;
    }
    s->setText(senha);
    tecla(login, s, Qt::Key_Return);
  };
}

}  // namespace etiquetasplanta
