/*
 * Checks, reading by reading, when the scale arms for a new piece, when it confirms by itself and
 * what one piece weighs. The table tests pass a reading and a state to RegraArmacao, which returns
 * a decision and changes the state, and compare both. The longer tests feed several readings into
 * one state, so their order matters. Quartering compares the gross weight with the threshold,
 * while the rack screens compare the rise over the last rack weight.
 */
#include <gtest/gtest.h>

#include "weighing/u_armacaopesagem.h"

using namespace weighing;

namespace {

constexpr TelaPesagem Q = TelaPesagem::Quarteio;
constexpr TelaPesagem G = TelaPesagem::Gancheira;
constexpr TelaPesagem C = TelaPesagem::CorteMenor;
constexpr Lampada I = Lampada::Inalterada;
constexpr Lampada A = Lampada::Armada;
constexpr Lampada D = Lampada::Desarmada;

// A screen with its label (G) or product (C) read; threshold 10 kg; G and C
// with a rack of 100 kg on the scale.
LeituraPesagem leitura(TelaPesagem tela, bool estavel, double bruto) {
  LeituraPesagem l;
  l.tela = tela;
  l.estavel = estavel;
  l.bruto = bruto;
  l.PesoMinimoNovaPesagem = 10;
  // The label and product flags start out favourable, so a case changes only what it is about.
  l.etiquetaVazia = false;
  l.dadosEtiqueta = true;
  l.dadosProduto = true;
  l.produtoVazio = false;
  return l;
}

EstadoArmacao estado(TelaPesagem tela, bool novaPesagem) {
  EstadoArmacao e;
  e.Nova_Pesagem = novaPesagem;
  // Q keeps the default base. For the racks a gross of 112 is a rise of 12 over this 100.
  if (tela != Q) e.pesoGancheiraOLD = 100;
  return e;
}

// Makes a failed comparison print the lamp's name instead of an enum number.
const char* nome(Lampada l) { return l == A ? "Armada" : l == D ? "Desarmada" : "Inalterada"; }

struct Caso {
  const char* nome;
  LeituraPesagem leitura;
  EstadoArmacao antes;
  Lampada lampada;
  bool confirmar;
  bool novaPesagem;  // after
};

void verifica(const Caso& c) {
  // A copy, because RegraArmacao writes the new state into its argument and the case is const.
  EstadoArmacao e = c.antes;
  const DecisaoArmacao d = RegraArmacao(c.leitura, e);
  EXPECT_STREQ(nome(d.lampada), nome(c.lampada)) << c.nome;
  EXPECT_EQ(d.confirmar, c.confirmar) << c.nome;
  EXPECT_EQ(e.Nova_Pesagem, c.novaPesagem) << c.nome;
}

// Takes the reading by value, so the change stays in one case. The plain function pointer accepts
// only lambdas without captures.
LeituraPesagem com(LeituraPesagem l, void (*muda)(LeituraPesagem&)) {
  muda(l);
  return l;
}

// At exactly 10 both limits hold: a disarmed screen re-arms (10 <= 10) and arms in the same
// reading (10 >= 10). At 12 it stays disarmed until the weight falls, which keeps one piece from
// being taken twice. An unstable reading turns the lamp off but can still re-arm.
TEST(RegraArmacao, Quarteio) {
  const Caso casos[] = {
      {"armed, above the threshold", leitura(Q, true, 12), estado(Q, true), A, false, true},
      {"armed, at the threshold (>=)", leitura(Q, true, 10), estado(Q, true), A, false, true},
      {"disarmed, at the threshold: re-armed and armed (<=)", leitura(Q, true, 10), estado(Q, false), A,
       false, true},
      {"disarmed, the piece still on", leitura(Q, true, 12), estado(Q, false), D, false, false},
      {"disarmed, empty scale", leitura(Q, true, 0), estado(Q, false), D, false, true},
      {"armed, empty scale: nothing", leitura(Q, true, 0), estado(Q, true), I, false, true},
      {"armed, negative: nothing", leitura(Q, true, -0.2), estado(Q, true), I, false, true},
      {"automatic", com(leitura(Q, true, 12), [](LeituraPesagem& l) { l.pesagemAutomatica = true; }),
       estado(Q, true), A, true, true},
      {"no product yet: threshold 0 arms",
       com(leitura(Q, true, 5), [](LeituraPesagem& l) { l.PesoMinimoNovaPesagem = 0; }), estado(Q, true), A,
       false, true},
      {"unstable at the threshold re-arms Q", leitura(Q, false, 10), estado(Q, false), D, false, true},
      {"unstable above it", leitura(Q, false, 12), estado(Q, false), D, false, false},
      {"unstable, armed", leitura(Q, false, 12), estado(Q, true), D, false, true},
  };
  for (const Caso& c : casos) verifica(c);
}

// A gross of 110 is a rise of 10 and arms, 105 is one of 5 and does not. An empty label turns the
// lamp off but re-arms the screen, so a good label can arm it with the piece already hanging.
// Unstable readings re-arm only below the threshold: 109 does, 110 does not, unlike quartering.
TEST(RegraArmacao, Gancheira) {
  const Caso casos[] = {
      {"rise above the threshold", leitura(G, true, 112), estado(G, true), A, false, true},
      {"rise at the threshold", leitura(G, true, 110), estado(G, true), A, false, true},
      {"rise below the threshold", leitura(G, true, 105), estado(G, true), D, false, true},
      {"disarmed, rise at the threshold", leitura(G, true, 110), estado(G, false), A, false, true},
      {"disarmed, piece still hanging", leitura(G, true, 125), estado(G, false), D, false, false},
      {"no label typed: re-arm, never arm",
       com(leitura(G, true, 112), [](LeituraPesagem& l) { l.etiquetaVazia = true; }), estado(G, false), D,
       false, true},
      {"label without its data",
       com(leitura(G, true, 112), [](LeituraPesagem& l) { l.dadosEtiqueta = false; }), estado(G, true), D,
       false, true},
      {"refused label", com(leitura(G, true, 112), [](LeituraPesagem& l) { l.erro = true; }), estado(G, true),
       D, false, true},
      {"automatic with product and label",
       com(leitura(G, true, 112), [](LeituraPesagem& l) { l.pesagemAutomatica = true; }), estado(G, true), A,
       true, true},
      {"automatic without the product: waits for F5",
       com(leitura(G, true, 112),
           [](LeituraPesagem& l) {
             // The lamp arms, yet nothing is confirmed: with dadosProduto false, automatic mode is
             // not enough.
             l.pesagemAutomatica = true;
             l.dadosProduto = false;
           }),
       estado(G, true), A, false, true},
      {"unstable rise at the threshold does not re-arm", leitura(G, false, 110), estado(G, false), D, false,
       false},
      {"unstable rise below it re-arms", leitura(G, false, 109), estado(G, false), D, false, true},
      {"first piece of a rack: the rise over 0", leitura(G, true, 30), EstadoArmacao{true, false, false, 0},
       A, false, true},
  };
  for (const Caso& c : casos) verifica(c);
}

// C arms on the product where G needs the label, with the same rise over 100.
TEST(RegraArmacao, CorteMenor) {
  const Caso casos[] = {
      {"rise above the threshold", leitura(C, true, 112), estado(C, true), A, false, true},
      {"no product: re-arm, never arm",
       com(leitura(C, true, 112), [](LeituraPesagem& l) { l.produtoVazio = true; }), estado(C, false), D,
       false, true},
      {"automatic needs no label",
       com(leitura(C, true, 112),
           [](LeituraPesagem& l) {
             // The label and the data of both are missing here, but produtoVazio stays false, and
             // that is enough to confirm.
             l.pesagemAutomatica = true;
             l.dadosEtiqueta = false;
             l.dadosProduto = false;
             l.etiquetaVazia = true;
           }),
       estado(C, true), A, true, true},
      {"refused", com(leitura(C, true, 112), [](LeituraPesagem& l) { l.erro = true; }), estado(C, true), D,
       false, true},
  };
  for (const Caso& c : casos) verifica(c);
}

// The mode ends on a stable reading at the base less the threshold, 100 - 10 = 90. The calls share
// one state, so each step depends on those before it.
TEST(RegraArmacao, ModoEstornoTerminaNaQueda) {
  EstadoArmacao e = estado(G, false);
  e.Estorno = true;
  // The reversed piece still hangs (above 100 - 10): reversal mode, disarmed.
  for (const double bruto : {112.0, 95.0, 90.5}) {
    const DecisaoArmacao d = RegraArmacao(leitura(G, true, bruto), e);
    EXPECT_TRUE(e.Estorno) << bruto;
    EXPECT_NE(d.lampada, A) << bruto;
    EXPECT_EQ(d.mensagem, kMensagemModoEstorno) << bruto;
    EXPECT_EQ(e.pesoGancheiraOLD, 100) << bruto;
  }
  // Unstable readings below the drop do not end it.
  RegraArmacao(leitura(G, false, 80), e);
  // 80 lies under the limit of 90, so only its instability keeps the mode on.
  EXPECT_TRUE(e.Estorno);
  // The first stable reading at the drop ends it and is the new base.
  DecisaoArmacao d = RegraArmacao(leitura(G, true, 90), e);
  EXPECT_FALSE(e.Estorno);
  EXPECT_EQ(e.pesoGancheiraOLD, 90);
  EXPECT_EQ(d.mensagem, kMensagemModoEstorno);  // shown before the decision
  EXPECT_TRUE(e.Nova_Pesagem);                  // re-armed while the piece came off
  EXPECT_EQ(d.lampada, I);                      // the rise is 0: nothing else
  // A rise of 12 over the new base of 90; over the old 100 it would be 2 and would not arm.
  d = RegraArmacao(leitura(G, true, 102), e);
  EXPECT_EQ(d.mensagem, "");
  EXPECT_EQ(d.lampada, A);

  // C's line says it waits once the mode is over.
  EstadoArmacao c = estado(C, true);
  c.Estorno = true;
  // 50 is under 90, so this call ends the mode but still returns its message; the same reading
  // then gives the waiting text.
  EXPECT_EQ(RegraArmacao(leitura(C, true, 50), c).mensagem, kMensagemModoEstorno);
  EXPECT_FALSE(c.Estorno);
  EXPECT_EQ(RegraArmacao(leitura(C, true, 50), c).mensagem, kMensagemAguardandoPesagem);
  // Q has no reversal mode.
  EstadoArmacao q = estado(Q, true);
  q.Estorno = true;
  EXPECT_EQ(RegraArmacao(leitura(Q, true, 5), q).mensagem, "");
  EXPECT_TRUE(q.Estorno);
}

// While a new rack is awaited, 95 is too close to the old 100 to count as the change. 40 becomes
// the new base, so 55 is a rise of 15 and arms.
TEST(RegraArmacao, NovaGancheiraAssenta) {
  EstadoArmacao e = estado(G, true);
  e.pesandoNovoPallet = true;
  RegraArmacao(leitura(G, true, 95), e);  // the old rack is still there
  EXPECT_TRUE(e.pesandoNovoPallet);
  RegraArmacao(leitura(G, true, 40), e);  // the new, empty rack
  EXPECT_FALSE(e.pesandoNovoPallet);
  EXPECT_EQ(e.pesoGancheiraOLD, 40);
  EXPECT_EQ(RegraArmacao(leitura(G, true, 55), e).lampada, A);
}

// A stable reading of 0 or less shows the weights again and, armed, leaves
// the lamp; Q's blocking error does not stop its arming (only the racks').
TEST(RegraArmacao, SemPesoMostraOsPesosDeNovo) {
  // Needs its own case type, because Caso has no expected value for mostraPesos.
  struct {
    const char* nome;
    LeituraPesagem leitura;
    EstadoArmacao antes;
    bool mostraPesos;
    Lampada lampada;
    bool novaPesagem;
  } casos[] = {
      {"Q empty scale, armed", leitura(Q, true, 0), estado(Q, true), true, I, true},
      {"Q empty scale, disarmed: re-armed", leitura(Q, true, 0), estado(Q, false), true, D, true},
      {"Q negative", leitura(Q, true, -1.5), estado(Q, true), true, I, true},
      {"Q threshold 0, empty scale re-arms",
       com(leitura(Q, true, 0), [](LeituraPesagem& l) { l.PesoMinimoNovaPesagem = 0; }), estado(Q, false),
       true, D, true},
      {"Q unstable empty scale", leitura(Q, false, 0), estado(Q, true), false, D, true},
      {"Q a piece", leitura(Q, true, 12), estado(Q, true), false, A, true},
      {"G rack back to its weight", leitura(G, true, 100), estado(G, true), true, I, true},
      {"G rack lighter", leitura(G, true, 98), estado(G, false), true, D, true},
      {"C rack back to its weight", leitura(C, true, 100), estado(C, true), true, I, true},
      {"Q with its error flag still arms",
       com(leitura(Q, true, 12), [](LeituraPesagem& l) { l.erro = true; }), estado(Q, true), false, A, true},
  };
  // The weights are shown when a stable reading is at or under the base: 98 - 100 = -2 does it, an
  // unstable 0 does not.
  for (const auto& c : casos) {
    EstadoArmacao e = c.antes;
    const DecisaoArmacao d = RegraArmacao(c.leitura, e);
    EXPECT_EQ(d.mostraPesos, c.mostraPesos) << c.nome;
    EXPECT_STREQ(nome(d.lampada), nome(c.lampada)) << c.nome;
    EXPECT_EQ(e.Nova_Pesagem, c.novaPesagem) << c.nome;
  }
}

// After a P.A. refusal the station stays armed for F5, but the scale does
// not confirm that piece again; the piece leaving the scale ends the hold.
TEST(RegraArmacao, RecusaPASegura) {
  for (const TelaPesagem tela : {Q, G, C}) {
    // Gives the three screens the same rise: 15 means a gross of 15 in Q and 115 on the racks.
    const double base = tela == Q ? 0 : 100;
    EstadoArmacao e = estado(tela, true);
    e.AutomaticaRetida = true;
    // Changes the same e on each call, so the calls below form one sequence on the scale.
    auto automatica = [&](double bruto, bool estavel = true) {
      LeituraPesagem l = leitura(tela, estavel, base + bruto);
      l.pesagemAutomatica = true;
      return RegraArmacao(l, e);
    };
    DecisaoArmacao d = automatica(15);
    EXPECT_EQ(d.lampada, A) << int(tela);
    EXPECT_FALSE(d.confirmar) << int(tela);
    EXPECT_FALSE(automatica(15.5).confirmar) << int(tela);
    // Unstable, still on the scale: held.
    automatica(12, false);
    EXPECT_TRUE(e.AutomaticaRetida) << int(tela);
    // At the threshold it may still be the same piece; below it, gone: the
    // next piece confirms by itself.
    EXPECT_FALSE(automatica(10).confirmar) << int(tela);
    EXPECT_TRUE(e.AutomaticaRetida) << int(tela);
    automatica(9);
    EXPECT_FALSE(e.AutomaticaRetida) << int(tela);
    // A rise of 14 after the 9 counts as a new piece, and the hold no longer stops it.
    EXPECT_TRUE(automatica(14).confirmar) << int(tela);
  }
  // Unstable below the threshold ends it too.
  EstadoArmacao e = estado(G, true);
  e.AutomaticaRetida = true;
  // 105 is a rise of 5, under the threshold of 10.
  RegraArmacao(leitura(G, false, 105), e);
  EXPECT_FALSE(e.AutomaticaRetida);
}

// Q takes the tare off and ignores the base: 12 - 2 = 10. On the racks a base above 0 replaces the
// tare: 112 - 100 = 12 and 130 - 100 = 30.
TEST(PesoDaPeca, PorTela) {
  EXPECT_DOUBLE_EQ(PesoDaPeca(Q, 12, 2, 100), 10);
  EXPECT_DOUBLE_EQ(PesoDaPeca(G, 112, 2, 100), 12);
  EXPECT_DOUBLE_EQ(PesoDaPeca(G, 30, 2, 0), 28);  // first piece: rack and hook tare
  EXPECT_DOUBLE_EQ(PesoDaPeca(C, 130, 5, 100), 30);
}

}  // namespace
