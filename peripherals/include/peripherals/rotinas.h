#pragma once
// Rotinas: how the weighing and label screens open, check and close their
// peripherals. The screens own the components (serial ports with their
// packet readers, client sockets); these routines hold no state.
//
// Every wait here is bounded by the time the routine is allowed (250 ms
// before a socket reopens, 600 ms for a TCP scale to connect, 31 x 4 ms per
// port sampled), so the screen never hangs on a silent or missing device.
#include <QChar>
#include <QObject>
#include <QString>

#include "peripherals/u_parametrizacaoperiferico.h"

namespace devices {
class ClientSocket;
class DataPacket;
class SerialPort;
}  // namespace devices

// Title of every warning of these routines.
inline const QString kTituloAdvertencia = QStringLiteral(".:: Advertência ::.");

// componente: a devices::SerialPort or a devices::ClientSocket. True only
// when a serial port was opened (a socket connects later: BalancaIPConectada).
bool AbrirPortaBalanca(QObject* componente, const TParametrizacaoPeriferico& parametros);
// porta: the reader's devices::SerialPort; pacote: its packet reader.
bool AbrirPortaLeitor(QObject* porta, devices::DataPacket* pacote,
                      const TParametrizacaoPeriferico& parametros);
// A connected serial port stores its settings in "PORT.INI" first.
void FecharPorta(QObject* componente);
// Around the handling of a reader packet, serial readers only (TipoLeitor
// "S"), errors ignored: null characters discarded while it is handled;
// afterwards both buffers cleared and discarding off.
void AtivaDescarteNulos(devices::SerialPort* porta, const TParametrizacaoPeriferico& parametros) noexcept;
void LimpaBufferPortaLeitor(devices::SerialPort* porta, const TParametrizacaoPeriferico& parametros) noexcept;
// Stores a serial port's settings into pasta + arquivo (pasta blank: the
// temporary folder), in the section named after the port object. Errors are ignored.
void SalvarConfiguracaoPorta(QObject* porta, const QString& pasta, const QString& arquivo);
// The "Configurar" of the reader screens: closes the serial port (FecharPorta),
// shows its set-up dialog and stores the settings into "PORT.INI" of the
// temporary folder, the ones chosen or, after Cancel, the ones it had. The
// caller opens it again. True when the operator chose OK.
bool ConfigurarPorta(devices::SerialPort* porta);
// The name maps to a device that is there and free (not held by any port).
bool PortaComunicacaoExiste(const QString& porta);
// Waits up to 600 ms for the connection; warns when there is none.
bool BalancaIPConectada(devices::ClientSocket* socket);
// With detectar_porta_serial 1: samples the port's name, then COM1 ... COM20,
// and records the name that answered when it is a new one.
void DetectarPortaBalanca(const TParametrizacaoPeriferico& parametros, devices::SerialPort* porta);
// Reopens the port on nome and returns the first data that arrives within
// 31 x 4 ms; empty when none or when the port cannot be opened.
QString LerAmostraPorta(devices::SerialPort* porta, const QString& nome);
// Records the scale item's serial port in the ERP; no commit of its own.
void GravarPortaSerialBalanca(const TParametrizacaoPeriferico& parametros, const QString& porta);
// The station's folder for the serial settings: "MARVOLT/" under the user's
// temporary folder, created when missing; ends with "/".
QString PastaTemporaria();
QString SubstituirCaractere(const QString& texto, QChar de, QChar para);
