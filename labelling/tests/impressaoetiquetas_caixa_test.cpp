// The box confirmation's decisions by tables: the checks before the box is
// accepted and their order, the print date window, the weight, the
// pre-label and the variable standard weight; labels per piece; the box
// number; the tare chain and the per-piece weights.
#include <gtest/gtest.h>

#include "labelling/u_impressaoetiquetas_caixa.h"
#include "rtl/datetime.h"
#include "rtl/format.h"

using namespace labelling;

// Calls the box rules as plain functions: each test fills an input struct or passes bare values,
// makes the call and compares the returned verdict, with no screen, scale, database or printer
// involved. What the rules need from outside is handed in, such as today's date, the number
// separators and a callback for the order item's status. The larger tables loop over rows under
// SCOPED_TRACE, so a failure names its row, and every row starts from a fresh input, so none
// depends on another. PrintTo stands outside the unnamed namespace because googletest finds it
// through QString's own, global namespace; with it, failures show readable text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Fixes the separators so that weights such as "7.750" are read, and limits such as "9.500 Kg"
// written, the same way on a machine whose locale uses a decimal comma.
rtl::FormatSettings separadores() {
  rtl::FormatSettings fs;
  fs.decimalSeparator = u'.';
  fs.thousandSeparator = u',';
  return fs;
}

// One row: the inputs up to ordem, then the expected verdict. perguntaSituacao says whether the
// status callback should have been called, not what it answers.
struct CasoCaixa {
  const char* nome;
  bool exigeInterna, internasLidas, exigeLote;
  int lotes;
  const char* itemNovo;
  const char* itemAnterior;
  const char* situacao;
  double ordem;
  RecusaCaixa recusa;
  const char* texto;
  bool zeraLotes;
  bool perguntaSituacao;
};

// Rows that break several rules at once pin the order of the checks. "sem internas" also lacks its
// lots, has a concluded item and order -1, yet only the internal label is reported. "concluído
// antes da ordem" has order -1 too, but the concluded item wins. "aceita" carries status "C" and
// still passes, because with both ids filled the status is not consulted.
TEST(ConferirCaixa, ChecagensEmOrdemComSeusTextos) {
  const char* kInterna = "É necessário informar as etiquetas Internas <F3> ";
  const char* kLote = "É necessário confirmar os Lotes <F3> ";
  const char* kConcluido = "Item já concluído!";
  const char* kOrdem = "Ordem de Produção inválida!\nVerifique se a OP existe e foi iniciada pelo controle de Produção";
  const CasoCaixa casos[] = {
      {"aceita", false, false, false, 0, "11", "11", "C", 301, RecusaCaixa::Nenhuma, "", false, false},
      {"internas lidas", true, true, false, 0, "11", "11", "A", 301, RecusaCaixa::Nenhuma, "", false, false},
      {"sem internas", true, false, true, 0, "", "", "C", -1, RecusaCaixa::EtiquetaInterna, kInterna, false, false},
      {"sem lotes", false, false, true, 0, "11", "11", "A", 301, RecusaCaixa::LoteAbate, kLote, true, false},
      {"com lotes", false, false, true, 2, "11", "11", "A", 301, RecusaCaixa::Nenhuma, "", true, false},
      {"item anterior concluído", false, false, false, 0, "", "10", "C", 301, RecusaCaixa::ItemConcluido,
       kConcluido, false, true},
      {"item anterior aberto", false, false, false, 0, "11", "", "A", 301, RecusaCaixa::Nenhuma, "", false, true},
      {"ordem zero", false, false, false, 0, "11", "11", "A", 0, RecusaCaixa::OrdemInvalida, kOrdem, false, false},
      {"concluído antes da ordem", false, false, false, 0, "", "", "C", -1, RecusaCaixa::ItemConcluido, kConcluido,
       false, true},
  };
  for (const CasoCaixa& c : casos) {
    SCOPED_TRACE(c.nome);
    int perguntas = 0;
    CaixaConferida in;
    in.exigeEtiquetaInterna = c.exigeInterna;
    in.etiquetasInternasLidas = c.internasLidas;
    in.exigeLoteAbate = c.exigeLote;
    in.lotesAbate = c.lotes;
    in.id_item_tabela_pcp_new = QString::fromUtf8(c.itemNovo);
    in.id_item_tabela_pcp_old = QString::fromUtf8(c.itemAnterior);
    in.vIdTabelaPcP = c.ordem;
    // Counts its calls, so the test can tell a status that was not needed from one that was read
    // and ignored. It captures by reference, which is fine as ConferirCaixa runs within the same
    // loop pass.
    in.situacaoItemAnterior = [&] {
      ++perguntas;
      return QString::fromUtf8(c.situacao);
    };
    const ConferenciaCaixa r = ConferirCaixa(in);
    EXPECT_EQ(r.recusa, c.recusa);
    EXPECT_EQ(r.mensagem.texto, QString::fromUtf8(c.texto));
    if (!r.aceita()) {
      EXPECT_EQ(r.mensagem.tamanhoFonte, 18);
      EXPECT_EQ(r.mensagem.forma, FormaMensagem::Padrao);
      EXPECT_TRUE(r.focaProduto);
    }
    // The flag follows the lot requirement, not the outcome: it is set with two lots (accepted)
    // and with none (refused), but stays false when the internal label check has already refused
    // the box.
    EXPECT_EQ(r.zeraLotes, c.zeraLotes);
    // The order item is read only when one of the ids is empty.
    EXPECT_EQ(perguntas, c.perguntaSituacao ? 1 : 0);
  }
}

