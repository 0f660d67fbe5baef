/*
 * Checks and cuts pallet and box codes read at assembly, returning the result or a message to
 * show.
 */
#include "weighing/u_montagempallet.h"

namespace weighing {

namespace {

const QString kForaPadrao = QStringLiteral("Etiqueta fora do Padrão de Pallet!");

bool SoDigitos(const QString& t) {
  // Fifteen digits is the longest number a double holds exactly in every case, and the id becomes
  // a double.
  if (t.isEmpty() || t.size() > 15) return false;
  for (const QChar c : t)
    if (c < u'0' || c > u'9') return false;
  return true;
}

}  // namespace

LeituraPallet LePalletMontagem(const QString& dadosEntrada) {
  LeituraPallet r;
  // Empty input gives a null character, which fails the prefix test below instead of reading past
  // the end.
  const QChar primeiro = dadosEntrada.isEmpty() ? QChar() : dadosEntrada.at(0);
  if (primeiro != u'P' && primeiro != u'E') {
    r.mensagem = kForaPadrao + QLatin1Char('\r') + QStringLiteral("A 1° posição deve ser \"P\" e foi lido \"") +
                 QString(primeiro) + QLatin1Char('"');
    return r;
  }
  const QString resto = dadosEntrada.mid(1).trimmed();
  if (!SoDigitos(resto)) {
    r.mensagem = kForaPadrao + QLatin1Char('\r') + QStringLiteral("O N° do Pallet lido \"") + resto +
                 QStringLiteral("\" deve ser numérico!");
    return r;
  }
  r.aceita = true;
  // "P000123" keeps 000123 as text and 123 as id.
  r.numero = resto;
  r.id = resto.toDouble();
  return r;
}

QString TextoPalletNaoEncontrado(const QString& numero) {
  return QStringLiteral("Pallet \"") + numero + QStringLiteral("\" não encontrado!");
}

QString TextoPalletMontado(const QString& numero) {
  return QStringLiteral("Operação não permitida! Etiqueta ") + numero + QStringLiteral(" já está montada!");
}

CorteCaixa NumeroCaixaGarrao(const QString& codigo, int posicao, int digitos) {
  CorteCaixa r;
  // No layout for the code's length cuts nothing: an empty number.
  if (digitos <= 0) {
    r.resultado = CorteCaixa::Cortado;
    return r;
  }
  if (posicao < 1) return r;
  // posicao counts from 1: "ABC12345" at 4 for 3 gives 123, and for 10 gives 12345, marked Curto.
  r.numero = codigo.mid(posicao - 1, digitos);
  r.resultado = r.numero.size() == digitos ? CorteCaixa::Cortado : CorteCaixa::Curto;
  return r;
}

}  // namespace weighing
