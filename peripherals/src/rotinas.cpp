/*
 * Opens, closes and probes the serial ports and the TCP socket of scales and readers, driven by
 * the station's parameter record. An open first closes the device, then takes its serial settings
 * from the record when Parametrizado is set, or otherwise from PORT.INI in the temporary folder.
 * FecharPorta writes that same file, so the settings of one session serve an unparametrized open
 * later. Failed lookups are shown to the operator here and reported to the caller only as false or
 * an empty text.
 */
#include "peripherals/rotinas.h"

#include <QDir>

#include "db/database.h"
#include "devices/clientsocket.h"
#include "devices/datapacket.h"
#include "devices/serialport.h"
#include "devices/setupdialog.h"
#include "frame/u_kovar.h"
#include "rtl/strings.h"
#include "system/paths.h"
#include "ui/messages.h"

namespace {

using devices::ClientSocket;
using devices::SerialPort;

// A bare name: the temporary folder is put in front where it is used. The label printer port has a
// PORT.INI of its own, found through sys::localPath.
const QString kArquivoConfiguracao = QStringLiteral("PORT.INI");

void Advertir(const QString& texto) {
  ui::MessageBox(texto, kTituloAdvertencia, ui::MB_OK | ui::MB_ICONWARNING);
}

void AdvertirPortaInexistente(const QString& porta) {
  Advertir(QStringLiteral("Porta de Comunicação parametrizada \"") + porta +
           QStringLiteral("\" não existe ou está indisponível."));
}

void AdvertirDispositivoDesconhecido() {
  Advertir(QStringLiteral("Dispositivo desconhecido.\rEntre em contato com o suporte técnico!"));
}

// The object name is the section, so several ports share one file without overwriting each other.
// Ports without a name all share "ComPort".
QString SecaoDaPorta(const SerialPort& porta) {
  return porta.objectName().isEmpty() ? QStringLiteral("ComPort") : porta.objectName();
}

QString ArquivoConfiguracao() { return PastaTemporaria() + kArquivoConfiguracao; }

// Leaves the port as it is when load returns nothing.
void CarregarConfiguracaoPorta(SerialPort& porta) {
  if (const auto s =
          devices::SerialSettings::load(ArquivoConfiguracao(), SecaoDaPorta(porta), porta.settings()))
    porta.setSettings(*s);
}

bool TaxaValida(int taxa, std::initializer_list<int> taxas) {
  for (int t : taxas)
    if (t == taxa) return true;
  return false;
}

// Exact comparison is sound here because 1.0 and 1.5 have exact binary forms. Any other value, the
// record's reset value 0 included, gives two stop bits.
devices::StopBits BitsParadaDe(double bits) {
  if (bits == 1.0) return devices::StopBits::One;
  if (bits == 1.5) return devices::StopBits::OneAndHalf;
  return devices::StopBits::Two;
}

devices::Parity ParidadeDe(TParidadePeriferico p) {
  switch (p) {
    case ppNenhum:
      return devices::Parity::None;
    case ppPar:
      return devices::Parity::Even;
    case ppImpar:
      return devices::Parity::Odd;
    case ppMarca:
      return devices::Parity::Mark;
    case ppEspaco:
      return devices::Parity::Space;
  }
  // Reached only by a value outside the enum, which the switch lets through.
  return devices::Parity::None;
}

devices::FlowControl FluxoDe(TControleFluxo f) {
  switch (f) {
    case cfNenhum:
      return devices::FlowControl::None;
    case cfHardware:
      return devices::FlowControl::Hardware;
    case cfSoftware:
      return devices::FlowControl::Software;
  }
  return devices::FlowControl::None;
}

// A rate outside the list and data bits outside 5-8 leave the port's own.
void AplicarSerial(SerialPort& porta, bool taxaValida, int taxa, int bitsDados, double bitsParada,
                   TParidadePeriferico paridade, TControleFluxo fluxo) {
  if (taxaValida) porta.setBaudRate(taxa);
  porta.setDataBits(bitsDados);
  porta.setStopBits(BitsParadaDe(bitsParada));
  porta.setParity(ParidadeDe(paridade));
  porta.setFlowControl(FluxoDe(fluxo));
}

// True only when the port is open with its buffers emptied. An empty port name fails silently,
// while a named port that is unavailable also warns the operator.
bool AbrirSerialBalanca(SerialPort& porta, const TParametrizacaoPeriferico& p) {
  if (p.Parametrizado) {
    porta.setPort(p.PortaComunicacao);
    // A rate of 9600 is in the list and is applied; the reset value 0 is not, so the port keeps
    // the rate it had.
    AplicarSerial(porta,
                  TaxaValida(p.BitsSegundos, {110, 300, 600, 1200, 2400, 4800, 9600, 14400, 19200, 38400,
                                              56000, 57600, 115200, 128000, 256000}),
                  p.BitsSegundos, p.BitsDados, p.BitsParada, p.Paridade, p.ControleFluxo);
  } else {
    CarregarConfiguracaoPorta(porta);
  }
  if (p.PortaComunicacao.isEmpty()) return false;
  if (!PortaComunicacaoExiste(p.PortaComunicacao)) {
    AdvertirPortaInexistente(p.PortaComunicacao);
    return false;
  }
  if (!porta.open()) return false;
  // Drops bytes received before this point, so that reading does not begin with an old or partial
  // frame.
  porta.clearBuffers();
  return true;
}

void AbrirSocketBalanca(ClientSocket& socket, const TParametrizacaoPeriferico& p) {
  socket.close();
  // Gives the former connection up to 250 ms to end before the host and port are changed.
  socket.waitForClosed(250);
  socket.setHost(p.balancaIP);
  socket.setPort(p.balancaIpPorta);
  if (!socket.open())
    Advertir(QStringLiteral("Não foi possível abrir a porta de comunicação \"") + p.balancaIP +
             QLatin1Char(':') + QString::number(p.balancaIpPorta) + QLatin1Char('\n') + socket.errorString());
}

}  // namespace

