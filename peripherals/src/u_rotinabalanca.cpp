#include "peripherals/u_rotinabalanca.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdint>
#include <optional>
#include <string>

namespace peripherals {

namespace {

// The stream buffer never holds less than this, so a partial frame survives.
constexpr qsizetype kMaxBufferStream = 200;
// Frame length of the stream when the station gives none.
constexpr int kTamanhoFrameSemBuffer = 25;

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Reads the weight field of a frame whose CR and LF are skipped: `count`
// characters from the 1-based `start` (a start below 1 counts as 1), with the
// first "," and the first "." dropped. The rest must be blanks and digits with
// at most one more "." as the decimal point, blanks only around the number.
// Digits are scaled by 10^-decimals. No locale is involved.
std::optional<double> lerPeso(QStringView frame, int start, int count, int decimals) {
  if (count <= 0) return std::nullopt;
  const qsizetype first = start < 1 ? 0 : static_cast<qsizetype>(start) - 1;
  const qsizetype last = first + count;  // exclusive, in the CR/LF-free text

  std::string digits;  // significant digits, then the exponent
  bool virgulaRemovida = false;
  bool pontoRemovido = false;
  bool temPonto = false;
  bool temDigito = false;
  bool fimNumero = false;  // a blank after the number started
  std::int64_t casasFracao = 0;

  qsizetype index = 0;  // position in the CR/LF-free text
  for (const QChar qc : frame) {
    const char16_t c = qc.unicode();
    if (c == u'\r' || c == u'\n') continue;
    if (index++ < first) continue;
    if (index > last) break;
    if (c == u',' && !virgulaRemovida) {
      virgulaRemovida = true;
      continue;
    }
    if (c == u'.' && !pontoRemovido) {
      pontoRemovido = true;
      continue;
    }
    if (c == u' ') {
      if (temDigito || temPonto) fimNumero = true;
      continue;
    }
    if (c == u'.') {
      if (temPonto || fimNumero) return std::nullopt;
      temPonto = true;
      continue;
    }
    if (!isDigit(c) || fimNumero) return std::nullopt;
    temDigito = true;
    if (temPonto) ++casasFracao;
    if (c != u'0' || !digits.empty()) digits.push_back(static_cast<char>(c));
  }
  if (!temDigito) return std::nullopt;
  if (digits.empty()) return 0.0;

  const std::int64_t expoente = -(casasFracao + static_cast<std::int64_t>(decimals));
  char exp[24];
  exp[0] = 'e';
  const auto [end, ec] = std::to_chars(exp + 1, exp + sizeof exp, expoente);
  if (ec != std::errc()) return std::nullopt;
  digits.append(exp, end);

  double value = 0.0;
  const auto res = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (res.ec != std::errc() || res.ptr != digits.data() + digits.size()) return std::nullopt;
  return value;
}

}  // namespace

void TBalanca::rejeitar() {
  FPeso = FPesoAnterior;
  FPesoEstavel = FPesoEstavelAnterior;
}

void TBalanca::processarString(const rtl::Variant& stringBalanca) {
  FStringProcessada = false;
  try {
    processarTexto(stringBalanca.toString());
  } catch (...) {
    FStringProcessada = false;
    rejeitar();
  }
}

void TBalanca::processarTexto(const QString& texto) {
  QStringView frame(texto);
  if (FTamanhoBuffer >= 1) {
    if (frame.size() < FTamanhoBuffer) {
      rejeitar();
      return;
    }
    frame = frame.left(FTamanhoBuffer);
  }

  const std::optional<double> peso =
      lerPeso(frame, FPosicaoInicioPeso, FTamanhoPeso, FCasasDecimaisPeso);
  if (!peso) {
    // An unreadable weight keeps the last value on display but is never a
    // reading of its own: neither stable nor a repetition.
    FPeso = FPesoAnterior;
    FPesoEstavel = false;
    QuantidadeVezesPesoVerificado = 0;
    FPesoEstavelAnterior = false;
    FStringProcessada = true;
    return;
  }

  FPeso = *peso;
  if (FPeso == FPesoAnterior) {
    if (QuantidadeVezesPesoVerificado < INT_MAX) ++QuantidadeVezesPesoVerificado;
  } else {
    QuantidadeVezesPesoVerificado = 0;
  }

  bool estavel = false;
  if (FUtilizaEstabilizacaoBalanca == 1) {
    const int pos = FPosicaoCaracterEstabilizacao;
    estavel = pos >= 1 && pos <= frame.size() && FCaracterPesoEstavel.size() == 1 &&
              frame[pos - 1] == FCaracterPesoEstavel[0];
  } else if (FUtilizaEstabilizacaoBalanca == 0) {
    // No verification count (or a nonsense negative one) never makes a
    // weight stable.
    estavel = FQuantidadeVerificacoesPeso > 0 &&
              QuantidadeVezesPesoVerificado >= FQuantidadeVerificacoesPeso;
  }
  if (FUtilizaProtocoloPrt1) estavel = true;
  FPesoEstavel = estavel;

  FPesoAnterior = FPeso;
  FPesoEstavelAnterior = FPesoEstavel;
  FStringProcessada = true;
}

QString TBalanca::geraStringLeitura(const QString& str) {
  try {
    FStringSerial += str;
    const qsizetype tamanho = FTamanhoBuffer >= 1 ? FTamanhoBuffer : kTamanhoFrameSemBuffer;
    QString frame;
    if (FStringSerial.size() >= tamanho && FCaracterInicioString >= 0 &&
        FCaracterInicioString <= 0xFFFF) {
      const QChar inicio(static_cast<char16_t>(FCaracterInicioString));
      const qsizetype posInicio = FStringSerial.indexOf(inicio);
      if (posInicio >= 0) {
        if (FStringSerial.size() - (posInicio + 1) < tamanho) {
          FStringSerial.remove(0, posInicio);
        } else {
          frame = FStringSerial.mid(posInicio + 1, tamanho);
          FStringSerial.remove(0, posInicio + 1 + tamanho);
        }
      }
    }
    // Bounded, but always room for a start character and a whole frame.
    const qsizetype limite = std::max(kMaxBufferStream, tamanho + 1);
    if (FStringSerial.size() > limite) FStringSerial.remove(0, FStringSerial.size() - limite);
    return frame;
  } catch (...) {
    FStringSerial.clear();
    return QString();
  }
}

}  // namespace peripherals
