#pragma once
// TF_MensagemPadrao: the shop-floor message in large red text with an Ok
// button (Enter), optionally with the error sound.
#include <QLabel>
#include <QPushButton>

#include "ui/form.h"
#include "ui/label.h"
#include "ui/sound.h"
#include "ui/style.h"

class TF_MensagemPadrao : public ui::Form {
  Q_OBJECT
 public:
  explicit TF_MensagemPadrao(QWidget* owner = nullptr);

  ui::Panel* pnlMsg;
  ui::Label* lblMsg;
  QPushButton* btnOk;
  QPushButton* btnSim;
  QPushButton* btnNao;
  ui::WavePlayer* PlayerErro;
  bool DisparaSomErro = false;

  MessageInfo messageInfo() const override;
  bool isMessageForm() const override { return true; }

 protected:
  void FormShow() override;

 private:
  void SomErro();
};

extern TF_MensagemPadrao* F_MensagemPadrao;

// Shows texto (trimmed) in tamanhoFonte points and waits for the operator; the
// error sound when tocaSom. From another thread it runs on the GUI thread
// through ui::synchronize and the caller waits.
void MostrarMensagemPadrao(const QString& texto, int tamanhoFonte, bool tocaSom);