// Returns the folder with a final "/" and creates it when needed. The base is joined to the folder
// name with no separator, so it has to end in one itself.
QString PastaTemporaria() {
  QString base = sys::temporaryFolder();
  QString pasta =
      base.isEmpty() ? sys::localPath(QStringLiteral("C:\\TEMP\\KOVAR\\")) : base + QStringLiteral("MARVOLT");
  if (!pasta.endsWith(QLatin1Char('/'))) pasta += QLatin1Char('/');
  QDir().mkpath(pasta);
  return pasta;
}

bool PortaComunicacaoExiste(const QString& porta) { return SerialPort::available(porta); }

// True means an open serial port. A socket gives false even when its open succeeded: its callers
// must ask BalancaIPConectada instead.
bool AbrirPortaBalanca(QObject* componente, const TParametrizacaoPeriferico& parametros) {
  // Called for its side effect: the folder must exist before settings are saved or loaded.
  PastaTemporaria();
  FecharPorta(componente);
  if (auto* porta = qobject_cast<SerialPort*>(componente)) return AbrirSerialBalanca(*porta, parametros);
  if (auto* socket = qobject_cast<ClientSocket*>(componente)) {
    AbrirSocketBalanca(*socket, parametros);
    return false;
  }
  AdvertirDispositivoDesconhecido();
  return false;
}

// Only serial readers are accepted. The port is looked up before the record's settings are
// applied, so a refused port keeps its former ones.
bool AbrirPortaLeitor(QObject* componente, devices::DataPacket* pacote,
                      const TParametrizacaoPeriferico& parametros) {
  auto* porta = qobject_cast<SerialPort*>(componente);
  if (!porta) {
    AdvertirDispositivoDesconhecido();
    return false;
  }
  PastaTemporaria();
  FecharPorta(porta);
  QString nome;
  // Without parameters the port name comes from the saved settings, so they are loaded before the
  // lookup.
  if (!parametros.Parametrizado) {
    CarregarConfiguracaoPorta(*porta);
    nome = porta->port();
  } else {
    nome = parametros.PortaComunicacaoLeitor;
  }
  if (!PortaComunicacaoExiste(nome)) {
    AdvertirPortaInexistente(nome);
    return false;
  }
  if (parametros.Parametrizado) {
    porta->setPort(nome);
    AplicarSerial(*porta, TaxaValida(parametros.BitsSegundosLeitor, {2400, 4800, 9600, 14400, 19200, 38400}),
                  parametros.BitsSegundosLeitor, parametros.BitsDadosLeitor, parametros.BitsParadaLeitor,
                  parametros.ParidadeLeitor, parametros.ControleFluxoLeitor);
  }
  // The delimiters are set before the port opens, so the first bytes received are already framed
  // by them. A null packet is allowed and leaves the port without framing here.
  if (pacote) {
    pacote->setPort(porta);
    pacote->setStartString(parametros.StringInicioLeitor);
    pacote->setStopString(parametros.StringFimLeitor);
  }
  if (!porta->open()) return false;
  porta->clearBuffers();
  return true;
}

// Does nothing for a null component or a serial port that is not connected, so it can be called
// before every open.
void FecharPorta(QObject* componente) {
  if (auto* porta = qobject_cast<SerialPort*>(componente)) {
    if (!porta->connected()) return;
    // Saved while the port is still open; the empty folder selects the temporary one.
    SalvarConfiguracaoPorta(porta, QString(), kArquivoConfiguracao);
    porta->clearBuffers();
    porta->close();
  } else if (auto* socket = qobject_cast<ClientSocket*>(componente)) {
    socket->close();
  }
}

// First half of a pair: null bytes are discarded while a code is being handled, until
// LimpaBufferPortaLeitor ends it. Readers of a type other than "S" are left alone. The catch is
// needed because an exception leaving a noexcept function ends the program.
void AtivaDescarteNulos(SerialPort* porta, const TParametrizacaoPeriferico& parametros) noexcept {
  if (!porta || parametros.TipoLeitor != QStringLiteral("S")) return;
  try {
    porta->setDiscardNull(true);
  } catch (...) {
  }
}

