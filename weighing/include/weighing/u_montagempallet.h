#pragma once
// The pallet assembly's readings, without screen or database: the pallet
// label ("P" or "E" and the pallet id) and the box number cut out of a hook
// label by its barcode layout.
#include <QString>

namespace weighing {

struct LeituraPallet {
  bool aceita = false;
  double id = 0;       // the pallet id, when accepted
  QString numero;      // the id as read (digits)
  QString mensagem;    // the refusal's text, when refused
};

// dadosEntrada: the label trimmed and upper-cased, not empty.
LeituraPallet LePalletMontagem(const QString& dadosEntrada);

QString TextoPalletNaoEncontrado(const QString& numero);
QString TextoPalletMontado(const QString& numero);

struct CorteCaixa {
  enum Resultado { Invalido, Curto, Cortado };
  Resultado resultado = Invalido;
  QString numero;
};

// Characters posicao (from 1) to posicao + digitos - 1 of the code: Curto
// when the code ends before them, Invalido when the layout's place is before
// the code; no digits (no layout) cut an empty number.
CorteCaixa NumeroCaixaGarrao(const QString& codigo, int posicao, int digitos);

}  // namespace weighing
