// The pallet assembly's readings: the pallet label and the box number cut
// out of a hook label.
#include <gtest/gtest.h>

#include "weighing/u_montagempallet.h"

namespace {

using weighing::CorteCaixa;

struct CasoPallet {
  const char* lido;
  bool aceita;
  double id;
  const char* mensagem;
};

TEST(MontagemPallet, PalletLabels) {
  // The first letter is checked before the rest, so each refusal names one problem. E is accepted
  // like P, a space after the letter is ignored, and "P-5" is refused although -5 would convert to
  // a number: only digits count.
  const CasoPallet casos[] = {
      {"P123", true, 123, ""},
      {"E123", true, 123, ""},
      {"P 0042", true, 42, ""},
      {"X12", false, 0, "Etiqueta fora do Padrão de Pallet!\rA 1° posição deve ser \"P\" e foi lido \"X\""},
      {"12", false, 0, "Etiqueta fora do Padrão de Pallet!\rA 1° posição deve ser \"P\" e foi lido \"1\""},
      {"P12A", false, 0, "Etiqueta fora do Padrão de Pallet!\rO N° do Pallet lido \"12A\" deve ser numérico!"},
      {"P", false, 0, "Etiqueta fora do Padrão de Pallet!\rO N° do Pallet lido \"\" deve ser numérico!"},
      {"P-5", false, 0, "Etiqueta fora do Padrão de Pallet!\rO N° do Pallet lido \"-5\" deve ser numérico!"},
  };
  for (const CasoPallet& c : casos) {
    SCOPED_TRACE(c.lido);
    const auto r = weighing::LePalletMontagem(QString::fromUtf8(c.lido));
    EXPECT_EQ(r.aceita, c.aceita);
    // A refused label leaves the id at 0.
    EXPECT_EQ(r.id, c.id);
    EXPECT_EQ(r.mensagem.toStdString(), std::string(c.mensagem));
  }
  // The text keeps its leading zeros, while the id of such a label is 42.
  EXPECT_EQ(weighing::LePalletMontagem(QStringLiteral("P0042")).numero, QStringLiteral("0042"));
  EXPECT_EQ(weighing::TextoPalletNaoEncontrado(QStringLiteral("9")), QStringLiteral("Pallet \"9\" não encontrado!"));
  EXPECT_EQ(weighing::TextoPalletMontado(QStringLiteral("7")),
            QStringLiteral("Operação não permitida! Etiqueta 7 já está montada!"));
}

struct CasoCorte {
  const char* codigo;
  int posicao, digitos;
  CorteCaixa::Resultado resultado;
  const char* numero;
};

TEST(MontagemPallet, BoxNumberOfAHookLabel) {
  // Positions count from 1: 7 digits from position 2 of "R000010101" are "0000101". Nine digits
  // from position 5 would need 13 characters and the code has 10, so it is Curto. Position 0 is
  // invalid when digits are asked for, but with 0 digits too it means no layout and counts as cut,
  // with an empty number.
  const CasoCorte casos[] = {
      {"R000010101", 2, 7, CorteCaixa::Cortado, "0000101"},
      {"R000010101", 2, 9, CorteCaixa::Cortado, "000010101"},  // with the factory code
      {"R000010101", 5, 9, CorteCaixa::Curto, ""},             // the code ends before
      {"R000010101", 0, 7, CorteCaixa::Invalido, ""},
      {"E700", 0, 0, CorteCaixa::Cortado, ""},  // no layout: nothing cut
  };
  for (const CasoCorte& c : casos) {
    SCOPED_TRACE(c.codigo);
    const auto r = weighing::NumeroCaixaGarrao(QString::fromLatin1(c.codigo), c.posicao, c.digitos);
    EXPECT_EQ(r.resultado, c.resultado);
    // For the other results the table's "" is only a filler, so the number is not compared.
    if (r.resultado == CorteCaixa::Cortado) {
      EXPECT_EQ(r.numero, QString::fromLatin1(c.numero));
    }
  }
}

}  // namespace
