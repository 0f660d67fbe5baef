// The box decisions of the label screen: the tare, the standard-weight
// switches, the typed standard weight and the proposed print date.
#include "labelling/u_taracaixa.h"

#include <gtest/gtest.h>

using namespace labelling;

namespace {

// One row of the tare table: the input and the results expected from it. nome becomes the suffix
// of the generated test's name, so it must be unique among the rows and hold only letters, digits
// or underscores.
struct CasoTara {
  const char* nome;
  DadosTaraCaixa d;
  // tara is the final figure and already includes carretilha and gancheira, which are also checked
  // separately. abatimento is the amount taken off for the film, the packaging weight less the
  // film weight.
  double tara, carretilha, gancheira, abatimento;
  bool negativa;
};

// Builds the input of one row. The trailing parameters default to empty or zero, so a row spells
// out only what it varies; the arguments are positional and mostly doubles, so a swapped pair
// still compiles.
DadosTaraCaixa dados(double plastica, double pesoPlastica, double pesoEmbalagem, double prg, double total,
                     const char* classificacao = "", double gancheira = 0, double carretilhaProduto = 0,
                     double gancheiraProduto = 0, double recipiente = 0) {
  DadosTaraCaixa d;
  d.utiliza_embalagem_plastica = plastica;
  d.peso_embalagem_plastica = pesoPlastica;
  d.peso_embalagem = pesoEmbalagem;
  // Expected back unchanged in the result. It takes no part in the expected tares: the row without
  // film gives 0.8, the base alone.
  d.tara_embalagem = 0.2;
  // Zero leaves tara_total as the base; otherwise this value replaces it. With 1.5 here and 0.8 in
  // tara_total, the tare without film is 1.5.
  d.tara_embalagem_prg = prg;
  d.tara_total = total;
  d.tipo_classificacao = QString::fromLatin1(classificacao);
  d.utiliza_gancheira = gancheira;
  // A product tare of zero falls back to the company's. The values are kept apart so that a result
  // shows its source: on a trolley with a rack, 0.8 + 3 + 2 = 5.8 with the product's tares, 0.8 +
  // 2.5 + 1.25 = 4.55 with the company's.
  d.produto_tara_carretilha = carretilhaProduto;
  d.produto_tara_gancheira = gancheiraProduto;
  d.parametro_tara_carretilha = 2.5;
  d.parametro_tara_gancheira = 1.25;
  d.taraRecipiente = recipiente;
  return d;
}

class TaraCaixaTabela : public ::testing::TestWithParam<CasoTara> {};

TEST_P(TaraCaixaTabela, Calcula) {
  const CasoTara& c = GetParam();
  const TaraCaixa t = CalculaTaraCaixa(c.d);
  // Sums such as 0.8 - 0.45 are not exact in binary, hence the tolerance. A negative tare is
  // expected as computed, -0.65, and not clamped to zero.
  EXPECT_NEAR(t.p_tara, c.tara, 1e-9);
  EXPECT_DOUBLE_EQ(t.p_pesoCarretilha, c.carretilha);
  EXPECT_DOUBLE_EQ(t.p_pesoGancheira, c.gancheira);
  EXPECT_NEAR(t.abatimentoFilme, c.abatimento, 1e-9);
  // The sign is judged after the container is added: 0.8 - 1.45 = -0.65 is negative, while 0.8 -
  // 1.45 + 1 = 0.35 is not.
  EXPECT_EQ(t.negativa, c.negativa);
  EXPECT_DOUBLE_EQ(t.peso_embalagem_externa, c.d.peso_embalagem);
  EXPECT_DOUBLE_EQ(t.tara_embalagem, 0.2);
  // With film in use, the film weight and the whole packaging weight are handed back separately.
  // Without it both must be zero, even where the row carries a film weight, as SemFilme does with
  // 0.05.
  if (c.d.utiliza_embalagem_plastica == 1) {
    EXPECT_DOUBLE_EQ(t.peso_embalagem_agregado, c.d.peso_embalagem_plastica);
    EXPECT_DOUBLE_EQ(t.taraAgregada, c.d.peso_embalagem);
  } else {
    EXPECT_DOUBLE_EQ(t.peso_embalagem_agregado, 0);
    EXPECT_DOUBLE_EQ(t.taraAgregada, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Casos, TaraCaixaTabela,
    ::testing::Values(
        // Packaging 0.5, film 0.05 in use, base 0.8: 0.8 - 0.45.
        CasoTara{"Filme", dados(1, 0.05, 0.5, 0, 0.8), 0.35, 0, 0, 0.45, false},
        // The same without film: the whole base.
        CasoTara{"SemFilme", dados(0, 0.05, 0.5, 0, 0.8), 0.8, 0, 0, 0, false},
        // Item tares 1.2 + 0.3 win over the packaging's gross weight.
        CasoTara{"TarasDoItem", dados(0, 0, 0.3, 1.5, 0.8), 1.5, 0, 0, 0, false},
        CasoTara{"TarasDoItemComFilme", dados(1, 0.05, 0.3, 1.5, 0.8), 1.25, 0, 0, 0.25, false},
        // On a trolley: the company's trolley tare, no hook without a rack.
        CasoTara{"Carretilha", dados(0, 0, 0.5, 0, 0.8, "CCO"), 3.3, 2.5, 0, 0, false},
        // The product's own trolley and hook tares replace the company's.
        CasoTara{"CarretilhaEGancheiraDoProduto", dados(0, 0, 0.5, 0, 0.8, "CCO", 1, 3, 2), 5.8, 3, 2, 0, false},
        CasoTara{"GancheiraDaEmpresa", dados(0, 0, 0.5, 0, 0.8, "CCO", 1), 4.55, 2.5, 1.25, 0, false},
        // Not on a trolley: trolley and hook tares do not count.
        CasoTara{"SemCarretilha", dados(0, 0, 0.5, 0, 0.8, "CSO", 1, 3, 2), 0.8, 0, 0, 0, false},
        // Film, trolley, hook and the container together.
        CasoTara{"Tudo", dados(1, 0.05, 0.5, 0, 0.8, "CCO", 1, 0, 0, 11), 0.35 + 2.5 + 1.25 + 11, 2.5, 1.25,
                 0.45, false},
        // Film heavier than the base: below zero, refused.
        CasoTara{"Negativa", dados(1, 0.05, 1.5, 0, 0.8), -0.65, 0, 0, 1.45, true},
        // The container brings it back above zero.
        CasoTara{"NegativaComRecipiente", dados(1, 0.05, 1.5, 0, 0.8, "", 0, 0, 0, 1), 0.35, 0, 0, 1.45, false}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST(TaraCaixa, TextoDaTaraNegativa) {
  EXPECT_EQ(kTaraCaixaNegativa,
            QStringLiteral("O valor da tara não pode ser menor que zero! Verifique no cadastro do produto os "
                           "pesos das embalagens e taras cadastradas!"));
}

// ---- standard weight set-up

EntradaPesoPadrao entrada(const char* tipo, const char* origem = "D") {
  // A baseline that meets the conditions for a standard weight, so a test changes only the field
  // it is about. The tendal setting is 0 while the other two are 1, which lets the origin tests
  // tell which setting was read.
  EntradaPesoPadrao e;
  e.usuarioPermite = true;
  e.detalhesAbertos = true;
  e.permitePesoPadrao = 1;
  e.tipoPesoPadrao = QString::fromLatin1(tipo);
  e.origem = QString::fromLatin1(origem);
  e.automaticaProducao = 1;
  e.automaticaMiudos = 1;
  e.automaticaTendal = 0;
  return e;
}

// Type "A" on the baseline: the fixed weight is ticked and left enabled, while automatic weighing
// is unticked and locked.
TEST(ConfiguraPesoPadrao, FixoMarcaEEsconde) {
  const SaidaPesoPadrao s = ConfiguraPesoPadrao(entrada("A"));
  EXPECT_EQ(s.CheckBox5.marcado, true);
  EXPECT_EQ(s.CheckBox5.visivel, true);
  EXPECT_EQ(s.CheckBox5.habilitado, true);
  EXPECT_EQ(s.CheckBox2.habilitado, false);
  EXPECT_EQ(s.CheckBox2.marcado, false);
  EXPECT_EQ(s.CheckBox1.habilitado, true);
  // The outputs are optional values. An empty one means the function decided nothing for that
  // property, which differs from an explicit false.
  EXPECT_FALSE(s.CheckBox1.marcado.has_value());
  EXPECT_EQ(s.cbPesoPadraoVariavel.marcado, false);
  EXPECT_EQ(s.cbPesoPadraoVariavel.visivel, false);
}

// Portioning swaps the two locks: CheckBox5 becomes disabled and CheckBox2 enabled, with its tick
// left undecided. Prix then disables CheckBox2 again.
TEST(ConfiguraPesoPadrao, FixoAposPorcionado) {
  EntradaPesoPadrao e = entrada("A");
  e.porcionado = true;
  SaidaPesoPadrao s = ConfiguraPesoPadrao(e);
  EXPECT_EQ(s.CheckBox5.habilitado, false);
  EXPECT_EQ(s.CheckBox2.habilitado, true);
  EXPECT_FALSE(s.CheckBox2.marcado.has_value());
  e.prix = true;
  s = ConfiguraPesoPadrao(e);
  EXPECT_EQ(s.CheckBox2.habilitado, false);
}

TEST(ConfiguraPesoPadrao, VariavelNaEstacaoIndustrializados) {
  // From the lot check the automatic weighing stays as it is; from the
  // product entry it takes the offal setting.
  EntradaPesoPadrao e = entrada("V", "I");
  SaidaPesoPadrao s = ConfiguraPesoPadrao(e);
  EXPECT_FALSE(s.CheckBox2.marcado.has_value());
  EXPECT_EQ(s.CheckBox2.habilitado, true);
  e.daEntradaProduto = true;
  s = ConfiguraPesoPadrao(e);
  EXPECT_EQ(s.CheckBox2.marcado, true);
  e.automaticaMiudos = 0;
  EXPECT_EQ(ConfiguraPesoPadrao(e).CheckBox2.marcado, false);
  // Other origins take theirs from either caller.
  EXPECT_EQ(ConfiguraPesoPadrao(entrada("V", "D")).CheckBox2.marcado, true);
  // Origin "D" follows automaticaProducao and "T" follows automaticaTendal, 0 in the baseline,
  // hence false. An unknown origin such as "X" leaves the tick undecided.
  EXPECT_EQ(ConfiguraPesoPadrao(entrada("V", "T")).CheckBox2.marcado, false);
  EXPECT_FALSE(ConfiguraPesoPadrao(entrada("V", "X")).CheckBox2.marcado.has_value());
  // s still holds the result computed before automaticaMiudos was set to 0; the calls in between
  // used temporaries.
  EXPECT_EQ(s.CheckBox5.marcado, false);
  EXPECT_EQ(s.CheckBox5.visivel, false);
  EXPECT_EQ(s.CheckBox5.habilitado, false);
  EXPECT_EQ(s.CheckBox1.habilitado, false);
  EXPECT_EQ(s.cbPesoPadraoVariavel.marcado, true);
  EXPECT_EQ(s.cbPesoPadraoVariavel.visivel, true);
  EXPECT_EQ(s.cbPesoPadraoVariavel.habilitado, false);
  // Prix unticks it.
  e.prix = true;
  s = ConfiguraPesoPadrao(e);
  EXPECT_EQ(s.CheckBox2.marcado, false);
  EXPECT_EQ(s.CheckBox2.habilitado, false);
}

// Each case breaks one condition of the baseline, and any one of them is enough to withdraw the
// standard weight.
TEST(ConfiguraPesoPadrao, SemPesoPadrao) {
  struct Caso {
    const char* nome;
    // A plain function pointer is enough because the lambdas capture nothing; one with a capture
    // would not convert.
    void (*ajusta)(EntradaPesoPadrao&);
  };
  const Caso casos[] = {
      {"usuario", [](EntradaPesoPadrao& e) { e.usuarioPermite = false; }},
      {"detalhes", [](EntradaPesoPadrao& e) { e.detalhesAbertos = false; }},
      {"automatico", [](EntradaPesoPadrao& e) { e.pesoPadraoAutomatico = true; }},
      {"produto", [](EntradaPesoPadrao& e) { e.permitePesoPadrao = 0; }},
      {"tipo", [](EntradaPesoPadrao& e) { e.tipoPesoPadrao = QStringLiteral("X"); }},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    // Built afresh for each case, because the flags set further down would otherwise carry over
    // into the next one.
    EntradaPesoPadrao e = entrada("A");
    c.ajusta(e);
    SaidaPesoPadrao s = ConfiguraPesoPadrao(e);
    EXPECT_EQ(s.CheckBox5.marcado, false);
    // The fixed-weight box stays visible here, only unticked and locked, whereas the variable type
    // hides it.
    EXPECT_EQ(s.CheckBox5.visivel, true);
    EXPECT_EQ(s.CheckBox5.habilitado, false);
    EXPECT_EQ(s.CheckBox1.marcado, false);
    EXPECT_EQ(s.CheckBox1.habilitado, false);
    EXPECT_EQ(s.cbPesoPadraoVariavel.marcado, false);
    EXPECT_EQ(s.cbPesoPadraoVariavel.visivel, false);
    // The automatic weighing only for a new product or item while the
    // product edit is open.
    EXPECT_FALSE(s.CheckBox2.marcado.has_value());
    // One flag alone is not enough: the tick stays undecided until edit2Habilitado is set as well.
    // It then follows the origin's setting, here "D" with automaticaProducao 1, so true.
    e.produtoOuItemMudou = true;
    EXPECT_FALSE(ConfiguraPesoPadrao(e).CheckBox2.marcado.has_value());
    e.edit2Habilitado = true;
    EXPECT_EQ(ConfiguraPesoPadrao(e).CheckBox2.marcado, true);
    e.prix = true;
    s = ConfiguraPesoPadrao(e);
    EXPECT_EQ(s.CheckBox2.marcado, false);
    EXPECT_EQ(s.CheckBox2.habilitado, false);
  }
}

// ---- typed standard weight, print date

TEST(PesoPadraoInformado, ComESemFilme) {
  PesoPadraoDigitado p = PesoPadraoInformado(10.35, 0.35, 0, 0.05, 0.5);
  EXPECT_NEAR(p.pesoGravar, 10, 1e-9);
  EXPECT_DOUBLE_EQ(p.pesoBruto, 10.35);
  // With film in use the gross weight grows by the packaging less the film: 10.35 + (0.5 - 0.05) =
  // 10.8. The weight to store stays at 10.35 - 0.35 = 10 either way.
  p = PesoPadraoInformado(10.35, 0.35, 1, 0.05, 0.5);
  EXPECT_NEAR(p.pesoGravar, 10, 1e-9);
  EXPECT_NEAR(p.pesoBruto, 10.8, 1e-9);  // the packaging counted whole, the film not
}

// The first date present wins, in the order label, production, slaughter, and the production day
// is the fallback. The slaughter date counts only with its switch on. A reprint or tendal skips
// them all and takes the production day.
TEST(DataImpressao, Proposta) {
  // The four dates all differ, so the proposed value shows which source it came from.
  const rtl::DateTime dia = rtl::EncodeDate(2026, 3, 10);
  const rtl::DateTime etiqueta = rtl::EncodeDate(2026, 3, 1);
  const rtl::DateTime producao = rtl::EncodeDate(2026, 3, 2);
  const rtl::DateTime abate = rtl::EncodeDate(2026, 2, 20);
  struct Caso {
    bool reTendal;
    std::optional<rtl::DateTime> etq, prod, abt;
    bool dataAbate;
    rtl::DateTime esperado;
  };
  const Caso casos[] = {
      {false, etiqueta, producao, abate, true, etiqueta},
      {false, std::nullopt, producao, abate, true, producao},
      {false, std::nullopt, std::nullopt, abate, true, abate},
      {false, std::nullopt, std::nullopt, abate, false, dia},
      {false, std::nullopt, std::nullopt, std::nullopt, true, dia},
      {true, etiqueta, producao, abate, true, dia},
  };
  for (const Caso& c : casos) {
    EntradaDataImpressao e;
    e.reimpressaoOuTendal = c.reTendal;
    e.dataEtiqueta = c.etq;
    e.dataProducao = c.prod;
    e.dataAbate = c.abt;
    e.dataProducaoDataAbate = c.dataAbate;
    e.diaProducao = dia;
    EXPECT_EQ(DataImpressaoProposta(e), c.esperado);
  }
  // Late on the same day, at 0.99 of it. The check goes by calendar day and not by elapsed time:
  // the next day's midnight is only 0.01 of a day ahead, yet it counts as future.
  const rtl::DateTime agora = rtl::DateTime{dia.days + 0.99};
  EXPECT_FALSE(DataImpressaoFutura(dia, agora));
  EXPECT_FALSE(DataImpressaoFutura(rtl::IncDay(dia, -1), agora));
  EXPECT_TRUE(DataImpressaoFutura(rtl::IncDay(dia, 1), agora));
}

}  // namespace
