#pragma once
// TF_PortaImpressao: the operator picks (or types) the label printer port
// that the graphics upload and the carcass-piece reprint use, kept in the
// station's ".\PORT.INI": one line "[PORTA] <port>" without a line end. It is
// not an INI file in spite of its name.
#include <QComboBox>
#include <QGroupBox>
#include <QString>
#include <QStringList>
#include <QToolButton>

#include "frame/c_form5.h"

// The station's ".\PORT.INI" (sys::localPath); rtl::Exception when it cannot
// be mapped.
QString ArquivoPortaImpressao();
// The port of the file's first line: its text from the 8th character on,
// trimmed (a line shorter than 8 gives an empty name).
QString PortaDaLinha(const QString& primeiraLinha);
// The port kept in ".\PORT.INI"; empty when the file is missing.
// rtl::Exception when it exists but cannot be read.
QString LePortaImpressao();
// Writes "[PORTA] " + porta, with no line end, replacing the file whole.
// rtl::Exception when it cannot be created or written (the former file then
// stays as it was).
void GravaPortaImpressao(const QString& porta);

class TF_PortaImpressao : public TF_Single_Form5 {
  Q_OBJECT
 public:
  explicit TF_PortaImpressao(QWidget* owner = nullptr);

  QGroupBox* GroupBox1;  // "Porta"
  QComboBox* ComboBox1;  // the offered ports; a typed name is accepted too
  QToolButton* b_OK;

  // Refuses an empty box; otherwise writes the file and closes.
  virtual void b_OKClick(QObject* Sender);

  static QStringList PortasOferecidas();
  static QString TextoPortaNaoSelecionada() {
    return QStringLiteral("A porta de impressão não foi selecionada!");
  }

 protected:
  void FormShow() override;
};

extern TF_PortaImpressao* F_PortaImpressao;
