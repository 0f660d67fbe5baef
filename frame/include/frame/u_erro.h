#pragma once
// TF_Erro: the library's error dialog. Its Translate is the application's
// exception handler (installed by DBSync): it shows the friendly text the ERP
// gives for the raw message and keeps the raw message as technical
// information the operator can copy. A message holding "CTB_ONLINE" records
// the accounting inconsistencies, lists them and clears them instead.
//
// Translate never throws: when the friendly text cannot be read it shows the
// raw message. An error raised while the dialog (or the list) is up is shown
// after it, in order, never recursively.
#include <QString>
#include <deque>
#include <exception>

#include "ui/form.h"

class QAction;
class QMenu;
class QPlainTextEdit;
class QPushButton;

class TF_Erro : public ui::Form {
  Q_OBJECT
 public:
  explicit TF_Erro(QWidget* owner = nullptr);

  QPlainTextEdit* Memo1;      // the friendly text
  QPushButton* SpeedButton1;  // &OK
  QMenu* PopupMenu1;          // Memo1's pop-up menu
  QAction* Copiarinformaestcnicas1;
  QAction* Fechar1;           // shortcut Enter
  QString sMensagemTecnica;   // the raw message of the last error

  void Translate(QObject* Sender, const std::exception_ptr& E) noexcept;
  void Translate(const std::exception_ptr& E) noexcept { Translate(nullptr, E); }
  void Copiarinformaestcnicas1Click(QObject* Sender);
  void SpeedButton1Click(QObject* Sender);
  // What the copy puts on the clipboard.
  QString InformacoesTecnicas() const;

  MessageInfo messageInfo() const override;
  bool isMessageForm() const override { return true; }

 private:
  struct Pendente {
    std::exception_ptr erro;
    bool soMensagem;  // errors of the accounting path itself: shown, never re-run
  };
  void trata(const Pendente& p);
  void mostraMensagem(const QString& mensagem);
  // Records, lists and clears the inconsistencies; returns what failed.
  std::deque<std::exception_ptr> inconsistencias();
  std::deque<Pendente> pendentes_;
  bool tratando_ = false;
};

extern TF_Erro* F_Erro;
