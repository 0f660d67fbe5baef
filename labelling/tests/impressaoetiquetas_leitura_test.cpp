/*
 * Feeds hand-built scale frames to the reading function of each scale model and checks the weight
 * shown, whether the frame accepts or refuses the box, and whether the next box may be weighed. A
 * context holds the station's parameters, the product and the limits, while an EstadoLeitura
 * carries the earlier readings from one frame to the next, so the order of the frames decides the
 * outcome. Small builders make the frames and contexts of each model, and executa plays a sequence
 * of them. The last tests cover the frame parsers without any state and the reader of the scale
 * file.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "labelling/u_impressaoetiquetas_leitura.h"
#include "peripherals/u_rotinabalanca.h"

using namespace labelling;

// Frames hold control characters: show them escaped.
void PrintTo(const QString& s, std::ostream* os) {
  *os << '"';
  for (const QChar c : s) {
    // Printable ASCII goes out as it is and the rest as hexadecimal, so the start character of a
    // frame shows as \x2 and its end as \x3. The stream returns to decimal after each one.
    if (c.unicode() >= 0x20 && c.unicode() < 0x7f)
      *os << static_cast<char>(c.unicode());
    else
      *os << "\\x" << std::hex << static_cast<unsigned>(c.unicode()) << std::dec;
  }
  *os << '"';
}

namespace {

// The control characters 2 and 3. The contexts below name them by number in CaracterInicio and
// CaracterFim, and the frame builders must use the same ones.
const QString STX = QStringLiteral("\x02");
const QString ETX = QStringLiteral("\x03");

// Single letters keep the frame tables readable. N is not the same as R: a refused frame has still
// been weighed and shown, while N means the frame decided nothing, whether its weight was shown or
// not.
constexpr Confirmacao N = Confirmacao::Nenhuma;
constexpr Confirmacao A = Confirmacao::Aceita;
constexpr Confirmacao R = Confirmacao::Recusa;

// Results are compared by name so that a failure prints a word. Anything other than A and R comes
// out as "Nenhuma", so a new value of the enum needs its own name here or it would pass for N.
const char* nome(Confirmacao c) { return c == A ? "Aceita" : c == R ? "Recusa" : "Nenhuma"; }

// A screen with a product on, weighing armed and a fresh reading state.
LeituraContexto contexto() {
  // The numbers the cases rest on: a limit of 5.0, where a reading at or under it counts as a
  // scale without a box, and a tare of 0.5, so that 12.34 gross gives 11.84 net.
  LeituraContexto ctx;
  ctx.pesagemAtiva = true;
  ctx.parametrizado = true;
  ctx.detalhesAbertos = true;
  ctx.produto = QStringLiteral("PICANHA");
  ctx.limite_peso = 5.0;
  ctx.validaPesoMinimoMaximo = true;
  ctx.p_tara = 0.5;
  return ctx;
}

// Nova_Pesagem on means that the next box may be accepted. A default EstadoLeitura has it off, as
// after a box that was accepted and is still on the scale, and the re-arming tests start from
// that.
EstadoLeitura armado() {
  EstadoLeitura e;
  e.Nova_Pesagem = true;
  return e;
}

// One frame of a sequence and what the screen must do with it.
struct Passo {
  // When exibir is false the gross weight is not compared, so the 0 in those rows is only a
  // filler. novaPesagem is compared for every frame, ignored ones included.
  QString frame;
  Confirmacao confirmacao;
  bool exibir;
  double bruto;
  bool novaPesagem;  // after the frame
};

using Leitura = ResultadoLeitura (*)(const QString&, const LeituraContexto&, EstadoLeitura&);

// The state comes by value: it builds up over the frames of one call, and the caller's copy stays
// as it was. A test that wants to look at the state afterwards calls the reading function itself.
void executa(Leitura leitura, const std::vector<Passo>& passos, const LeituraContexto& ctx, EstadoLeitura e) {
  int i = 0;
  for (const Passo& p : passos) {
    SCOPED_TRACE(testing::Message() << "frame " << i++ << ": " << testing::PrintToString(p.frame));
    const ResultadoLeitura r = leitura(p.frame, ctx, e);
    EXPECT_EQ(nome(r.confirmacao), nome(p.confirmacao));
    EXPECT_EQ(r.exibir, p.exibir);
    // Peso_Gravar, the weight kept for recording, must be the net and not the gross. The plain
    // subtraction holds only without plastic packaging, whose test has its own sums.
    if (p.exibir) {
      EXPECT_DOUBLE_EQ(r.pesoBruto, p.bruto);
      EXPECT_DOUBLE_EQ(r.pesoLiquido, p.bruto - ctx.p_tara);
      EXPECT_DOUBLE_EQ(e.Peso_Gravar, p.bruto - ctx.p_tara);
    }
    EXPECT_EQ(e.Nova_Pesagem, p.novaPesagem);
  }
}

TEST(RetornaValor, UltimoParCompleto) {
  // An opening mark with no closing one after it is passed over, so "(12)(34" falls back to 12. In
  // "((9)" the pair starts at the first opening mark and the second one stays in the value.
  struct Caso {
    const char* texto;
    const char* esperado;
  } casos[] = {
      {"(12)(34", "12"},  // the Part's cases
      {")(5)", "5"},     {"(12", ""}, {"(1)(2)", "2"}, {"", ""}, {"()", ""}, {"x(7)y)", "7"}, {"((9)", "(9"},
  };
  for (const Caso& c : casos)
    EXPECT_EQ(RetornaValor("(", ")", QString::fromLatin1(c.texto)), QString::fromLatin1(c.esperado))
        << c.texto;
  // With the same mark on both sides the marks alternate between opening and closing: 12 is the
  // first pair, b lies between pairs, and 34 is the last. An empty mark gives an empty result.
  EXPECT_EQ(RetornaValor("|", "|", "a|12|b|34|"), "34");
  EXPECT_EQ(RetornaValor(QString(), ")", "(1)"), QString());
}

TEST(TestaReal, ComOsSeparadoresDaTela) {
  // The separators are passed in rather than taken from the system's locale: the point is the
  // decimal mark and a comma makes the text no number. A leading blank is accepted, an inner one
  // is not.
  const rtl::FormatSettings fs = SeparadoresLeitura();
  EXPECT_TRUE(TestaReal(" 12.345", fs));
  EXPECT_TRUE(TestaReal("-1", fs));
  EXPECT_FALSE(TestaReal("12,345", fs));
  EXPECT_FALSE(TestaReal("", fs));
  EXPECT_FALSE(TestaReal("1 2", fs));
}

TEST(ModeloBalancaDoNome, NomesConhecidos) {
  // Names are compared without regard to case or to blanks around them. A name outside the four
  // models gives Desconhecido and not a default model.
  EXPECT_EQ(ModeloBalancaDoNome(" lider "), ModeloBalanca::Lider);
  EXPECT_EQ(ModeloBalancaDoNome("Toledo"), ModeloBalanca::Toledo);
  EXPECT_EQ(ModeloBalancaDoNome("LIBRATEK"), ModeloBalanca::LibraTek);
  EXPECT_EQ(ModeloBalancaDoNome("digitron"), ModeloBalanca::Digitron);
  EXPECT_EQ(ModeloBalancaDoNome("FILIZOLA"), ModeloBalanca::Desconhecido);
  EXPECT_EQ(ModeloBalancaDoNome(""), ModeloBalanca::Desconhecido);
}

// --- LIDER: STX, weight, status, ETX ---------------------------------------

QString lider(const char* peso, const char* status = "E") {
  // The status letter follows the weight with nothing between them, so lider("12.340") is STX,
  // 12.340E, ETX. Without station parameters an "I" in its place marks an oscillating scale.
  return STX + QString::fromLatin1(peso) + QString::fromLatin1(status) + ETX;
}

LeituraContexto contextoLider() {
  LeituraContexto ctx = contexto();
  ctx.parametrizado = false;  // STX/ETX and "I" for oscillating
  return ctx;
}

TEST(LeituraLider, QuatroLeiturasIguaisAcendem) {
  // Each frame is shown at once, but the box is accepted only when the last four readings are
  // equal. One reading of 12.360 breaks that and refuses again. Nova_Pesagem stays on after the
  // acceptance because automatic weighing is not switched on here.
  executa(LeituraLider,
          {
              {lider("12.340"), R, true, 12.34, true},
              {lider("12.340"), R, true, 12.34, true},
              {lider("12.340"), R, true, 12.34, true},
              {lider("12.340"), A, true, 12.34, true},
              {lider("12.340"), A, true, 12.34, true},  // the ring keeps four equal readings
              {lider("12.360"), R, true, 12.36, true},
          },
          contextoLider(), armado());
}

TEST(LeituraLider, OscilandoAbaixoDoLimiteEQuadrosInvalidos) {
  // The oscillating frame comes after three good ones, and the acceptance right after it proves
  // that it neither counted nor cleared them. After 4.000, under the limit of 5.0, the full four
  // readings are needed again. A frame that lacks its start, its end or a number gives no weight
  // at all.
  executa(LeituraLider,
          {
              {lider("12.340"), R, true, 12.34, true},
              {lider("12.340"), R, true, 12.34, true},
              {lider("12.340"), R, true, 12.34, true},
              {lider("12.340", "I"), R, true, 12.34, true},  // oscillating: refused, ring untouched
              {lider("12.340"), A, true, 12.34, true},
              {lider("4.000"), R, true, 4.0, true},  // below the limit: the ring starts again
              {lider("12.340"), R, true, 12.34, true},
              {lider("12.340"), R, true, 12.34, true},
              {lider("12.340"), R, true, 12.34, true},
              {lider("12.340"), A, true, 12.34, true},
              {lider("abc"), N, false, 0, true},  // not a number: ignored
              {lider(""), N, false, 0, true},     // status alone
              {STX + "12.340E", N, false, 0, true},
              {"12.340E" + ETX, N, false, 0, true},
          },
          contextoLider(), armado());
}

TEST(LeituraLider, DelimitadoresDaEstacaoEUltimoQuadro) {
  LeituraContexto ctx = contexto();
  // This context keeps parametrizado on, so the station's own marks replace STX, ETX and "I". The
  // limit of 0 keeps 7.25 from being refused as too light: what refuses it is the "M".
  ctx.parametros.CaracterInicio = '[';
  ctx.parametros.CaracterFim = ']';
  ctx.parametros.CaracterOsc = "M";
  ctx.limite_peso = 0;
  EstadoLeitura e = armado();
  ResultadoLeitura r = LeituraLider("[1.0E][ 7.250M]", ctx, e);  // the last pair is read
  EXPECT_TRUE(r.exibir);
  EXPECT_DOUBLE_EQ(r.pesoBruto, 7.25);
  EXPECT_EQ(r.textoBruto, "007.250");  // "#000.000"
  EXPECT_EQ(r.textoLiquido, "006.750");
  EXPECT_EQ(r.confirmacao, R);
  // Parameters with no start character read nothing.
  ctx.parametros.CaracterInicio = 0;
  r = LeituraLider("[1.0E]", ctx, e);
  EXPECT_FALSE(r.exibir);
}

TEST(LeituraLider, ArmaSoComBalancaVaziaEPesagemAutomatica) {
  LeituraContexto ctx = contextoLider();
  ctx.pesagemAutomatica = true;
  EstadoLeitura e;  // Nova_Pesagem off: the last box is still on the scale
  std::vector<Passo> passos;
  // Four equal readings would be enough to accept, so these refusals come only from Nova_Pesagem
  // being off.
  for (int i = 0; i < 4; ++i) passos.push_back({lider("12.340"), R, true, 12.34, false});
  // The status says oscillating, yet the empty scale re-arms: taking the box off does not wait for
  // a stable reading.
  passos.push_back({lider("0.000", "I"), R, true, 0, true});  // the box was taken off
  for (int i = 0; i < 3; ++i) passos.push_back({lider("9.000"), R, true, 9, true});
  // Under automatic weighing the acceptance itself switches Nova_Pesagem off. Without that the
  // same box would be accepted again by the next equal reading, the fifth.
  passos.push_back({lider("9.000"), A, true, 9, false});  // accepted: armed again only by an empty scale
  passos.push_back({lider("9.000"), R, true, 9, false});
  executa(LeituraLider, passos, ctx, e);

  // Below the limit with validation also re-arms.
  e = EstadoLeitura();
  LeituraLider(lider("3.000", "I"), ctx, e);
  EXPECT_TRUE(e.Nova_Pesagem);
  // Without validation a light box does not.
  ctx.validaPesoMinimoMaximo = false;
  // A fresh state is needed here, since the call before left Nova_Pesagem on and the check would
  // no longer tell the two cases apart.
  e = EstadoLeitura();
  LeituraLider(lider("3.000", "I"), ctx, e);
  EXPECT_FALSE(e.Nova_Pesagem);
}

TEST(LeituraLider, LigouContaZeroAteEsvaziar) {
  LeituraContexto ctx = contextoLider();
  EstadoLeitura e = armado();
  // With ligou at 1 the scale is taken as switched on with something already on it. Its readings
  // are shown but count as 0 until one at or below the limit arrives, and exactly 5.000 is enough.
  e.ligou = 1;
  for (int i = 0; i < 4; ++i) {
    const ResultadoLeitura r = LeituraLider(lider("12.340"), ctx, e);
    EXPECT_DOUBLE_EQ(r.pesoBruto, 12.34);  // shown as read
    EXPECT_EQ(r.confirmacao, R);           // but counted as 0
  }
  EXPECT_EQ(e.ligou, 1);
  LeituraLider(lider("5.000"), ctx, e);  // at the limit
  EXPECT_EQ(e.ligou, 0);
  ResultadoLeitura r;
  // Only the result of the fourth reading is kept and checked. The four readings made while ligou
  // was 1 counted as 0 and do not help this box.
  for (int i = 0; i < 4; ++i) r = LeituraLider(lider("12.340"), ctx, e);
  EXPECT_EQ(r.confirmacao, A);
}

TEST(LeituraLider, SemDetalhesOuDesarmada) {
  LeituraContexto ctx = contextoLider();
  ctx.detalhesAbertos = false;
  EstadoLeitura e = armado();
  // Five equal readings, one more than an acceptance takes, and still every one is refused while
  // the details are closed.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(LeituraLider(lider("12.340"), ctx, e).confirmacao, R);
  ctx = contextoLider();
  // Switched-off weighing differs from closed details: the frame is not even shown, and the answer
  // is N and not R.
  ctx.pesagemAtiva = false;
  const ResultadoLeitura r = LeituraLider(lider("12.340"), ctx, e);
  EXPECT_FALSE(r.exibir);
  EXPECT_EQ(r.confirmacao, N);
}

TEST(LeituraLider, EmbalagemPlasticaNoBruto) {
  LeituraContexto ctx = contextoLider();
  ctx.vUtilizaEmbalagemPlastica = 1;
  ctx.taraAgregada = 0.2;
  EstadoLeitura e = armado();
  const ResultadoLeitura r = LeituraLider(lider("10.000"), ctx, e);
  // The plastic packaging changes the gross shown and not the net: 10.0 - 0.5 gives 9.5 net, and
  // the 0.2 added to it gives 9.7 gross.
  EXPECT_DOUBLE_EQ(r.pesoBruto, 10.0 - 0.5 + 0.2);
  EXPECT_DOUBLE_EQ(r.pesoLiquido, 9.5);
}

// --- TOLEDO: STX, one character, the mark, one character, six digits, CR ----

LeituraContexto contextoToledo() {
  LeituraContexto ctx = contexto();
  ctx.parametros.CaracterInicio = 2;
  // The frame ends in a carriage return, character 13, and not in ETX. With three decimals the
  // digits 012345 mean 12.345.
  ctx.parametros.CaracterFim = 13;
  ctx.parametros.CaracterEstab = "E";
  ctx.parametros.CaracterOsc = "M";
  ctx.parametros.NumeroDecimais = 3;
  return ctx;
}

QString toledo(const char* marca, const char* digitos) {
  // The zeros on both sides of the mark only fill the second and fourth characters. The digits are
  // not checked for length, so that the tests can build frames that are too short.
  return STX + "0" + QString::fromLatin1(marca) + "0" + QString::fromLatin1(digitos) + "\r";
}

TEST(LeituraToledo, CaracteresDeStatus) {
  // Two equal stable readings are enough here, against four for LIDER. The 12.4 marked "M" is
  // refused and not kept, so the stable 12.4 after it is still the first of its pair. A zero is
  // shown but answers N, and 4.0 stays refused however often it repeats, because it clears the
  // pair each time.
  executa(LeituraToledo,
          {
              {toledo("E", "012345"), R, true, 12.345, true},
              {toledo("E", "012345"), A, true, 12.345, true},
              {toledo("E", "012345"), A, true, 12.345, true},  // the pair keeps its readings
              {toledo("M", "012400"), R, true, 12.4, true},    // unstable frame refused
              {toledo("E", "012400"), R, true, 12.4, true},
              {toledo("E", "012500"), R, true, 12.5, true},
              {toledo("E", "000000"), N, true, 0, true},    // zero stops after showing
              {toledo("E", "004000"), R, true, 4.0, true},  // below the limit: pair reset
              {toledo("E", "004000"), R, true, 4.0, true},
              {toledo("E", "01234"), N, false, 0, true},   // five digits: not shown
              {toledo("E", "01x345"), N, false, 0, true},  // no number
              {toledo("X", "012345"), N, false, 0, true},  // no mark
              // Without its start character (as a TCP frame arrives) the
              // line starts at the second character all the same.
              {"0E0012345\r", R, true, 12.345, true},
          },
          contextoToledo(), armado());
}

TEST(LeituraToledo, LiquidoDeUmQuiloNuncaAceito) {
  LeituraContexto ctx = contextoToledo();
  // With the limit at 0 and a tare of 0.3, a gross of 1.300 gives a net of exactly one kilo. While
  // the minimum and maximum are validated that net is refused on every reading, and without
  // validation the second equal reading is accepted.
  ctx.limite_peso = 0;
  ctx.p_tara = 0.3;
  EstadoLeitura e = armado();
  for (int i = 0; i < 4; ++i) EXPECT_EQ(LeituraToledo(toledo("E", "001300"), ctx, e).confirmacao, R);
  ctx.validaPesoMinimoMaximo = false;
  LeituraToledo(toledo("E", "001300"), ctx, e);
  EXPECT_EQ(LeituraToledo(toledo("E", "001300"), ctx, e).confirmacao, A);
}

TEST(LeituraToledo, SemProdutoLimpaAsLeituras) {
  for (const char* produto : {"", "-"}) {
    LeituraContexto ctx = contextoToledo();
    // An empty name and a lone dash both count as no product. The readings kept must then be 0, so
    // that a weight taken before the product was entered cannot pair up with one taken after.
    ctx.produto = QString::fromLatin1(produto);
    EstadoLeitura e = armado();
    const ResultadoLeitura r = LeituraToledo(toledo("E", "012345"), ctx, e);
    EXPECT_FALSE(r.exibir);
    EXPECT_EQ(e.nPeso1, 0);
    EXPECT_EQ(e.nPeso2, 0);
    EXPECT_EQ(e.nPeso3, 0);
  }
}

TEST(LeituraToledo, SemParametrosDividePorCem) {
  LeituraContexto ctx = contextoToledo();
  // Without station parameters their NumeroDecimais is not used and the digits are divided by 100:
  // 012345 becomes 123.45 instead of 12.345.
  ctx.parametrizado = false;
  EstadoLeitura e = armado();
  const ResultadoLeitura r = LeituraToledo(toledo("E", "012345"), ctx, e);
  EXPECT_DOUBLE_EQ(r.pesoBruto, 123.45);
  EXPECT_EQ(r.textoBruto, "123.450");  // "###0.000"
}

// The reading of a TOLEDO frame whose weight is written with an exponent:
// nothing shown, nothing armed.
TEST(LeituraToledo, ExpoenteNaoEPeso) {
  // "1e+003" is exactly six characters long, so the length of the field does not stop it, and an
  // ordinary conversion to a number would take it as 1000. The first frame also has a blank where
  // the builder writes a zero.
  for (const QString& frame : {STX + "0E 1e+003\r", toledo("E", "1e+003")}) {
    EstadoLeitura e = armado();
    const ResultadoLeitura r = LeituraToledo(frame, contextoToledo(), e);
    EXPECT_FALSE(r.exibir) << testing::PrintToString(frame);
    EXPECT_EQ(nome(r.confirmacao), nome(N)) << testing::PrintToString(frame);
  }
}

// --- LIBRATEK: STX, a 25-character line, ETX; weight in 19..25 --------------

LeituraContexto contextoLibraTek() {
  LeituraContexto ctx = contexto();
  ctx.parametros.CaracterInicio = 2;
  ctx.parametros.CaracterFim = 3;
  ctx.parametros.CaracterEstab = "ST";
  return ctx;
}

QString libratek(const char* status, const char* peso) {
  QString linha = QString::fromLatin1(status) + ",GS,";
  // Blanks fill the line up to 18 characters, so the weight starts at the nineteenth. "ST,GS,"
  // takes 6, then come 12 blanks and 7 characters of weight, 25 in all, or 27 with STX and ETX.
  linha += QString(18 - linha.size(), u' ') + QString::fromLatin1(peso);
  return STX + linha + ETX;
}

TEST(LeituraLibraTek, Linha) {
  ASSERT_EQ(libratek("ST", "012.345").size(), 27);
  // Two equal stable readings accept. An unstable line is not read at all here, unlike TOLEDO,
  // which shows it and refuses. A zero is refused, where TOLEDO answers N.
  executa(LeituraLibraTek,
          {
              {libratek("ST", "012.345"), R, true, 12.345, true},
              {libratek("ST", "012.345"), A, true, 12.345, true},
              {libratek("US", "012.345"), N, false, 0, true},  // not stable: not read
              {libratek("ST", "12.345"), N, false, 0, true},   // 24 characters
              {libratek("ST", "0012.34"), R, true, 12.34, true},
              {libratek("ST", "0000.00"), R, true, 0, true},  // zero refuses
              {libratek("ST", "00a2.34"), N, false, 0, true},
          },
          contextoLibraTek(), armado());
}

TEST(LeituraLibraTek, SemPortaSerialPesoZero) {
  LeituraContexto ctx = contextoLibraTek();
  // Without parameters the line is still recognised, but its weight is taken as 0 and refused,
  // although the frame carries 12.345.
  ctx.parametrizado = false;
  EstadoLeitura e = armado();
  const ResultadoLeitura r = LeituraLibraTek(libratek("ST", "012.345"), ctx, e);
  EXPECT_DOUBLE_EQ(r.pesoBruto, 0);
  EXPECT_EQ(r.confirmacao, R);
}

// --- DIGITRON: STX, status, six digits, ETX (positions count the STX) -------

LeituraContexto contextoDigitron() {
  LeituraContexto ctx = contexto();
  ctx.parametros.CaracterInicio = 2;
  ctx.parametros.CaracterFim = 3;
  ctx.parametros.CaracterEstab = "S";
  // Positions start at 1 with the STX: the status is at 2 and the six characters of weight are at
  // 3 to 8.
  ctx.parametros.PosicoesInicioEstab = 2;
  ctx.parametros.PosicoesInicioPeso = 3;
  ctx.parametros.TamanhoString = 6;
  ctx.parametros.NumeroDecimais = 3;
  return ctx;
}

QString digitron(const char* status, const char* peso) {
  return STX + QString::fromLatin1(status) + QString::fromLatin1(peso) + ETX;
}

TEST(LeituraDigitron, Quadros) {
  // The unstable 12.000 leaves the pair alone, so the 12.345 after it is accepted at once. A point
  // inside the field is dropped and the decimals are applied to the digits, which makes "12.345"
  // equal to "012345". In the last frame position 2 holds a 0 instead of "S", hence unstable, and
  // the digits from position 3 on, 12345, give the same weight.
  executa(LeituraDigitron,
          {
              {digitron("S", "012345"), R, true, 12.345, true},
              {digitron("S", "012345"), A, true, 12.345, true},
              {digitron("U", "012000"), R, true, 12.0, true},    // unstable
              {digitron("S", "12.345"), A, true, 12.345, true},  // the digits of the field
              {digitron("S", "12.346"), R, true, 12.346, true},
              {digitron("S", "01234"), N, false, 0, true},  // field too short
              {digitron("S", "ab"), N, false, 0, true},
              // Without the start character positions count from the
              // status: the unstable reading of the shifted field.
              {"S012345" + ETX, R, true, 12.345, true},
          },
          contextoDigitron(), armado());
}

TEST(LeituraDigitron, NegativoContinuaNegativo) {
  LeituraContexto ctx = contextoDigitron();
  ctx.pesagemAutomatica = true;
  EstadoLeitura e;  // the last box was accepted
  // Both forms fill the six characters of the field and mean the same: -01234 with three decimals
  // is -1.234, and so is -1.234 with its point dropped. Losing the sign on the way would turn an
  // empty scale into a light box.
  for (const char* peso : {"-01234", "-1.234"}) {
    ResultadoLeitura r = LeituraDigitron(digitron("S", peso), ctx, e);
    EXPECT_DOUBLE_EQ(r.pesoBruto, -1.234) << peso;
    EXPECT_NE(r.confirmacao, A) << peso;
    r = LeituraDigitron(digitron("S", peso), ctx, e);
    EXPECT_NE(r.confirmacao, A) << peso;
    EXPECT_FALSE(r.pesagemAceita) << peso;
    r = LeituraDigitron(digitron("U", peso), ctx, e);
    EXPECT_DOUBLE_EQ(r.pesoBruto, -1.234) << peso;
    EXPECT_EQ(r.confirmacao, R) << peso;
  }
  // A negative reading is an empty scale: the next box may come.
  EXPECT_TRUE(e.Nova_Pesagem);
}

// --- the generic layout through TBalanca -------------------------------------

LeituraContexto contextoGenerico() {
  LeituraContexto ctx = contexto();
  // "G" selects the generic layout whatever the model's name is. Positions count from the first
  // character, as there is no STX: in "S012345kg" the status is at 1 and the weight at 2 to 7.
  ctx.parametros.TipoRotinaBalanca = "G";
  ctx.parametros.PosicoesInicioEstab = 1;
  ctx.parametros.CaracterEstab = "S";
  ctx.parametros.PosicoesInicioPeso = 2;
  ctx.parametros.TamanhoString = 6;
  ctx.parametros.NumeroDecimais = 3;
  ctx.parametros.UtilizaEstabilizacaoBalanca = 1;
  return ctx;
}

TEST(LeituraGenerica, EstavelInstavelERearme) {
  const LeituraContexto ctx = contextoGenerico();
  peripherals::TBalanca balanca;
  // Carries the layout from the parameters over to the reader object, which the generic reading
  // uses together with the context. The two checks below show that the values arrived.
  ConfiguraBalanca(ctx.parametros, balanca);
  EXPECT_EQ(balanca.FPosicaoInicioPeso, 2);
  EXPECT_EQ(balanca.FCaracterPesoEstavel, "S");
  EstadoLeitura e;
  struct Caso {
    const char* frame;
    Confirmacao confirmacao;
    double bruto;
    bool novaPesagem;
  } casos[] = {
      {"S012345kg\r\n", R, 12.345, false},  // the last box is still on
      {"U004000kg\r\n", R, 4.0, true},      // at or below the limit: re-armed
      {"U012345kg\r\n", R, 12.345, true},  {"S012345kg\r\n", A, 12.345, true},
      {"S000000kg\r\n", N, 0, true},  // zero stops after showing
  };
  // The state runs through all the rows, so their order matters. A single stable reading accepts
  // here, with no pair or ring to fill, but only after the 4.0 has re-armed the weighing, and that
  // frame was unstable.
  for (const Caso& c : casos) {
    const ResultadoLeitura r = LeituraBalanca("QUALQUER", QString::fromLatin1(c.frame), ctx, e, balanca);
    EXPECT_EQ(nome(r.confirmacao), nome(c.confirmacao)) << c.frame;
    EXPECT_TRUE(r.exibir) << c.frame;
    EXPECT_DOUBLE_EQ(r.pesoBruto, c.bruto) << c.frame;
    EXPECT_EQ(e.Nova_Pesagem, c.novaPesagem) << c.frame;
  }
  // A net weight of zero or less with validation is refused.
  LeituraContexto semTara = ctx;
  // 12.345 - 20 gives a net of -7.655. It is refused because of the validation alone: with that
  // off the same frame is accepted.
  semTara.p_tara = 20;
  EXPECT_EQ(LeituraGenerica("S012345kg\r\n", semTara, e, balanca).confirmacao, R);
  semTara.validaPesoMinimoMaximo = false;
  EXPECT_EQ(LeituraGenerica("S012345kg\r\n", semTara, e, balanca).confirmacao, A);
}

TEST(LeituraBalanca, EscolhePeloModelo) {
  LeituraContexto ctx = contextoDigitron();
  peripherals::TBalanca balanca;
  EstadoLeitura e = armado();
  // The frame stays the same and only the name changes. The leading blank and the small letters
  // still find Digitron, while an unknown name, or a model whose layout the frame does not fit,
  // shows nothing.
  EXPECT_TRUE(LeituraBalanca(" Digitron", digitron("S", "012345"), ctx, e, balanca).exibir);
  EXPECT_FALSE(LeituraBalanca("FILIZOLA", digitron("S", "012345"), ctx, e, balanca).exibir);
  EXPECT_FALSE(LeituraBalanca("TOLEDO", digitron("S", "012345"), ctx, e, balanca).exibir);
}

// --- what each frame holds, for the simulators ----------------------------

TEST(QuadroBalanca, PesoEEstabilidadePorModelo) {
  struct Caso {
    // These functions see only the frame and the station's parameters. Tare, limit, product and
    // earlier readings play no part, so each row stands alone.
    QuadroBalanca (*quadro)(const QString&, const TParametrizacaoPeriferico&, bool);
    LeituraContexto ctx;
    QString frame;
    bool lido;
    double peso;
    bool estavel;
  } casos[] = {
      {QuadroLider, contextoLider(), lider("12.340"), true, 12.34, true},
      {QuadroLider, contextoLider(), lider("12.340", "I"), true, 12.34, false},
      {QuadroLider, contextoLider(), lider("x"), false, 0, false},
      {QuadroToledo, contextoToledo(), toledo("E", "012345"), true, 12.345, true},
      {QuadroToledo, contextoToledo(), toledo("M", "012345"), true, 12.345, false},
      {QuadroToledo, contextoToledo(), toledo("E", "0123"), false, 0, false},
      {QuadroLibraTek, contextoLibraTek(), libratek("ST", "012.345"), true, 12.345, true},
      {QuadroLibraTek, contextoLibraTek(), libratek("US", "012.345"), false, 0, false},
      {QuadroDigitron, contextoDigitron(), digitron("S", "012345"), true, 12.345, true},
      {QuadroDigitron, contextoDigitron(), digitron("U", "012345"), true, 12.345, false},
      {QuadroDigitron, contextoDigitron(), digitron("S", "-00500"), true, -0.5, true},
      // Digits, a sign and one decimal point make a weight, blanks around
      // it; an exponent or a second point is no reading, as garbage is (the
      // generic layout's own rules are TBalanca's).
      {QuadroLider, contextoLider(), lider("1e+003"), false, 0, false},
      {QuadroLider, contextoLider(), lider("12.5E0"), false, 0, false},
      {QuadroLider, contextoLider(), lider("12.3.4"), false, 0, false},
      {QuadroLider, contextoLider(), lider("0x1A"), false, 0, false},
      {QuadroLider, contextoLider(), lider("inf"), false, 0, false},
      {QuadroLider, contextoLider(), lider(" -1.500"), true, -1.5, true},
      {QuadroLider, contextoLider(), lider("+12.5 "), true, 12.5, true},
      // The TOLEDO frame that once read as ten kilos.
      {QuadroToledo, contextoToledo(), STX + "0E 1e+003\r", false, 0, false},
      {QuadroToledo, contextoToledo(), toledo("E", "12E+03"), false, 0, false},
      {QuadroToledo, contextoToledo(), toledo("M", "1.2e01"), false, 0, false},
      {QuadroToledo, contextoToledo(), toledo("E", "-01234"), true, -1.234, true},
      {QuadroLibraTek, contextoLibraTek(), libratek("ST", "1.2e+01"), false, 0, false},
      {QuadroLibraTek, contextoLibraTek(), libratek("ST", "1.2.345"), false, 0, false},
      {QuadroLibraTek, contextoLibraTek(), libratek("ST", " 12.345"), true, 12.345, true},
      {QuadroDigitron, contextoDigitron(), digitron("S", "1e+003"), false, 0, false},
      {QuadroDigitron, contextoDigitron(), digitron("S", "01x345"), false, 0, false},
      {QuadroDigitron, contextoDigitron(), digitron("U", "1.2.34"), false, 0, false},
      {QuadroDigitron, contextoDigitron(), digitron("S", "-1.234"), true, -1.234, true},
  };
  for (const Caso& c : casos) {
    const QuadroBalanca q = c.quadro(c.frame, c.ctx.parametros, c.ctx.parametrizado);
    // All three values are compared for unread frames too: such a frame must give a weight of 0
    // and count as not stable. An unstable LibraTek line is among the unread, while the other
    // models still give its weight.
    EXPECT_EQ(q.lido, c.lido) << testing::PrintToString(c.frame);
    EXPECT_DOUBLE_EQ(q.peso, c.peso) << testing::PrintToString(c.frame);
    EXPECT_EQ(q.estavel, c.estavel) << testing::PrintToString(c.frame);
  }
}

// --- the scale file ---------------------------------------------------------

TEST(LeituraArquivoBalanca, LinhaPorModelo) {
  struct Caso {
    // For TOLEDO the weight is the six characters after the first three, and origem sets the
    // decimals: 001234 is 12.34 with "D" and 123.4 with "T". The other two models write the
    // decimal point themselves.
    const char* modelo;
    const char* origem;
    const char* linha;
    bool lido;
    double peso;
  } casos[] = {
      {"TOLEDO", "D", "xxx001234yy", true, 12.34}, {"TOLEDO", "T", "xxx001234yy", true, 123.4},
      {"LIDER", "D", "0012.345 kg", true, 12.345}, {"DIGITRON", "D", "  12.345", true, 12.345},
      {"LIDER", "D", "12,345", false, 0},          {"TOLEDO", "D", "xx", false, 0},
      {"TOLEDO", "D", "xxx1e+003y", false, 0},     {"LIDER", "D", "1.2e+001", false, 0},
      {"DIGITRON", "D", "  1E+001", false, 0},
      {"FILIZOLA", "D", "0012.345", true, 7.5},  // keeps the last weight
  };
  for (const Caso& c : casos) {
    LeituraContexto ctx = contexto();
    ctx.detalhesAbertos = false;
    EstadoLeitura e;
    // A last weight that no line contains, so that the row of the unknown model proves its 7.5
    // comes from the state and not from its line.
    e.nPeso = 7.5;
    const ResultadoArquivo r = LeituraArquivoBalanca(c.linha, c.modelo, c.origem, ctx, e);
    EXPECT_EQ(r.lido, c.lido) << c.modelo << " " << c.linha;
    if (c.lido) {
      EXPECT_DOUBLE_EQ(r.peso, c.peso) << c.modelo << " " << c.linha;
    }
  }
}

TEST(LeituraArquivoBalanca, TresLeiturasEBalancaVazia) {
  const LeituraContexto ctx = contexto();
  EstadoLeitura e;
  // Puts the state as after switching on: a box already on the scale counts as 0 until the scale
  // has been empty. Unlike the frame readings, the weight given back is then 0 too.
  LigaArquivoBalanca(e);
  struct Passo {
    const char* linha;
    Confirmacao confirmacao;
    double exibido;
  } passos[] = {
      {"0012.300", R, 0},                         // switched on with a box on: counts as 0
      {"0012.300", R, 0},    {"0000.000", R, 0},  // emptied: below the limit
      {"0012.300", R, 12.3}, {"0012.300", R, 12.3}, {"0012.300", A, 12.3},  // first and third equal
      {"0012.300", A, 12.3}, {"0012.400", A, 12.4},  // only the first and the third count
      {"0012.400", R, 12.4},                         // 12.3 and 12.4 differ by not exactly 0.1
  };
  // The three kept readings are filled in turn. The fourth 12.3 replaces the first, the 12.4 after
  // it replaces the second, which is not compared, and so is still accepted. The next 12.4
  // replaces the third, which then differs from the first.
  for (const Passo& p : passos) {
    const ResultadoArquivo r = LeituraArquivoBalanca(p.linha, "LIDER", "D", ctx, e);
    EXPECT_EQ(nome(r.confirmacao), nome(p.confirmacao)) << p.linha;
    EXPECT_EQ(r.pesagemAceita, p.confirmacao == A) << p.linha;
    // The button's flag follows each reading in both directions: a refusal puts it back to 0 after
    // an acceptance had set it.
    EXPECT_EQ(e.habilita_botao, p.confirmacao == A ? 1 : 0) << p.linha;
    EXPECT_DOUBLE_EQ(r.peso, p.exibido) << p.linha;
  }
}

TEST(LeituraArquivoBalanca, BalancaVaziaNuncaConfirma) {
  LeituraContexto ctx = contexto();
  // With validation off no minimum weight stands in the way, so the refusal has to come from the
  // zero itself. Six equal readings fill the three kept ones twice over.
  ctx.validaPesoMinimoMaximo = false;
  EstadoLeitura e;
  for (int i = 0; i < 6; ++i) {
    const ResultadoArquivo r = LeituraArquivoBalanca("0000.000", "LIDER", "D", ctx, e);
    EXPECT_EQ(r.confirmacao, R);
    EXPECT_FALSE(r.pesagemAceita);
    EXPECT_EQ(r.textoBruto, "0.000");
  }
}

TEST(LeituraArquivoBalanca, DiferencaDeUmDecimoSoExata) {
  LeituraContexto ctx = contexto();
  EstadoLeitura e;
  LeituraArquivoBalanca("0012.300", "LIDER", "D", ctx, e);
  LeituraArquivoBalanca("0012.350", "LIDER", "D", ctx, e);
  // 12.4 - 12.3 of the file's numbers is not exactly 0.1.
  EXPECT_EQ(LeituraArquivoBalanca("0012.400", "LIDER", "D", ctx, e).confirmacao, R);
  EXPECT_DOUBLE_EQ(PesoLiquidoArquivo(12.4, 0.4), 12.0);
  // A negative gross counts as 0 before the tare is taken off: 0 - 0.4 gives -0.4, where the plain
  // subtraction would give -1.4.
  EXPECT_DOUBLE_EQ(PesoLiquidoArquivo(-1.0, 0.4), -0.4);
}

TEST(PesoPadraoAutomatico, Condicoes) {
  // All four conditions must hold at once. Each row below spoils exactly one of them, so a
  // condition that was dropped would show in its own row.
  EXPECT_TRUE(PesoPadraoAutomatico(true, 1, "A", 1));
  EXPECT_FALSE(PesoPadraoAutomatico(false, 1, "A", 1));
  EXPECT_FALSE(PesoPadraoAutomatico(true, 0, "A", 1));
  EXPECT_FALSE(PesoPadraoAutomatico(true, 1, "M", 1));
  EXPECT_FALSE(PesoPadraoAutomatico(true, 1, "A", 0));
}

}  // namespace
