#pragma once
// The weighing screens' printer dialogs: the port the stock and rack labels
// are printed on, in the combo cmbPortaImpressora. Each screen owns one (Q a
// TF_QuarteioImpressora, G and C a TF_PesagemGancheiraImpressora) and keeps
// the port in its own section of ".\PORTIMPRESSORA.INI"; the hook dialog also
// writes it, on its exit button, to a section of its own that nothing reads.
#include <QComboBox>
#include <QGroupBox>
#include <QString>
#include <QStringList>

#include "frame/c_form5.h"

// ".\PORTIMPRESSORA.INI" in the station folder; empty when it cannot be mapped.
QString CaminhoPortaImpressora();
// The key "PORTIMPRESSORA" of the section, padrao when missing. The file is
// read fresh each time; one that cannot be read gives padrao.
QString LePortaImpressoraIni(const QString& secao, const QString& padrao);
// Writes the key, keeping every other line. rtl::Exception when the file
// cannot be mapped or written.
void GravaPortaImpressoraIni(const QString& secao, const QString& porta);

class TF_PesagemImpressora : public TF_Single_Form5 {
  Q_OBJECT
 public:
  TF_PesagemImpressora(QWidget* owner, const QString& nome);

  QGroupBox* GroupBox1;  // "Porta Impressora"
  QComboBox* cmbPortaImpressora;

  static QStringList PortasOferecidas();
};

class TF_QuarteioImpressora : public TF_PesagemImpressora {
  Q_OBJECT
 public:
  explicit TF_QuarteioImpressora(QWidget* owner = nullptr);
};

class TF_PesagemGancheiraImpressora : public TF_PesagemImpressora {
  Q_OBJECT
 public:
  explicit TF_PesagemGancheiraImpressora(QWidget* owner = nullptr);
  void B_SairClick(QObject* Sender) override;
};

extern TF_QuarteioImpressora* F_QuarteioImpressora;
extern TF_PesagemGancheiraImpressora* F_PesagemGancheiraImpressora;
