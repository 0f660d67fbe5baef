/*
 * Stores a printer port per form in a local INI file and provides the small form where it is
 * chosen. The section name separates the forms, while the key is shared. TF_PesagemImpressora
 * builds the controls; its two subclasses pass their own object name, and the hook rack one also
 * saves the port when its exit button is clicked.
 */
#include "weighing/u_pesagemimpressora.h"

#include <QVBoxLayout>

#include "rtl/exceptions.h"
#include "system/inifile.h"
#include "system/paths.h"

TF_QuarteioImpressora* F_QuarteioImpressora = nullptr;
TF_PesagemGancheiraImpressora* F_PesagemGancheiraImpressora = nullptr;

namespace {
const QString kChave = QStringLiteral("PORTIMPRESSORA");
}

QString CaminhoPortaImpressora() { return sys::localPath(QStringLiteral(".\\PORTIMPRESSORA.INI")); }

// An empty path, a file that does not load and an absent key all give padrao instead of an error.
QString LePortaImpressoraIni(const QString& secao, const QString& padrao) {
  const QString caminho = CaminhoPortaImpressora();
  if (caminho.isEmpty()) return padrao;
  const std::optional<sys::IniFile> ini = sys::IniFile::load(caminho);
  if (!ini) return padrao;
  return ini->value(secao, kChave).value_or(padrao);
}

// Replaces one section's key in the loaded contents and saves them whole. Each failure throws, so
// a normal return means the save reported success.
void GravaPortaImpressoraIni(const QString& secao, const QString& porta) {
  const QString caminho = CaminhoPortaImpressora();
  if (caminho.isEmpty()) throw rtl::Exception(QStringLiteral("Cannot create file \".\\PORTIMPRESSORA.INI\""));
  std::optional<sys::IniFile> ini = sys::IniFile::load(caminho);
  if (!ini) throw rtl::Exception(QStringLiteral("Cannot open file \"%1\"").arg(caminho));
  ini->setValue(secao, kChave, porta);
  if (!ini->save(caminho)) throw rtl::Exception(QStringLiteral("Cannot create file \"%1\"").arg(caminho));
}

TF_PesagemImpressora::TF_PesagemImpressora(QWidget* owner, const QString& nome) : TF_Single_Form5(owner) {
  setObjectName(nome);
  setWindowTitle(QStringLiteral("Impressora"));
  auto* layout = new QVBoxLayout(clientArea());
  GroupBox1 = new QGroupBox(QStringLiteral("Porta Impressora"), clientArea());
  GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
  auto* caixa = new QVBoxLayout(GroupBox1);
  cmbPortaImpressora = new QComboBox(GroupBox1);
  cmbPortaImpressora->setObjectName(QStringLiteral("cmbPortaImpressora"));
  // A port outside the list can be typed; NoInsert keeps Enter from adding it to the list.
  cmbPortaImpressora->setEditable(true);
  cmbPortaImpressora->setInsertPolicy(QComboBox::NoInsert);
  cmbPortaImpressora->addItems(PortasOferecidas());
  // The design-time text stays until a port is read or chosen.
  cmbPortaImpressora->setCurrentIndex(-1);
  cmbPortaImpressora->setEditText(QStringLiteral("cmbPortaImpressora"));
  caixa->addWidget(cmbPortaImpressora);
  layout->addWidget(GroupBox1);
  resize(260, 120);
}

// The second-copy form uses this list too and falls back to its first entry, so putting another
// port before PRN changes that default.
QStringList TF_PesagemImpressora::PortasOferecidas() {
  return {QStringLiteral("PRN"),  QStringLiteral("TSPRN"), QStringLiteral("LPT1"), QStringLiteral("LPT2"),
          QStringLiteral("LPT3"), QStringLiteral("COM1"),  QStringLiteral("COM2"), QStringLiteral("COM3")};
}

TF_QuarteioImpressora::TF_QuarteioImpressora(QWidget* owner)
    : TF_PesagemImpressora(owner, QStringLiteral("F_QuarteioImpressora")) {}

TF_PesagemGancheiraImpressora::TF_PesagemGancheiraImpressora(QWidget* owner)
    : TF_PesagemImpressora(owner, QStringLiteral("F_PesagemGancheiraImpressora")) {}

// Saving comes first: if it throws, the inherited exit handling does not run.
void TF_PesagemGancheiraImpressora::B_SairClick(QObject* Sender) {
  GravaPortaImpressoraIni(QStringLiteral("F_PesagemGancheiraImpressora"), cmbPortaImpressora->currentText());
  TF_PesagemImpressora::B_SairClick(Sender);
}
