// libFuzzer target for the scale frame parser and the stream assembly.
// Input: 9 bytes of layout, then the received text (Latin-1); each 0xFF byte
// ends a chunk of the stream. Checks the parser against a plain reference and
// the stream against the same text delivered in one piece.
#include <QString>
#include <QStringList>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "peripherals/u_rotinabalanca.h"

using peripherals::TBalanca;

namespace {

void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "balanca_fuzz: %s\n", what);
    std::abort();
  }
}

int decimais(std::uint8_t b) {
  switch (b) {
    case 250: return INT_MAX;
    case 251: return INT_MIN;
    case 252: return 400;
    case 253: return -400;
    default: return b % 12 - 2;
  }
}

void configura(TBalanca& t, const std::uint8_t* c) {
  t.FPosicaoInicioPeso = c[0] % 40 - 2;
  t.FTamanhoPeso = c[1] % 40 - 2;
  t.FCasasDecimaisPeso = decimais(c[2]);
  t.FPosicaoCaracterEstabilizacao = c[3] % 40 - 2;
  t.FCaracterPesoEstavel = c[4] == 0 ? QString() : QString(QChar(c[4] % 96 + 32));
  t.FUtilizaEstabilizacaoBalanca = c[5] % 3;
  t.FUtilizaProtocoloPrt1 = (c[5] & 0x80) != 0;
  t.FQuantidadeVerificacoesPeso = c[6] % 6 - 1;
  t.FTamanhoBuffer = c[7] < 32 ? 0 : c[7] % 48 - 2;
  switch (c[8] % 4) {
    case 0: t.FCaracterInicioString = 2; break;
    case 1: t.FCaracterInicioString = 'S'; break;
    case 2: t.FCaracterInicioString = 0; break;
    default: t.FCaracterInicioString = c[8]; break;
  }
}

// The weight field read the plain way: string operations and Qt's
// locale-free number conversion. nullopt when the weight cannot be read.
std::optional<double> pesoReferencia(const TBalanca& t, QString frame) {
  frame.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
  if (t.FTamanhoPeso <= 0) return std::nullopt;
  const qsizetype inicio = t.FPosicaoInicioPeso < 1 ? 0 : t.FPosicaoInicioPeso - 1;
  QString texto = frame.mid(inicio, t.FTamanhoPeso);
  if (const qsizetype i = texto.indexOf(QLatin1Char(',')); i >= 0) texto.remove(i, 1);
  if (const qsizetype i = texto.indexOf(QLatin1Char('.')); i >= 0) texto.remove(i, 1);
  QString teste = texto;
  if (const qsizetype i = teste.indexOf(QLatin1Char('.')); i >= 0) teste.remove(i, 1);
  teste.remove(QLatin1Char(' '));
  for (const QChar c : teste)
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
  while (texto.startsWith(QLatin1Char(' '))) texto.remove(0, 1);
  while (texto.endsWith(QLatin1Char(' '))) texto.chop(1);
  if (texto.contains(QLatin1Char(' '))) return std::nullopt;
  bool ok = false;
  const double v = texto.toDouble(&ok);
  if (!ok) return std::nullopt;
  return v / std::pow(10.0, t.FCasasDecimaisPeso);
}

void processa(TBalanca& t, const QString& frame) {
  const TBalanca antes = t;
  t.processarString(frame);
  check(std::isfinite(t.FPeso), "weight not finite");
  if (!t.FStringProcessada) {
    check(t.FTamanhoBuffer >= 1 && frame.size() < t.FTamanhoBuffer, "rejected a frame of full length");
    check(t.FPeso == antes.FPesoAnterior && t.FPesoEstavel == antes.FPesoEstavelAnterior,
          "rejected frame changed the reading");
    check(t.QuantidadeVezesPesoVerificado == antes.QuantidadeVezesPesoVerificado,
          "rejected frame changed the counter");
    return;
  }
  check(t.FPesoAnterior == t.FPeso && t.FPesoEstavelAnterior == t.FPesoEstavel, "previous not kept");
  const QString cortado = t.FTamanhoBuffer >= 1 ? frame.left(t.FTamanhoBuffer) : frame;
  const std::optional<double> ref = pesoReferencia(t, cortado);
  if (!ref) {
    check(t.FPeso == antes.FPesoAnterior, "unreadable weight changed the weight");
    check(!t.FPesoEstavel && t.QuantidadeVezesPesoVerificado == 0, "unreadable weight counted");
    return;
  }
  // Extreme scales may over- or underflow one way and not the other.
  if (t.FCasasDecimaisPeso < -12 || t.FCasasDecimaisPeso > 12) return;
  if (std::isfinite(*ref) && *ref < 1e300) {
    check(std::fabs(t.FPeso - *ref) <= 1e-12 * std::fabs(*ref), "weight differs from the reference");
  }
  if (t.FUtilizaProtocoloPrt1) check(t.FPesoEstavel, "command protocol weight not stable");
  if (t.FUtilizaEstabilizacaoBalanca == 0 && t.FQuantidadeVerificacoesPeso <= 0)
    check(t.FPesoEstavel == t.FUtilizaProtocoloPrt1, "stable without verifications");
}

// Every frame the stream buffer holds after this chunk.
QStringList alimenta(TBalanca& t, const QString& chunk) {
  QStringList frames;
  const qsizetype tamanho = t.FTamanhoBuffer >= 1 ? t.FTamanhoBuffer : 25;
  for (QString f = t.geraStringLeitura(chunk); !f.isEmpty(); f = t.geraStringLeitura(QString())) {
    check(f.size() == tamanho, "frame of the wrong length");
    frames << f;
    if (frames.size() > 100000) break;
  }
  check(t.FStringSerial.size() <= std::max<qsizetype>(200, tamanho + 1), "stream buffer over its cap");
  return frames;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 9) return 0;
  TBalanca t;
  configura(t, data);
  TBalanca inteiro = t;
  QString todo;
  QStringList frames;
  std::size_t i = 9;
  while (i <= size) {
    std::size_t fim = i;
    while (fim < size && data[fim] != 0xFF) ++fim;
    const QString chunk = QString::fromLatin1(reinterpret_cast<const char*>(data + i),
                                              static_cast<qsizetype>(fim - i));
    todo += chunk;
    processa(t, chunk);  // a socket read parsed as one packet
    for (const QString& f : alimenta(t, chunk)) {
      frames << f;
      processa(t, f);
    }
    i = fim + 1;
  }
  // Below the cap the frames do not depend on where the chunks were cut.
  if (todo.size() < 200) check(alimenta(inteiro, todo) == frames, "frames depend on the chunks");
  return 0;
}
