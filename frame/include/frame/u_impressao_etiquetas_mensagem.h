#pragma once
// TF_ImpressaoEtiquetasMensagem: the borderless notice (OK) or question
// (Sim/Não) box that a screen or dialog creates once and reuses. resultado is
// 6 after Sim, 7 after Não or Esc, 1 after OK.
//
// Each owner keeps the instance it made: create it with Cria(this) in the
// creation handler and use the returned pointer (or De(this)). The global
// F_ImpressaoEtiquetasMensagem names the most recently created instance that
// still lives; when it dies the global falls back to the previous living one,
// so no screen reaches an instance that another form created and freed.
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

#include "ui/form.h"
#include "ui/label.h"
#include "ui/sound.h"
#include "ui/style.h"

class TF_ImpressaoEtiquetasMensagem : public ui::Form {
  Q_OBJECT
 public:
  explicit TF_ImpressaoEtiquetasMensagem(QWidget* owner = nullptr);
  ~TF_ImpressaoEtiquetasMensagem() override;

  // The instance of the owner (created here, owned by it, made the global).
  static TF_ImpressaoEtiquetasMensagem* Cria(QWidget* owner);
  // The living instance that the owner created, or nullptr.
  static TF_ImpressaoEtiquetasMensagem* De(const QWidget* owner);

  ui::Panel* Panel1;
  ui::Label* Label1;
  QPushButton* SpeedButton2;  // &Sim
  QPushButton* SpeedButton3;  // &Não
  QPushButton* SpeedButton1;  // &OK
  QMenu* PopupMenu1;
  QAction* No2;  // Esc, as Não
  ui::WavePlayer* PlayerErro;
  bool montagem_pallet = false;
  int resultado = 0;

  void SomErro();
  virtual void SpeedButton2Click(QObject* Sender);
  virtual void SpeedButton3Click(QObject* Sender);
  virtual void SpeedButton1Click(QObject* Sender);
  MessageInfo messageInfo() const override;
  bool isMessageForm() const override { return true; }

 protected:
  void FormShow() override;
};

extern TF_ImpressaoEtiquetasMensagem* F_ImpressaoEtiquetasMensagem;

// Clears the reader port buffers of the pallet screen. No pallet screen of
// this system has a reader port, so it changes nothing; it never raises.
void LimpaBufferPortaPallet(QWidget* telaPallet) noexcept;