void LimpaBufferPortaLeitor(SerialPort* porta, const TParametrizacaoPeriferico& parametros) noexcept {
  if (!porta || parametros.TipoLeitor != QStringLiteral("S")) return;
  try {
    // What arrived during the handling is thrown away before nulls are accepted again.
    porta->clearBuffers();
    porta->setDiscardNull(false);
  } catch (...) {
  }
}

// A blank folder means the temporary one, and a missing final "/" is added. Components that are
// not serial ports are ignored.
void SalvarConfiguracaoPorta(QObject* componente, const QString& pasta, const QString& arquivo) {
  auto* porta = qobject_cast<SerialPort*>(componente);
  if (!porta) return;
  try {
    QString destino = rtl::Trim(pasta).isEmpty() ? PastaTemporaria() : pasta;
    if (!destino.endsWith(QLatin1Char('/'))) destino += QLatin1Char('/');
    porta->settings().save(destino + arquivo, SecaoDaPorta(*porta));
  } catch (...) {
    // The settings are a convenience for the next session: a close never fails on them.
  }
}

// The port is closed for the dialog and not reopened here. Its settings are saved whatever the
// answer; the result tells whether the dialog was accepted.
bool ConfigurarPorta(SerialPort* porta) {
  if (!porta) return false;
  FecharPorta(porta);
  const bool ok = devices::ShowSetupDialog(*porta);
  SalvarConfiguracaoPorta(porta, QString(), kArquivoConfiguracao);
  return ok;
}

// Blocks the calling thread for up to 600 ms and warns when there is still no connection.
bool BalancaIPConectada(ClientSocket* socket) {
  if (!socket) return false;
  if (socket->waitForConnected(600)) return true;
  Advertir(QStringLiteral("Porta de Comunicação parametrizada \"") + socket->host() + QLatin1Char(':') +
           QString::number(socket->port()) + QStringLiteral("\" não existe ou está indisponível."));
  return false;
}

// Returns the first data the named port sends, giving up after 31 empty reads. A port that cannot
// be opened and one that stays silent both give an empty text. The port keeps the new name and is
// not closed on leaving.
QString LerAmostraPorta(SerialPort* porta, const QString& nome) {
  if (!porta) return {};
  porta->close();
  porta->setPort(nome);
  if (!porta->open()) return {};
  for (int i = 0; i < 31; ++i) {
    const QByteArray dados = porta->waitAndRead(4, 1024);
    // Latin-1 turns each byte into exactly one character, so no byte is lost or merged.
    if (!dados.isEmpty()) return QString::fromLatin1(dados);
  }
  return {};
}

// Runs only when the station asks for detection. The current port is tried first and, if it sends
// anything, nothing changes. Otherwise COM1 to COM20 are tried in order and the first that sends
// data is taken, whatever the data is.
void DetectarPortaBalanca(const TParametrizacaoPeriferico& parametros, SerialPort* porta) {
  if (parametros.detectar_porta_serial != 1 || !porta) return;
  if (!LerAmostraPorta(porta, porta->port()).isEmpty()) return;
  for (int i = 1; i <= 20; ++i) {
    const QString nome = QStringLiteral("COM") + QString::number(i);
    if (LerAmostraPorta(porta, nome).isEmpty()) continue;
    // With COM3 configured and data found on COM5, COM5 is stored; data found on COM3 itself needs
    // no write.
    if (nome != parametros.PortaComunicacao) GravarPortaSerialBalanca(parametros, nome);
    return;
  }
  ui::MessageDlg(
      QStringLiteral("Atenção! Balança não localizada! Verifique se a Balança está ligada e conectada na "
                     "Estação de Trabalho!!"),
      ui::MsgType::Warning, ui::mbOK);
}

// Stores the port on the scale item the record was loaded from. A blank name is ignored, so it
// cannot erase the stored one; database errors reach the caller.
void GravarPortaSerialBalanca(const TParametrizacaoPeriferico& parametros, const QString& porta) {
  if (rtl::Trim(porta).isEmpty()) return;
  db::Database* banco = FindDatabase(QStringLiteral("data_base"));
  // Falls back to the library's database when none is found under that name.
  db::Query q(banco ? *banco : BancoDaBiblioteca());
  q.setSQL(
      QStringLiteral("CALL pkg_parametro_balanca_item.setar_porta_serial_balanca("
                     "CAST(:p_id_parametro_balanca_item AS numeric), CAST(:p_porta AS text))"));
  q.ParamByName(QStringLiteral("p_id_parametro_balanca_item"))
      .setAsFloat(parametros.id_parametro_balanca_item.toDouble());
  q.ParamByName(QStringLiteral("p_porta")).setAsString(porta);
  q.ExecSQL();
}

QString SubstituirCaractere(const QString& texto, QChar de, QChar para) {
  return SubstituiTexto(texto, QString(de), QString(para));
}
