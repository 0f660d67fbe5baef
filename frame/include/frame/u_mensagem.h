#pragma once
// TF_Mensagem: the weighing screens' message box. Panel1's caption is a short
// message; for a long one Panel1 stays empty and pnlMsgLinhas (lblPnlMsg and
// its own Ok) covers it. OK, F5 or the panel's Ok close it; Esc does nothing.
//
// Caller contract: create it owned by the screen into F_Mensagem, set either
// Panel1's font size and caption or lblPnlMsg's, show SpeedButton1 and hide
// SpeedButton2/3, ShowModal, delete it.
#include <QLabel>
#include <QPushButton>

#include "ui/form.h"
#include "ui/label.h"
#include "ui/sound.h"
#include "ui/style.h"

class TF_Mensagem : public ui::Form {
  Q_OBJECT
 public:
  explicit TF_Mensagem(QWidget* owner = nullptr);

  ui::Panel* Panel1;
  QPushButton* SpeedButton1;  // &Ok <F5>
  QPushButton* SpeedButton2;  // &Sim
  QPushButton* SpeedButton3;  // &Não
  QFrame* pnlMsgLinhas;
  ui::Label* lblPnlMsg;
  QPushButton* btnOkMsg;
  ui::WavePlayer* PlayerErro;
  bool montagem_pallet = false;

  void SomErro();
  MessageInfo messageInfo() const override;
  bool isMessageForm() const override { return true; }

 protected:
  void FormShow() override;
};

extern TF_Mensagem* F_Mensagem;

// A long message in the multi-line panel, waiting for the operator.
void MostrarMensagem(const QString& texto, int tamanhoFonte);

// A weighing screen's message by the caller contract: owned by the screen
// (dono) into F_Mensagem, Panel1's caption in tamanhoFonte points (linhas:
// Panel1 empty and the multi-line panel in that size), only the OK button;
// waits for the operator and releases the form.
void MostrarMensagemTela(QWidget* dono, const QString& texto, int tamanhoFonte, bool linhas = false);
// The same in the multi-line panel, Panel1's font and the text's apart
// (tamanhoTexto 0: the text at the panel's design size).
void MostrarMensagemTelaLinhas(QWidget* dono, const QString& texto, int tamanhoPainel, int tamanhoTexto);
