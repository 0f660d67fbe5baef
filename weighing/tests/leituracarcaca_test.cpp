// The carcass label's messages per screen (texts, font sizes and whether the
// scale stops), the confirmation's texts, the carcass's age and the
// downgrade-motive rule in both modes.
#include <gtest/gtest.h>

#include "rtl/datetime.h"
#include "weighing/u_leituracarcaca.h"

using namespace weighing;

namespace {

using R = RecusaLeitura;
constexpr TelaCarcaca Q = TelaCarcaca::Quarteio;
constexpr TelaCarcaca G = TelaCarcaca::Gancheira;

// Each field has its own value, so a message that picks up the wrong field fails its comparison.
// All are filled at once, and a message uses just those its text needs. They are ready-made texts:
// the weights appear exactly as given here, "131" and "130.5".
DadosRecusa Dados() {
  DadosRecusa d;
  d.etiqueta = QStringLiteral("X000000000012312");
  d.dataAbate = QStringLiteral("01/03/2026");
  d.op = QStringLiteral("50");
  d.descricaoProduto = QStringLiteral("MEIA CARCACA BOI");
  // Cold weight above hot weight, the state that the ConferenciaBloqueada text reports.
  d.pesoFrio = QStringLiteral("131");
  d.pesoQuente = QStringLiteral("130.5");
  d.sequencias = QStringLiteral("9,17");
  d.codigoFamilia = QStringLiteral("QB");
  d.descricaoFamilia = QStringLiteral("QUARTOS");
  return d;
}

TEST(MensagemRecusaLeitura, TextosTamanhosEBalancaPorTela) {
  // One row per screen and refusal, since the same refusal may differ in text, panel size and stop
  // flag. The "\r" breaks are part of the expected text. In these rows a panel size of 18 goes
  // with a text that has no leading "\r", as for NaoRastreabilidade on G, and a size of 12 with
  // one that starts with it. On Q only TipoCarcacaInvalido stops the weighing; on G
  // SemConferencia, CamaraNaoLiberada and ForaMateriaPrimaFamilia leave it running and the other
  // rows stop it.
  struct Caso {
    TelaCarcaca tela;
    R recusa;
    const char* texto;
    int painel, fonte;
    bool desligaPesando;
  } casos[] = {
      {Q, R::NaoRastreabilidade,
       "\rOperação não permitida! A Etiqueta Lida \"X000000000012312\" não é uma etiqueta de Rastreabilidade "
       "válida!",
       12, 18, false},
      {G, R::NaoRastreabilidade,
       "Operação não permitida! A Etiqueta Lida \"X000000000012312\" não é uma etiqueta de Rastreabilidade "
       "válida!",
       18, 18, true},
      {Q, R::BandaInvalida,
       "\rOperação não permitida! O código da Banda da carcaça informada está errado! São aceitos somente os "
       "valores: 1 "
       "ou 2 ou A ou B",
       12, 18, false},
      {G, R::BandaInvalida,
       "\rOperação não permitida! O código da Banda da carcaça informada está errado! São aceitos somente os "
       "valores: 1 "
       "ou 2 ou A ou B",
       12, 18, true},
      {Q, R::TipoCarcacaInvalido,
       "\rOperação não permitida! O tipo de carcaça informado está errado! São aceitos somente os valores: "
       "1, 2 ou 3 "
       "(Traseiro, PA ou Dianteiro)!",
       12, 18, true},
      {G, R::TipoCarcacaInvalido,
       "\rOperação não permitida! O tipo de carcaça informado está errado! É aceito somente o valor: 2 "
       "(Ponta de "
       "Agulha)!",
       12, 18, true},
      {G, R::SemConferencia,
       "\rAtenção! Esta carcaça não pode ser quarteada pois não existe Pesagem de Conferência para a mesma!",
       12, 18, false},
      {Q, R::ConferenciaBloqueada,
       "\rAtenção! Carcaça não pode ser quarteada pois esta com Peso Frio(131) maior que o Peso "
       "Quente(130.5)!",
       12, 18, false},
      {G, R::CamaraNaoLiberada,
       "\rAs carcaças de sequência (9,17), não estão liberadas na pesagem de conferência! Não permitido o "
       "quarteio das "
       "carcaças dessa câmara!Verifique!",
       12, 18, false},
      {Q, R::DataAbateForaOrdem,
       "\rOperação não permitida! A etiqueta lida pertence a \rdata de abate 01/03/2026 não cadastrada na OP "
       "50\r para "
       "o produto MEIA CARCACA BOI",
       12, 18, false},
      {G, R::DataAbateForaOrdem,
       "Operação não permitida! A etiqueta lida pertence a data de abate 01/03/2026\rnão cadastrada na OP 50 "
       "para o "
       "produto MEIA CARCACA BOI",
       18, 18, true},
      {Q, R::MateriaPrimaForaOrdem,
       "\rOperação não permitida! A matéria-prima MEIA CARCACA BOI não está cadastra na \rOP 50!", 12, 18,
       false},
      {G, R::MateriaPrimaForaOrdem,
       "Operação não permitida! A matéria-prima MEIA CARCACA BOI\r não está cadastra na OP 50!", 18, 18,
       true},
      {Q, R::ProdutoForaOrdem,
       "\rOperação não permitida! O produto MEIA CARCACA BOI não está cadastrado na \rOP 50!", 12, 18, false},
      {G, R::ProdutoForaOrdem,
       "\rOperação não permitida! O produto MEIA CARCACA BOI não está cadastrado na \rOP 50!", 12, 18, true},
      {Q, R::ForaMateriaPrimaFamilia,
       "\rAtenção!O Produto MEIA CARCACA BOI não esta parametrizado como matéria-prima da família  QB - "
       "QUARTOS da "
       "carcaça lida",
       12, 18, false},
      {G, R::ForaMateriaPrimaFamilia,
       "\rAtenção!O Produto MEIA CARCACA BOI não esta parametrizado como matéria-prima da família  QB - "
       "QUARTOS da "
       "carcaça lida",
       12, 18, false},
      {G, R::EspecieNaoPermitida,
       "\rOperação não permitida! A espécie da matéria prima não esta cadastrada como espécie de gado "
       "permitida nos "
       "Parâmetros do Quarteio do Produto.",
       12, 18, true},
      {Q, R::SexoDiferente, "\rO sexo do produto não é o mesmo da espécie de gado da matéria-prima!", 12, 18,
       false},
      {G, R::SexoDiferente, "\rO sexo do produto não é o mesmo da espécie de gado da matéria-prima!", 12, 18,
       true},
  };
  const DadosRecusa d = Dados();
  for (const Caso& c : casos) {
    const MensagemLeitura m = MensagemRecusaLeitura(c.tela, c.recusa, d);
    // All rows fail on the same source lines, so the numeric values of screen and refusal, as
    // "0/3", tell which one broke.
    const QString onde = QStringLiteral("%1/%2").arg(int(c.tela)).arg(int(c.recusa));
    // The literals hold accented letters in UTF-8; decoding them as Latin-1 would turn each into
    // two characters and no text would match.
    EXPECT_EQ(m.texto, QString::fromUtf8(c.texto)) << onde.toStdString();
    EXPECT_EQ(m.tamanhoPainel, c.painel) << onde.toStdString();
    EXPECT_EQ(m.tamanhoTexto, c.fonte) << onde.toStdString();
    EXPECT_EQ(m.desligaPesando, c.desligaPesando) << onde.toStdString();
  }
  // These must agree with the TipoCarcacaInvalido texts above, which list 1, 2 or 3 for Q and only
  // 2 for G. Change both together.
  EXPECT_EQ(PecasAceitas(Q), "123");
  EXPECT_EQ(PecasAceitas(G), "2");
}

TEST(TextosConfirmacao, LinhaEspecieEIdade) {
  // The comparison is exact, including the double spaces around the quoted line name.
  EXPECT_EQ(TextoLinhaNaoPermitida("TRILHO 1"),
            QString::fromUtf8(
                "\rOperação não permitida! \rA carcaça lida pertence a linha  \"TRILHO 1\",  que não é "
                "permitida para esse produto."));
  EXPECT_EQ(TextoEspecieNaoPermitida("7 - BOI"),
            QString::fromUtf8(
                "\rOperação não permitida! \rA carcaça lida é da espécie \"7 - BOI\" que não é permitida "
                "para esse produto."));
  // The age is a number but the limit is passed as text and put before a fixed space, hence "(2
  // )". That is why an empty limit shows as "( )" and not as a zero.
  EXPECT_EQ(TextoIdadeCarcaca(3, "2"),
            QString::fromUtf8("Essa carcaça foi abatida a (3) dias! Não é permitido quartear carcaças com "
                              "mais de (2 ) dias de abate!"));
  // An empty day limit: only today's carcasses pass, and the text shows "( )".
  EXPECT_EQ(TextoIdadeCarcaca(1, ""),
            QString::fromUtf8("Essa carcaça foi abatida a (1) dias! Não é permitido quartear carcaças com "
                              "mais de ( ) dias de abate!"));
  EXPECT_EQ(TextoEtiquetaJaLida(), QString::fromUtf8("Esta Etiqueta já foi lida!"));
  EXPECT_EQ(TextoSemPesagemCarcaca(),
            QString::fromUtf8("Não foi encontrada a pesagem da carcaça para esta etiqueta lida!"));
  EXPECT_EQ(HistoricoSemPesagemCarcaca(), "( X )");
  EXPECT_EQ(TextoCodigoBarrasInvalido(), QString::fromUtf8("Código de Barras Inválido!"));
}

TEST(DiasDesdeAbate, DiasInteiros) {
  // Ten minutes past midnight, so that the next checks separate calendar days from elapsed time: a
  // slaughter at 23:50 the evening before is only 20 minutes old but counts as 1 day, and one at
  // 00:05 today as 0.
  const rtl::DateTime servidor = rtl::fromQDateTime(QDateTime(QDate(2026, 3, 4), QTime(0, 10)));
  EXPECT_EQ(DiasDesdeAbate(servidor, rtl::fromQDateTime(QDateTime(QDate(2026, 3, 3), QTime(23, 50)))), 1);
  EXPECT_EQ(DiasDesdeAbate(servidor, rtl::fromQDateTime(QDateTime(QDate(2026, 3, 4), QTime(0, 5)))), 0);
  // Crosses the end of February, which has 28 days in 2026: 3 days to the 28th and 4 in March make
  // 7.
  EXPECT_EQ(DiasDesdeAbate(servidor, rtl::fromQDate(QDate(2026, 2, 25))), 7);
  // No slaughter date: day 0 of the date system.
  EXPECT_EQ(DiasDesdeAbate(servidor, rtl::Variant::null()), QDate(1899, 12, 30).daysTo(QDate(2026, 3, 4)));
}

// The arguments are the carcass's motives, the mode parameter, the motives allowed for the product
// and the registered motives. An empty result means the carcass is accepted; a value holds the
// refusal's text, font size and mode.
TEST(VerificaMotivosDesclassificacao, DoisModos) {
  // First mode: every motive of the carcass must be allowed.
  EXPECT_FALSE(VerificaMotivosDesclassificacao({"CON", "HEM"}, 0, {"HEM", "CON"}, {}));
  // A single empty motive stands for a carcass that was not downgraded: it passes although "" is
  // not in the allowed list.
  EXPECT_FALSE(VerificaMotivosDesclassificacao({""}, 0, {"HEM"}, {}));
  // HEM and ABS are both outside the allowed list, but the text names just HEM, the first one
  // refused in the carcass's order.
  auto r = VerificaMotivosDesclassificacao({"CON", "HEM", "ABS"}, 0, {"CON"}, {});
  // Stops the test here on an empty result, because the next lines read through it.
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->primeiroModo);
  EXPECT_EQ(r->tamanho, 24);
  EXPECT_EQ(r->texto, QString::fromUtf8(
                          "Operação não Permitida! Etiqueta lida Desclassificada com o Motivo HEM, Motivo "
                          "Desclassificação não permitido para este Produto, verifique os Parâmetros do "
                          "Quarteio."));
  // Without allowed motives and mode 0: no check.
  EXPECT_FALSE(VerificaMotivosDesclassificacao({"CON"}, 0, {}, {}));
  // Second mode: one registered motive accepts the carcass.
  EXPECT_FALSE(VerificaMotivosDesclassificacao({"CON", "HEM"}, 1, {}, {"HEM"}));
  // As in the first mode, an empty motive is accepted without being registered.
  EXPECT_FALSE(VerificaMotivosDesclassificacao({""}, 1, {}, {"HEM"}));
  // The parameter 1 selects the second mode even though an allowed list is present: CON is in that
  // list, but only the registered motives count, and ABS matches neither motive of the carcass.
  r = VerificaMotivosDesclassificacao({"CON", "HEM"}, 1, {"CON"}, {"ABS"});
  ASSERT_TRUE(r);
  EXPECT_FALSE(r->primeiroModo);
  EXPECT_EQ(r->tamanho, 16);
  // No motive was accepted, so this text lists them all, joined by ", ", where the first mode
  // names one.
  EXPECT_EQ(r->texto,
            QString::fromUtf8("Operação não Permitida! Etiqueta lida Desclassificada com o Motivo: CON, HEM. "
                              "Verifique o Cadastro de Motivo Desclassificação"));
  // Other values of the parameter: no check.
  EXPECT_FALSE(VerificaMotivosDesclassificacao({"CON"}, 2, {"X"}, {"Y"}));
}

}  // namespace
