/*
 * Keeps the label printer's port in a one-line PORT.INI and lets the user change it in a small
 * form. The form shows the stored port when it opens, and OK writes the new one and closes.
 * GravaPortaImpressao and PortaDaLinha must agree on the line's prefix, since the reader cuts it
 * off by length without checking it.
 */
#include "peripherals/u_portaimpressao.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QVBoxLayout>

#include "rtl/exceptions.h"
#include "rtl/strings.h"
#include "system/paths.h"
#include "ui/guard.h"
#include "ui/messages.h"

TF_PortaImpressao* F_PortaImpressao = nullptr;

namespace {
const QString kPrefixo = QStringLiteral("[PORTA] ");
}  // namespace

QString ArquivoPortaImpressao() {
  const QString caminho = sys::localPath(QStringLiteral(".\\PORT.INI"));
  if (caminho.isEmpty()) throw rtl::Exception(QStringLiteral("Cannot find file \".\\PORT.INI\""));
  return caminho;
}

// Drops the seven characters of "[PORTA]" and trims the rest: "[PORTA] LPT1" leaves " LPT1", then
// "LPT1". A line of seven characters or fewer gives an empty port.
QString PortaDaLinha(const QString& primeiraLinha) { return rtl::Trim(primeiraLinha.mid(7)); }

QString LePortaImpressao() {
  const QString caminho = ArquivoPortaImpressao();
  // No file yet means no port chosen and is not an error; a file that exists but cannot be read
  // throws.
  if (!QFileInfo::exists(caminho)) return QString();
  QFile f(caminho);
  if (!f.open(QIODevice::ReadOnly))
    throw rtl::Exception(QStringLiteral("Cannot open file \"%1\". %2").arg(caminho, f.errorString()));
  QByteArray linha = f.readLine(64 * 1024);
  // readLine returns nothing both for an empty file and for a failure, so only the error state
  // tells them apart.
  if (f.error() != QFileDevice::NoError)
    throw rtl::Exception(QStringLiteral("Cannot read file \"%1\". %2").arg(caminho, f.errorString()));
  while (linha.endsWith('\n') || linha.endsWith('\r')) linha.chop(1);
  // A carriage return left inside the text ends the line as well, for files that use it alone as
  // line break.
  if (const qsizetype cr = linha.indexOf('\r'); cr >= 0) linha.truncate(cr);
  return PortaDaLinha(QString::fromUtf8(linha));
}

void GravaPortaImpressao(const QString& porta) {
  const QString caminho = ArquivoPortaImpressao();
  // Written beside and renamed over the old file: a failed write leaves the
  // former port in place instead of no file.
  QSaveFile f(caminho);
  const QByteArray conteudo = (kPrefixo + porta).toUtf8();
  // Nothing replaces the old file until commit, which is reached only after a complete write.
  if (!f.open(QIODevice::WriteOnly) || f.write(conteudo) != conteudo.size() || !f.commit())
    throw rtl::Exception(QStringLiteral("Cannot create file \"%1\". %2").arg(caminho, f.errorString()));
}

TF_PortaImpressao::TF_PortaImpressao(QWidget* owner) : TF_Single_Form5(owner) {
  setObjectName(QStringLiteral("F_PortaImpressao"));
  setWindowTitle(QStringLiteral("Porta Impressão"));
  b_OK = barra_.botao(QStringLiteral("b_OK"), QStringLiteral("&OK"),
                      QStringLiteral("Confirma a Porta de Impressão"), B_Sair);
  ui::on(b_OK, &QToolButton::clicked, this, [this] { b_OKClick(b_OK); });

  auto* layout = new QVBoxLayout(clientArea());
  GroupBox1 = new QGroupBox(QStringLiteral("Porta"), clientArea());
  GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
  auto* caixa = new QVBoxLayout(GroupBox1);
  ComboBox1 = new QComboBox(GroupBox1);
  ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
  ComboBox1->setEditable(true);
  ComboBox1->setInsertPolicy(QComboBox::NoInsert);
  ComboBox1->addItems(PortasOferecidas());
  // Adding items to an empty combo box selects the first one. Clearing that keeps PRN from being
  // saved by a user who chose nothing.
  ComboBox1->setCurrentIndex(-1);
  ComboBox1->clearEditText();
  caixa->addWidget(ComboBox1);
  layout->addWidget(GroupBox1);
  resize(260, 120);
}

QStringList TF_PortaImpressao::PortasOferecidas() {
  return {QStringLiteral("PRN"),  QStringLiteral("TSPRN"), QStringLiteral("GENERIC"), QStringLiteral("LPT1"),
          QStringLiteral("LPT2"), QStringLiteral("LPT3"),  QStringLiteral("LPT4"),    QStringLiteral("COM1"),
          QStringLiteral("COM2"), QStringLiteral("COM3"),  QStringLiteral("COM4")};
}

void TF_PortaImpressao::FormShow() {
  TF_Single_Form5::FormShow();
  const QString porta = LePortaImpressao();
  // Set as text rather than by index, so a port outside the list, such as "COM7", is shown too.
  if (!porta.isEmpty()) ComboBox1->setEditText(porta);
}

void TF_PortaImpressao::b_OKClick(QObject*) {
  // Blanks alone name no port (the readers trim them away).
  const QString porta = rtl::Trim(ComboBox1->currentText());
  if (porta.isEmpty()) {
    ui::MessageDlg(TextoPortaNaoSelecionada(), ui::MsgType::Error, ui::mbOK);
    rtl::Abort();
  }
  // If writing throws, Close is not reached and the form stays open with the typed port.
  GravaPortaImpressao(porta);
  Close();
}