// The window's bounds and the warning's text with them.
TEST(ConferirPesoEData, JanelaDaDataDeImpressao) {
  const rtl::DateTime hoje{rtl::EncodeDate(2026, 3, 10).days + 0.4};  // 09:36
  struct Caso {
    rtl::DateTime data;
    bool valida;
  };
  // Three days either side of 10 March gives 7 to 13 March, both days included; 7 March at 21:36
  // still counts, while 6 and 14 March fall outside.
  const Caso casos[] = {
      {rtl::EncodeDate(2026, 3, 10), true},  {rtl::DateTime{rtl::EncodeDate(2026, 3, 7).days + 0.9}, true},
      {rtl::EncodeDate(2026, 3, 13), true},  {rtl::EncodeDate(2026, 3, 6), false},
      {rtl::EncodeDate(2026, 3, 14), false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(rtl::DateToStr(c.data).toStdString());
    PesoConferido p;
    p.diasLimiteProducao = rtl::Variant(3.0);
    p.hoje = hoje;
    p.dataImpressao = c.data;
    p.pesoLiquidoTexto = QStringLiteral("7.750");
    const ConferenciaPeso r = ConferirPesoEData(p, separadores());
    EXPECT_FALSE(r.interrompe());  // the checks go on after the warning
    // interrompe() is false even for a date outside the window, so validou is what tells a caller
    // that the box did not pass.
    EXPECT_EQ(r.validou, c.valida);
    EXPECT_EQ(r.focaData, !c.valida);
    EXPECT_DOUBLE_EQ(r.Peso_Gravar, 7.75);
    if (c.valida) {
      EXPECT_TRUE(r.mensagens.empty());
    } else {
      // ASSERT rather than EXPECT: it leaves the test before mensagens[0] is read from an empty
      // list.
      ASSERT_EQ(r.mensagens.size(), 1u);
      EXPECT_EQ(r.mensagens[0].forma, FormaMensagem::Aviso);
      EXPECT_EQ(r.mensagens[0].texto,
                QStringLiteral("Data de Impressão não permitida! \r\nSão válidas apenas datas entre 07/03/2026 e "
                               "13/03/2026 conforme limite de 3 dias configurado nos parametros de produção, aba "
                               "Pesagem Desossa!"));
    }
  }
}

TEST(ConferirPesoEData, SemLimiteAbortaEmSilencioAposOAviso) {
  // A null limit and a limit of zero must behave alike: zero does not mean "today only", it means
  // the parameter was not set.
  for (const rtl::Variant& limite : {rtl::Variant::null(), rtl::Variant(0.0)}) {
    PesoConferido p;
    p.diasLimiteProducao = limite;
    p.hoje = rtl::EncodeDate(2026, 3, 10);
    // Printing today would pass any window, so the refusal can come only from the limit itself.
    p.dataImpressao = p.hoje;
    p.pesoLiquidoTexto = QStringLiteral("-1.000");  // never reached
    const ConferenciaPeso r = ConferirPesoEData(p, separadores());
    EXPECT_EQ(r.recusa, RecusaCaixa::DiasLimite);
    EXPECT_FALSE(r.validou);
    EXPECT_TRUE(r.focaData);
    ASSERT_EQ(r.mensagens.size(), 1u);
    EXPECT_EQ(r.mensagens[0].forma, FormaMensagem::Aviso);
    EXPECT_EQ(r.mensagens[0].texto,
              QStringLiteral("É necessário parametrizar \"Dias Limite de Produção\" no cadastro de parâmetro de "
                             "produção, aba Pesagem Desossa"));
  }
}

// One row: the weight text and flags, then the expected verdict. fonte is compared only in rows
// that expect a message.
struct CasoPeso {
  const char* nome;
  const char* texto;  // lblPesoLiq
  bool prePesagem;
  double preEtiqueta;
  bool variavel;
  RecusaCaixa recusa;
  bool validou, usaPadrao;
  double gravar;
  const char* mensagem;
  int fonte;
};

// A box is turned down in two ways here. A negative weight or an unread pre-label sets recusa and
// leaves validou true; a weight outside the variable standard range leaves recusa at Nenhuma and
// clears validou. Text that is not a number counts as weight 0 and is not refused as negative.
// Peso_Gravar holds the weight read even when the box is turned down, as with -0.25.
TEST(ConferirPesoEData, PesoPreEtiquetaEPesoPadraoVariavel) {
  const CasoPeso casos[] = {
      {"negativo", "-0.250", false, 0, false, RecusaCaixa::PesoNegativo, true, false, -0.25,
       "Peso Líquido inválido!\nVerifique o peso para não ser negativo", 18},
      {"não é número", "Aguardando pesagem...", false, 0, false, RecusaCaixa::Nenhuma, true, false, 0, "", 0},
      {"sem pré-etiqueta", "10.000", true, 0, false, RecusaCaixa::PreEtiqueta, true, false, 10,
       "É Necessário ler a Pré-Etiqueta!", 18},
      {"com pré-etiqueta", "10.000", true, 55, false, RecusaCaixa::Nenhuma, true, false, 10, "", 0},
      // 10 kg with -0.5/+0.3: both bounds allowed.
      {"no mínimo", "9.500", false, 0, true, RecusaCaixa::Nenhuma, true, true, 9.5, "", 0},
      {"no máximo", "10.300", false, 0, true, RecusaCaixa::Nenhuma, true, true, 10.3, "", 0},
      {"acima", "10.301", false, 0, true, RecusaCaixa::Nenhuma, false, false, 10.301,
       "Peso Líquido Inválido\nDeve estar entre 9.500 Kg e 10.300 Kg !", 20},
      {"abaixo", "1.200", false, 0, true, RecusaCaixa::Nenhuma, false, false, 1.2,
       "Peso Líquido Inválido\nDeve estar entre 9.500 Kg e 10.300 Kg !", 20},
  };
  for (const CasoPeso& c : casos) {
    SCOPED_TRACE(c.nome);
    PesoConferido p;
    p.diasLimiteProducao = rtl::Variant(5.0);
    // Print date equal to today keeps the date warning out, so the single message expected below
    // can come only from the weight checks.
    p.hoje = p.dataImpressao = rtl::EncodeDate(2026, 3, 10);
    p.pesoLiquidoTexto = QString::fromUtf8(c.texto);
    p.utilizaPrePesagem = c.prePesagem;
    p.preEtiquetaId = c.preEtiqueta;
    p.pesoPadraoVariavel = c.variavel;
    // The range is 10 - 0.5 = 9.5 to 10 + 0.3 = 10.3 kg. It is filled in for every row but applies
    // only with pesoPadraoVariavel: the weight 0 of "não é número" lies below 9.5 and still
    // validates.
    p.pesoLiquidoProduto = 10;
    p.variacaoMinima = 0.5;
    p.variacaoMaxima = 0.3;
    const ConferenciaPeso r = ConferirPesoEData(p, separadores());
    EXPECT_EQ(r.recusa, c.recusa);
    EXPECT_EQ(r.validou, c.validou);
    EXPECT_EQ(r.usaPesoPadrao, c.usaPadrao);
    EXPECT_EQ(r.focaPesoPadrao, c.variavel && !c.validou);
    EXPECT_DOUBLE_EQ(r.Peso_Gravar, c.gravar);
    if (*c.mensagem) {
      ASSERT_EQ(r.mensagens.size(), 1u);
      EXPECT_EQ(r.mensagens[0].texto, QString::fromUtf8(c.mensagem));
      EXPECT_EQ(r.mensagens[0].tamanhoFonte, c.fonte);
      EXPECT_EQ(r.mensagens[0].forma, FormaMensagem::Padrao);
    } else {
      EXPECT_TRUE(r.mensagens.empty());
    }
  }
}

// One rule for the label count and the weights: both flags and more than
// one piece.
TEST(EtiquetaPorPeca, AsDuasMarcasEMaisDeUmaPeca) {
  struct Caso {
    double produto, lote, pecas;
    bool porPeca;
    int etiquetas;
  };
  // The count is a double and its fraction is dropped: 2.9 pieces give two labels. Zero pieces or
  // one piece still give one label, as does a box of five when either flag is off.
  const Caso casos[] = {
      {1, 1, 5, true, 5},  {1, 1, 1, false, 1}, {1, 1, 0, false, 1}, {1, 0, 5, false, 1},
      {0, 1, 5, false, 1}, {1, 1, 2.9, true, 2},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.pecas);
    EXPECT_EQ(EtiquetaPorPeca(c.produto, c.lote, c.pecas), c.porPeca);
    // The first function's answer feeds the second, so the label count cannot disagree with the
    // per-piece decision.
    EXPECT_EQ(QuantidadeEtiquetasCaixa(EtiquetaPorPeca(c.produto, c.lote, c.pecas), c.pecas), c.etiquetas);
  }
}

