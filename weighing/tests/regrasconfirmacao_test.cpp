// The confirmation's rule decisions over what their look-ups return: planned
// quantity, product permission, family and sex, storage address capacity and
// mixing, weight range and the P.A. piece against the hindquarter.
#include <gtest/gtest.h>

#include "weighing/u_regrasconfirmacao.h"

using namespace weighing;

namespace {

// The messages break lines with a carriage return alone, so the expected texts must not use a line
// feed.
const QChar CR(13);
constexpr auto Q = TelaPesagem::Quarteio;
constexpr auto G = TelaPesagem::Gancheira;
constexpr auto C = TelaPesagem::CorteMenor;

// The separators the weighing screens set for the process.
rtl::FormatSettings Separadores() {
  // Handed to the formatting call explicitly, so the expected texts don't depend on the process
  // settings: 1250.5 must read 1,250.500.
  rtl::FormatSettings fs;
  fs.decimalSeparator = u'.';
  fs.thousandSeparator = u',';
  return fs;
}

// The order is used up once the produced quantity reaches the planned one, so equality already
// refuses: 250.499 of 250.5 still passes, 10 of 10 does not. The same comparison makes a planned 0
// or -1 refuse with nothing produced.
TEST(RegrasConfirmacao, QuantidadeDaOrdem) {
  struct Caso {
    std::optional<QuantidadeItemOrdem> item;
    bool esgotada;
  } casos[] = {
      {std::nullopt, false},  // not an item of the order
      {QuantidadeItemOrdem{10, 10}, true},
      {QuantidadeItemOrdem{10, 9}, false},
      {QuantidadeItemOrdem{10, 10.5}, true},
      {QuantidadeItemOrdem{250.5, 250.499}, false},
      {QuantidadeItemOrdem{0, 0}, true},  // no planned quantity refuses everything
      {QuantidadeItemOrdem{-1, 0}, true},
  };
  // The -99 appears just in the failure output, marking a row without an item.
  for (const Caso& c : casos)
    EXPECT_EQ(QuantidadeOrdemEsgotada(c.item), c.esgotada)
        << (c.item ? c.item->QUANTIDADE_PRODUZIR : -99) << " / "
        << (c.item ? c.item->QUANTIDADE_PRODUZIDA : -99);
  EXPECT_EQ(TextoQuantidadeOrdemEsgotada(QStringLiteral("301"), QStringLiteral("50")),
            CR + QStringLiteral("Operação não permitida! A quantidade a produzir do produto \"301\"") + CR +
                QStringLiteral(" na OP 50 foi esgotada!"));
}

TEST(RegrasConfirmacao, PermissaoEFamiliaDoProduto) {
  EXPECT_EQ(RecusaProdutoSemPermissao(true),
            (RecusaRegra{
                QStringLiteral("Produto sem permissão nos Parâmetros de Quarteio para produzir na operação!"),
                24}));
  EXPECT_EQ(RecusaProdutoSemPermissao(false), (RecusaRegra{QStringLiteral("Produto não Encontrado!!"), 26}));
  struct Caso {
    // Types 2 and 9 share the P.A. wording. Types 0 and 4 have no wording but still return a
    // refusal, so a caller can't take an empty text to mean that the product was accepted.
    int tipo;
    const char* texto;
  } casos[] = {
      {1, "Produto não pertence a família do Traseiro!. Verifique no Parâmetros de Rendimento!!"},
      {2, "Produto não pertence a família do PA!. Verifique no Parâmetros de Rendimento!!"},
      {9, "Produto não pertence a família do PA!. Verifique no Parâmetros de Rendimento!!"},
      {3, "Produto não pertence a família do Dianteiro!. Verifique no Parâmetros de Rendimento!!"},
      {0, ""},  // refused with no text of its own
      {4, ""},
  };
  for (const Caso& c : casos)
    EXPECT_EQ(RecusaFamiliaProduto(c.tipo), (RecusaRegra{QString::fromUtf8(c.texto), 13})) << c.tipo;
}

TEST(RegrasConfirmacao, SexoDaCarcaca) {
  // The check is off only when a destination exists and its setting is something other than 1. A
  // missing destination leaves it on, while a missing setting on a found destination turns it off.
  struct Caso {
    bool encontrado;
    std::optional<double> validar;
    bool liga;
  } destinos[] = {
      {false, std::nullopt, true},  // no destination: checked
      {true, 1.0, true},           {true, 0.0, false}, {true, 2.0, false},
      {true, std::nullopt, false},  // a destination without the setting: not checked
  };
  for (const Caso& c : destinos)
    EXPECT_EQ(ValidaSexoDestino(c.encontrado, c.validar), c.liga)
        << c.encontrado << " " << c.validar.value_or(-1);

  // A blank sex is not treated alike on both sides: blank on the carcass matches any product, but
  // blank on the product differs from a carcass marked F.
  struct Sexo {
    bool valida;
    const char* carcaca;
    const char* produto;
    bool diverge;
  } sexos[] = {
      {true, "M", "F", true},   {true, "M", "M", false}, {true, "", "F", false},  // sex unknown: any product
      {true, "F", "", true},  // a product without sex differs
      {false, "M", "F", false},
  };
  for (const Sexo& s : sexos)
    EXPECT_EQ(SexoDivergente(s.valida, QString::fromUtf8(s.carcaca), QString::fromUtf8(s.produto)), s.diverge)
        << s.carcaca << "/" << s.produto;
  EXPECT_EQ(kSexoDivergente.tamanho, 15);
  EXPECT_EQ(kSexoDivergente.texto,
            QStringLiteral("O Sexo do produto informado não confere com o sexo da carcaça!"));
}

// Builds an address with a fixed name, which the expected messages quote. It leaves
// PERMITE_MISTURAR_PRODUTOS as the type sets it, and the mixing test relies on that starting
// state. The default mode "C" keeps the storage mode refusal out of the other cases.
EnderecoArmazenagem Endereco(const char* tipo, double posicoes, double ocupadas, double alocado = 0,
                             const char* modo = "C") {
  EnderecoArmazenagem e;
  e.ENDERECO = QStringLiteral("C1-01 - CAMARA 1 POSICAO 1");
  e.TIPO_ENDERECO = QString::fromUtf8(tipo);
  e.NUMERO_POSICOES = posicoes;
  e.QUANTIDADE_ENDERECADA = ocupadas;
  e.ALOCADO = alocado;
  e.MODO_ARMAZENAGEM = QString::fromUtf8(modo);
  return e;
}

// The refusals depend on the address type. Type U is refused when something is already there, then
// when it is allocated; type C is refused when the occupied count reaches the number of positions,
// so 3 of 3 refuses and 2 of 3 passes. A blank type skips both tests, even with 5 pieces stored
// and the address allocated.
TEST(RegrasConfirmacao, CapacidadeDoEndereco) {
  const QString nome = QStringLiteral("Operação não permitida! O Endereço \"C1-01 - CAMARA 1 POSICAO 1\"");
  // The noun follows the screen: Quarteio speaks of Peças, while Gancheira and CorteMenor both
  // speak of Pallet.
  const QString unicoQ = nome + QStringLiteral(" é do tipo Único e já existe um Peças endereçado!");
  const QString unicoG = nome + QStringLiteral(" é do tipo Único e já existe um Pallet endereçado!");
  const QString alocado = QStringLiteral("Operação não permitida! Endereço já alocado!");
  const QString coletivoQ =
      nome +
      QStringLiteral(" é do tipo Coletivo com Capacidade para 3 Peças, e já existem 3 Peças endereçadas!");
  const QString coletivoG =
      nome + QStringLiteral(
                 " é do tipo Coletivo com Capacidade para 3 Pallets, e já existem 3 Pallets endereçadas!");
  const QString pallets = QStringLiteral(
      "Não é permitido endereçar Caixas/Peças em Endereços configurados para Armazenar Pallets! Por favor, "
      "verifique!");
  EnderecoArmazenagem semPosicoes = Endereco("C", 0, 0);
  // The helper takes a plain double, so the missing count has to be set afterwards. It acts as
  // zero capacity, refusing at 0 occupied, but prints as nothing, which is why the expected text
  // has two spaces after "para".
  semPosicoes.NUMERO_POSICOES.reset();

  struct Caso {
    TelaPesagem tela;
    std::optional<EnderecoArmazenagem> endereco;
    QString recusa;  // empty: accepted
  } casos[] = {
      {Q, std::nullopt, QStringLiteral("Operação não permitida! Endereço não localizado ou não disponível!")},
      {G, std::nullopt, QStringLiteral("Operação não permitida! Endereço não localizado ou não disponível!")},
      {Q, Endereco("C", 10, 0, 0, "P"), pallets},
      {G, Endereco("C", 10, 0, 0, "P"), QString()},  // only the quartering screen tests the storage mode
      // A single position already taken: "Único" even when it is also allocated.
      {Q, Endereco("U", 1, 1, 1), unicoQ},
      {G, Endereco("U", 1, 1, 1), unicoG},
      {C, Endereco("U", 1, 2), unicoG},
      {Q, Endereco("U", 1, 0, 1), alocado},
      {C, Endereco("U", 1, 0, 1), alocado},
      {Q, Endereco("U", 1, 0, 0), QString()},
      {Q, Endereco("C", 10, 0, 1), QString()},  // allocated counts only for a single position
      {Q, Endereco("C", 3, 3), coletivoQ},
      {G, Endereco("C", 3, 3), coletivoG},
      {Q, Endereco("C", 3, 2), QString()},
      {Q, semPosicoes,
       nome + QStringLiteral(
                  " é do tipo Coletivo com Capacidade para  Peças, e já existem 0 Peças endereçadas!")},
      {Q, Endereco("", 0, 5, 1), QString()},  // no type: no capacity
  };
  for (const Caso& c : casos) {
    const auto r = RecusaEndereco(c.tela, c.endereco);
    if (c.recusa.isEmpty()) {
      // The streamed text is evaluated only when the assertion fails, which is when r holds a
      // value, so the dereference is valid.
      EXPECT_FALSE(r) << r->texto.toStdString();
    } else {
      // Must be the fatal form, since the next lines dereference r.
      ASSERT_TRUE(r) << c.recusa.toStdString();
      EXPECT_EQ(r->texto, c.recusa);
      EXPECT_EQ(r->tamanho, 15);
    }
  }
}

TEST(RegrasConfirmacao, MisturaDeProdutos) {
  EnderecoArmazenagem e = Endereco("C", 10, 1);
  // With the permission not filled in, mixing is not checked; an explicit 0 is what turns the
  // check on.
  EXPECT_FALSE(VerificaMisturaProdutos(e));
  e.PERMITE_MISTURAR_PRODUTOS = 0;
  EXPECT_TRUE(VerificaMisturaProdutos(e));
  const ProdutoNoEndereco p{QStringLiteral("303"), QStringLiteral("DIANTEIRO BOI"), 4};
  EXPECT_EQ(
      RecusaMisturaProdutos(Q, p),
      (RecusaRegra{QStringLiteral("Já existem 4 Peças do Produto 303 - DIANTEIRO BOI endereçadas neste "
                                  "endereço, e não é permitido misturar Produtos! Por favor, verifique!"),
                   15}));
  // The wording doesn't adapt to the count: a single one is still announced in the plural.
  EXPECT_EQ(
      RecusaMisturaProdutos(C, {p.CODIGO_PRODUTO, p.DESCRICAO, 1}).texto,
      QStringLiteral("Já existem 1 Pallets do Produto 303 - DIANTEIRO BOI endereçadas neste endereço, e não "
                     "é permitido misturar Produtos! Por favor, verifique!"));
}

// Two stages are checked: which range applies, then whether the weight lies in it. No range and a
// range of zeros are different results: the first accepts any weight, the second refuses a weight
// of 15.2.
TEST(RegrasConfirmacao, FaixaDePeso) {
  // The first pair holds the item's limits and the second the fallback ones. The defaults of 1 and
  // 2 for the last two arguments switch the check on; the rows with valida 0 or versao 1 show that
  // changing either one yields no range.
  auto dados = [](double pmin, double pmax, double rmin, double rmax, double valida = 1, double versao = 2) {
    return std::optional(DadosFaixaPeso{pmin, pmax, rmin, rmax, valida, versao});
  };
  struct Faixa {
    std::optional<DadosFaixaPeso> dados;
    // Each limit falls back by itself when it is not above zero: 0 and 20 over 5 and 30 give 5 to
    // 20. A negative fallback ends as 0.
    std::optional<FaixaPeso> faixa;
  } faixas[] = {
      {std::nullopt, std::nullopt},  // the order has no item for the product
      {dados(10, 20, 5, 30, 0), std::nullopt},
      {dados(10, 20, 5, 30, 1, 1), std::nullopt},
      {dados(10, 20, 5, 30), FaixaPeso{10, 20}},  // the item's limits win
      {dados(0, 20, 5, 30), FaixaPeso{5, 20}},
      {dados(-1, 0, 5, 30), FaixaPeso{5, 30}},
      {dados(0, 0, 0, 0), FaixaPeso{0, 0}},
      {dados(0, 0, -2, 0), FaixaPeso{0, 0}},
  };
  for (const Faixa& f : faixas) {
    const auto r = FaixaPesoAplicavel(f.dados);
    // Comparing presence first, fatally, is what allows both optionals to be dereferenced below.
    ASSERT_EQ(r.has_value(), f.faixa.has_value());
    if (r) {
      EXPECT_DOUBLE_EQ(r->minimo, f.faixa->minimo);
      EXPECT_DOUBLE_EQ(r->maximo, f.faixa->maximo);
    }
  }

  const rtl::FormatSettings fs = Separadores();
  const QString faixa = QStringLiteral("Peso Inválido!!") + CR +
                        QStringLiteral("O peso deve estar entre 1,250.500 Kg e 2,000.000 Kg.");
  // Both limits belong to the range: 1250.5 and 2000 pass, and a thousandth outside either one is
  // refused.
  struct Peso {
    double peso;
    bool recusa;
  } pesos[] = {{1250.5, false}, {2000, false}, {1600, false}, {1250.499, true}, {2000.001, true}, {0, true}};
  for (const Peso& p : pesos) {
    const auto r = RecusaFaixaPeso(FaixaPeso{1250.5, 2000}, p.peso, fs);
    ASSERT_EQ(r.has_value(), p.recusa) << p.peso;
    if (r) {
      EXPECT_EQ(*r, (RecusaRegra{faixa, 24}));
    }
  }
  EXPECT_FALSE(RecusaFaixaPeso(std::nullopt, 99999, fs));
  // No maximum anywhere: every weight is refused, the range shows 0.000.
  const auto zero = RecusaFaixaPeso(FaixaPeso{0, 0}, 15.2, fs);
  ASSERT_TRUE(zero);
  EXPECT_EQ(zero->texto, QStringLiteral("Peso Inválido!!") + CR +
                             QStringLiteral("O peso deve estar entre 0.000 Kg e 0.000 Kg."));
}

// The two constants guard opposite orders of production for one carcass. For types 2 and 9 the
// answer hangs on traseiroProduzido alone. The other types tested are refused only when the
// product is a hindquarter and the P.A. label has already been written off, so both flags must be
// true.
TEST(RegrasConfirmacao, PontaDeAgulhaETraseiro) {
  struct Caso {
    int tipo;
    bool traseiroProduzido, produtoTraseiro, paBaixada;
    std::optional<RecusaRegra> recusa;
  } casos[] = {
      {2, true, false, false, kPAAposTraseiro}, {9, true, false, false, kPAAposTraseiro},
      {2, false, true, true, std::nullopt},  // a P.A. piece asks only for the hindquarter
      {1, false, true, true, kTraseiroAposPA},  {3, false, true, true, kTraseiroAposPA},
      {1, true, false, true, std::nullopt},  // not a hindquarter product
      {1, false, true, false, std::nullopt},    {0, false, true, true, kTraseiroAposPA},
  };
  for (const Caso& c : casos)
    EXPECT_EQ(RecusaBaixaPA(c.tipo, c.traseiroProduzido, c.produtoTraseiro, c.paBaixada), c.recusa) << c.tipo;
  // The texts are pinned literally because the table above compares the constants with themselves
  // and would not notice a changed wording.
  EXPECT_EQ(
      kPAAposTraseiro.texto,
      QStringLiteral("Operação não permitida! Etiqueta de P.A. já baixada, foi produzido o quarto traseiro "
                     "dessa carcaça."));
  EXPECT_EQ(kPAAposTraseiro.tamanho, 15);
  EXPECT_EQ(kTraseiroAposPA.texto,
            QStringLiteral("Operação não permitida! Não é possivel produzir quarto traseiro "
                           "dessa carcaça pois a etiqueta de P.A já foi baixada"));
}

}  // namespace