// Without a mask the number is padded to nine digits; a mask of seven zeros pads it to seven. With
// the factory flag on, the factory code follows, padded to three digits: 1234 with factory "7"
// becomes 000001234 then 007. With the flag off the code is ignored, even when one is given.
TEST(NumeroCaixaEtiqueta, MascaraEFabrica) {
  EXPECT_EQ(NumeroCaixaEtiqueta(1234, QString(), false, QStringLiteral("07")), QStringLiteral("000001234"));
  EXPECT_EQ(NumeroCaixaEtiqueta(1234, QString(), true, QStringLiteral("7")), QStringLiteral("000001234007"));
  EXPECT_EQ(NumeroCaixaEtiqueta(1234, QStringLiteral("0000000"), false, QString()), QStringLiteral("0001234"));
  EXPECT_EQ(NumeroCaixaEtiqueta(1234, QStringLiteral("0000000"), true, QStringLiteral("12")),
            QStringLiteral("0001234012"));
}

TEST(PesosDaEtiqueta, CadeiaDaTaraEPorPeca) {
  TarasCaixa t;
  t.Peso_Gravar = 10;
  t.p_tara = 1.2345;         // r3 1.235 (half away from zero)
  t.p_pesoCarretilha = 0.1;  // 1.135
  t.p_pesoGancheira = 0.2;   // 0.935
  t.peso_embalagem_agregado = 0.05;  // 0.885
  t.taraAgregada = 0.05;     // 0.935
  t.tara_embalagem = 0.5;
  t.peso_embalagem_externa = 0.7;
  t.p_quantidade = 5.8;
  const PesosEtiqueta inteira = PesosDaEtiqueta(t, false, 5);
  // Compared with a tolerance because the chain of decimal subtractions and additions gathers
  // binary rounding error.
  EXPECT_NEAR(inteira.tara, 0.935, 1e-9);
  EXPECT_DOUBLE_EQ(inteira.pesoLiquido, 10);
  // Gross is net plus 0.05, not net plus the 0.935 tare worked out above.
  EXPECT_DOUBLE_EQ(inteira.pesoBruto, 10.05);
  EXPECT_DOUBLE_EQ(inteira.taraEmbalagem, 0.5);
  EXPECT_DOUBLE_EQ(inteira.taraCaixa, 0.7);
  // The quantity of 5.8 is not rounded up to 6.
  EXPECT_EQ(inteira.qtdPC, 5);
  // Five pieces of a 10 kg return box: five labels of 2 kg, one piece each.
  const PesosEtiqueta peca = PesosDaEtiqueta(t, true, 5);
  // Each weight is the whole box's divided by five: 10.05 / 5 = 2.01, 0.935 / 5 = 0.187, 0.5 / 5 =
  // 0.1 and 0.7 / 5 = 0.14.
  EXPECT_DOUBLE_EQ(peca.pesoLiquido, 2);
  EXPECT_DOUBLE_EQ(peca.pesoBruto, 2.01);
  EXPECT_DOUBLE_EQ(peca.tara, 0.187);
  EXPECT_DOUBLE_EQ(peca.taraEmbalagem, 0.1);
  EXPECT_DOUBLE_EQ(peca.taraCaixa, 0.14);
  EXPECT_EQ(peca.qtdPC, 1);
  // Thirds round half away from zero.
  t.Peso_Gravar = 10;
  // Each label is rounded on its own and the remainder is not spread: three labels of 3.333 add up
  // to 9.999, not 10.
  EXPECT_DOUBLE_EQ(PesosDaEtiqueta(t, true, 3).pesoLiquido, 3.333);
  EXPECT_DOUBLE_EQ(r3(2.0005), 2.001);
  // The negative case separates rounding away from zero from rounding upwards, which would give
  // -2.000.
  EXPECT_DOUBLE_EQ(r3(-2.0005), -2.001);
}

}  // namespace
