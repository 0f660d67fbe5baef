/*
 * Checks how a scale's serial text becomes a weight. geraStringLeitura collects chunks in
 * FStringSerial and cuts frames out of them; processarString then reads one frame into a weight, a
 * stable flag and a repetition counter. The parser is set up through its public fields before the
 * first frame, mostly by configura. Single-frame tables use a fresh parser, while the sequence
 * tables keep one parser, because the last weight, last stability and counter carry over from
 * frame to frame. The closing test runs both stages in a row.
 */
#include <gtest/gtest.h>

#include <QStringList>
#include <climits>
#include <ostream>
#include <vector>

#include "peripherals/u_rotinabalanca.h"

using peripherals::TBalanca;

// Frames hold control characters: show them escaped.
void PrintTo(const QString& s, std::ostream* os) {
  *os << '"';
  // std::hex stays set on a stream, so std::dec has to follow it; otherwise later numbers in the
  // same failure message would print in hexadecimal.
  for (const QChar c : s) {
    if (c.unicode() >= 0x20 && c.unicode() < 0x7f)
      *os << static_cast<char>(c.unicode());
    else
      *os << "\\x" << std::hex << static_cast<unsigned>(c.unicode()) << std::dec;
  }
  *os << '"';
}

namespace {

// The defaults describe a frame such as S012345kg. Positions count from 1, so the stability
// character is the S at 1, the weight field is the six characters 012345 at 2 to 7, and three
// decimals make it 12.345.
struct Layout {
  int inicioPeso = 2;
  int tamanhoPeso = 6;
  int decimais = 3;
  int posEstab = 1;
  const char* caracterEstab = "S";
  // With 1 the stability character decides, with 0 the number of equal readings does. Another
  // value, such as 2, never gives a stable weight unless the PRT1 flag is set.
  int modo = 1;  // FUtilizaEstabilizacaoBalanca
  // Repetitions needed in mode 0. The first reading of a weight is not a repetition, so 3 means
  // stable on the fourth equal frame.
  int verificacoes = 0;
  // Zero switches the length check off in processarString, so frames of differing lengths, even an
  // empty one, are processed.
  int tamanhoBuffer = 0;
  // When set, a weight that can be read is stable at once, without repetitions; an unreadable one
  // still is not.
  bool prt1 = false;
};

// Sets the configuration and leaves the running state (weight, counter, stability) alone.
// FCaracterInicioString is not part of Layout, so a stream test that calls this must set the start
// character itself.
void configura(TBalanca& b, const Layout& l) {
  b.FPosicaoInicioPeso = l.inicioPeso;
  b.FTamanhoPeso = l.tamanhoPeso;
  b.FCasasDecimaisPeso = l.decimais;
  b.FPosicaoCaracterEstabilizacao = l.posEstab;
  b.FCaracterPesoEstavel = QString::fromLatin1(l.caracterEstab);
  b.FUtilizaEstabilizacaoBalanca = l.modo;
  b.FQuantidadeVerificacoesPeso = l.verificacoes;
  b.FTamanhoBuffer = l.tamanhoBuffer;
  b.FUtilizaProtocoloPrt1 = l.prt1;
}

// The weight field starts at the first character and stability needs one repetition. On a fresh
// parser the previous weight is 0, so a nonzero weight comes out unstable, while 000000 already
// counts as a repetition and is stable.
Layout campoInteiro(int tamanho, int decimais) {
  Layout l;
  l.inicioPeso = 1;
  l.tamanhoPeso = tamanho;
  l.decimais = decimais;
  l.posEstab = 0;
  l.modo = 0;
  l.verificacoes = 1;
  return l;
}

}  // namespace

// These starting values are relied on by the tables below: a previous weight of 0 and a counter of
// 0 decide what the first frame yields.
TEST(TBalanca, CreateStartsEmpty) {
  TBalanca b;
  EXPECT_EQ(b.FPeso, 0.0);
  EXPECT_EQ(b.FPesoAnterior, 0.0);
  EXPECT_FALSE(b.FPesoEstavel);
  EXPECT_FALSE(b.FStringProcessada);
  EXPECT_FALSE(b.FPesoEstavelAnterior);
  EXPECT_FALSE(b.FUtilizaProtocoloPrt1);
  EXPECT_EQ(b.QuantidadeVezesPesoVerificado, 0);
  EXPECT_EQ(b.FTamanhoBuffer, 0);
  EXPECT_EQ(b.FCaracterInicioString, 0);
  EXPECT_TRUE(b.FStringSerial.isEmpty());
  EXPECT_TRUE(b.FCaracterPesoEstavel.isEmpty());
}

// One frame on a fresh parser (previous weight 0, not stable).
struct FrameCase {
  const char* nome;
  Layout layout;
  const char* frame;
  double peso;
  bool estavel;
  // False just when the length check rejects the frame. An unreadable weight still counts as
  // processed, so this flag does not tell whether the weight is new.
  bool processada;
};

// Without this overload gtest would describe a failing parameter by dumping its bytes.
void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.nome; }

class FrameUnico : public ::testing::TestWithParam<FrameCase> {};

// fromLatin1 maps each byte to the code point of the same number, so the byte b2 in the table
// reaches the parser as one character that is not an ASCII digit.
TEST_P(FrameUnico, PesoEstabilidade) {
  const FrameCase& c = GetParam();
  TBalanca b;
  configura(b, c.layout);
  b.processarString(QString::fromLatin1(c.frame));
  // This comparison tolerates a few units in the last place; the next one does not. A weight
  // scaled by an inexact factor such as 0.001 could pass here and still differ from the literal
  // 12.345.
  EXPECT_DOUBLE_EQ(b.FPeso, c.peso);
  EXPECT_EQ(b.FPeso, c.peso) << "the weight is the decimal number as written";
  EXPECT_EQ(b.FPesoEstavel, c.estavel);
  EXPECT_EQ(b.FStringProcessada, c.processada);
}

// A frame shorter than tamanhoBuffer is rejected and a longer one is cut to it before anything is
// read. With 20, the 15 characters of S012345kg, CR, LF, 1234 are refused. With 5, S012345kg
// becomes S0123 and the weight 0123 gives 0.123. With 9, a stability character at position 10 is
// cut away.
Layout comBuffer(int tamanhoBuffer, int posEstab = 1) {
  Layout l;
  l.tamanhoBuffer = tamanhoBuffer;
  l.posEstab = posEstab;
  return l;
}

// A start of zero or less counts as 1: start -4 with size 2 reads 12 from 123. A start past the
// end, or a size of 0, leaves no field and so no readable weight.
Layout comInicio(int inicio, int tamanho) {
  Layout l = campoInteiro(tamanho, 0);
  l.inicioPeso = inicio;
  return l;
}

INSTANTIATE_TEST_SUITE_P(
    Casos, FrameUnico,
    ::testing::Values(
        FrameCase{"LayoutPadrao", Layout{}, "S012345kg\r\n", 12.345, true, true},
        FrameCase{"SemCaracterEstab", Layout{}, "M012345kg\r\n", 12.345, false, true},
        FrameCase{"PontoSemDecimais", campoInteiro(6, 0), "12.345", 12345.0, false, true},
        FrameCase{"PontoTresDecimais", campoInteiro(6, 3), "12.345", 12.345, false, true},
        FrameCase{"VirgulaEPontoRemovidos", campoInteiro(7, 0), "1,234.5", 12345.0, false, true},
        FrameCase{"SegundoPontoDecimal", campoInteiro(7, 0), "12.34.5", 1234.5, false, true},
        FrameCase{"SegundoPontoComDecimais", campoInteiro(7, 2), "12.34.5", 12.345, false, true},
        FrameCase{"BrancosAEsquerda", campoInteiro(7, 3), "  12345", 12.345, false, true},
        FrameCase{"BrancosADireita", campoInteiro(7, 3), "12345  ", 12.345, false, true},
        FrameCase{"ZerosRepetemOInicial", campoInteiro(6, 3), "000000", 0.0, true, true},
        FrameCase{"CampoMaiorQueFrame", campoInteiro(10, 1), "0125", 12.5, false, true},
        FrameCase{"InicioZeroContaComoUm", comInicio(0, 3), "123", 123.0, false, true},
        FrameCase{"InicioNegativoContaComoUm", comInicio(-4, 2), "123", 12.0, false, true},
        // Unreadable weights: previous weight (0 here), never stable.
        FrameCase{"Sinal", Layout{}, "S-12345kg", 0.0, false, true},
        FrameCase{"Letra", Layout{}, "S01A345kg", 0.0, false, true},
        FrameCase{"Expoente", campoInteiro(6, 0), "1e+003", 0.0, false, true},
        FrameCase{"ExpoenteMaiusculo", campoInteiro(5, 0), "12E03", 0.0, false, true},
        FrameCase{"BrancoEntreDigitos", Layout{}, "S012 45kg", 0.0, false, true},
        FrameCase{"TresPontos", campoInteiro(7, 0), "1.2.3.4", 0.0, false, true},
        FrameCase{"DuasVirgulas", campoInteiro(5, 0), "1,2,3", 0.0, false, true},
        FrameCase{"SoBrancos", Layout{}, "S      kg", 0.0, false, true},
        FrameCase{"SoPonto", campoInteiro(3, 0), " . ", 0.0, false, true},
        FrameCase{"Sobrecarga", Layout{}, "S OL   kg", 0.0, false, true},
        FrameCase{"Tabulacao", campoInteiro(4, 0), "\t123", 0.0, false, true},
        FrameCase{"DigitoNaoAscii", campoInteiro(3, 0), "1\xb2" "3", 0.0, false, true},
        FrameCase{"PosicaoAlemDoFrame", comInicio(20, 5), "S012345kg", 0.0, false, true},
        FrameCase{"TamanhoZero", comInicio(1, 0), "S012345kg", 0.0, false, true},
        FrameCase{"FrameVazio", Layout{}, "", 0.0, false, true},
        // Line ends: the weight position skips them, the stability position counts them.
        FrameCase{"LinhaNoInicio", Layout{}, "\nS012345kg\r", 12.345, false, true},
        FrameCase{"LinhaNoInicioEstabContada", comBuffer(0, 2), "\nS012345kg\r", 12.345, true, true},
        FrameCase{"CRLFNoMeio", Layout{}, "S012\r\n345kg", 12.345, true, true},
        // Frame length gate.
        FrameCase{"FrameCurtoRejeitado", comBuffer(20), "S012345kg\r\n1234", 0.0, false, false},
        FrameCase{"FrameDoTamanho", comBuffer(11), "S012345kg\r\n", 12.345, true, true},
        FrameCase{"FrameLongoCortado", comBuffer(5), "S012345kg\r\n", 0.123, true, true},
        FrameCase{"CorteTiraCaracterEstab", comBuffer(9, 10), "S012345kgS", 12.345, false, true}),
    [](const ::testing::TestParamInfo<FrameCase>& i) { return std::string(i.param.nome); });

TEST(TBalanca, VariantNumericoEVazio) {
  TBalanca b;
  configura(b, campoInteiro(10, 3));
  // A number is read through its text, 12345, and the configured three decimals still apply.
  b.processarString(rtl::Variant(12345));
  EXPECT_EQ(b.FPeso, 12.345);
  // A null value acts like an unreadable frame: the last weight stays and stability is lost.
  b.processarString(rtl::Variant::null());
  EXPECT_EQ(b.FPeso, 12.345);
  EXPECT_FALSE(b.FPesoEstavel);
}

TEST(TBalanca, DecimaisExtremosNaoQuebram) {
  TBalanca b;
  configura(b, campoInteiro(6, 0));
  b.processarString(QStringLiteral("000125"));
  EXPECT_EQ(b.FPeso, 125.0);
  // The two limits cover arithmetic on the setting itself, since INT_MIN has no positive
  // counterpart in an int; 400 and -400 fit an int but need powers of ten outside the range of a
  // double.
  for (const int decimais : {INT_MAX, INT_MIN, 400, -400}) {
    b.FCasasDecimaisPeso = decimais;
    b.processarString(QStringLiteral("000125"));
    EXPECT_EQ(b.FPeso, 125.0) << decimais << ": out of range keeps the last weight";
    EXPECT_FALSE(b.FPesoEstavel);
  }
  // A small negative count is valid and multiplies: 125 times 10 to the power 2 is 12500.
  b.FCasasDecimaisPeso = -2;
  b.processarString(QStringLiteral("000125"));
  EXPECT_EQ(b.FPeso, 12500.0);
}

// A sequence of frames on one parser: weight, stability and repetition
// counter after each.
struct Passo {
  const char* frame;
  double peso;
  bool estavel;
  // Equal weights in a row after the first, so four equal frames end at 3. A different weight or
  // an unreadable frame puts it back to 0.
  int repeticoes;
};

struct SequenciaCase {
  const char* nome;
  Layout layout;
  std::vector<Passo> passos;
};

void PrintTo(const SequenciaCase& c, std::ostream* os) { *os << c.nome; }

// The layout keeps the S setting at position 1, but mode 0 ignores it, so the frames in these
// sequences may start with M.
Layout modoRepeticao(int verificacoes, bool prt1 = false, int modo = 0) {
  Layout l;
  l.modo = modo;
  l.verificacoes = verificacoes;
  l.prt1 = prt1;
  return l;
}

class Sequencia : public ::testing::TestWithParam<SequenciaCase> {};

// One parser receives all the steps in order, so a step's expected values depend on the steps
// before it; inserting or moving one changes the counts that follow.
TEST_P(Sequencia, PesoEstabilidadeRepeticoes) {
  const SequenciaCase& c = GetParam();
  TBalanca b;
  configura(b, c.layout);
  int i = 0;
  for (const Passo& p : c.passos) {
    SCOPED_TRACE(testing::Message() << "frame " << i++ << " \"" << p.frame << "\"");
    b.processarString(QString::fromLatin1(p.frame));
    EXPECT_EQ(b.FPeso, p.peso);
    EXPECT_EQ(b.FPesoEstavel, p.estavel);
    EXPECT_EQ(b.QuantidadeVezesPesoVerificado, p.repeticoes);
    // After each step the previous weight equals the displayed one, also when an unreadable frame
    // kept the old value. That is why the next good frame with the same weight counts as
    // repetition 1.
    EXPECT_EQ(b.FPesoAnterior, p.peso);
  }
}

// The counter runs in mode 1 too, where it decides nothing: three M frames reach 2 without being
// stable, then the S frame is stable at 3, and a lower-case s is not accepted. With three
// verifications, an unreadable frame after a stable reading sets the counter to 0, so stability
// has to be earned again from 1.
INSTANTIATE_TEST_SUITE_P(
    Casos, Sequencia,
    ::testing::Values(
        SequenciaCase{"Modo0EstavelNaQuartaLeituraIgual",
                      modoRepeticao(3),
                      {{"M012345kg", 12.345, false, 0},
                       {"M012345kg", 12.345, false, 1},
                       {"M012345kg", 12.345, false, 2},
                       {"M012345kg", 12.345, true, 3},
                       {"M012345kg", 12.345, true, 4},
                       {"M012346kg", 12.346, false, 0},
                       {"M012345kg", 12.345, false, 0}}},
        SequenciaCase{"PrimeiroZeroContaComoRepeticao", modoRepeticao(1), {{"M000000kg", 0.0, true, 1}}},
        SequenciaCase{"Modo1SemCaracterEstabNuncaEstavel",
                      Layout{},
                      {{"M012345kg", 12.345, false, 0},
                       {"M012345kg", 12.345, false, 1},
                       {"M012345kg", 12.345, false, 2},
                       {"S012345kg", 12.345, true, 3},
                       {"s012345kg", 12.345, false, 4}}},
        SequenciaCase{"ModoDesconhecidoNaoEstavel",
                      modoRepeticao(1, false, 2),
                      {{"S012345kg", 12.345, false, 0}, {"S012345kg", 12.345, false, 1}}},
        SequenciaCase{"Protocolo1SempreEstavelQuandoLido",
                      modoRepeticao(0, true),
                      {{"M012345kg", 12.345, true, 0},
                       {"M012346kg", 12.346, true, 0},
                       {"M-12346kg", 12.346, false, 0},
                       {"M012346kg", 12.346, true, 1}}},
        // Frames whose weight cannot be read keep the last weight on display
        // but are never a stable reading, in any mode: a stream of them must
        // neither turn the last weight stable nor keep it stable.
        SequenciaCase{"InvalidoModo0NaoContaComoRepeticao",
                      modoRepeticao(3),
                      {{"M012345kg", 12.345, false, 0},
                       {"M-12345kg", 12.345, false, 0},
                       {"M OL   kg", 12.345, false, 0},
                       {"M-12345kg", 12.345, false, 0},
                       {"M-12345kg", 12.345, false, 0},
                       {"M-12345kg", 12.345, false, 0},
                       {"M012345kg", 12.345, false, 1},
                       {"M012345kg", 12.345, false, 2},
                       {"M012345kg", 12.345, true, 3},
                       {"MXXXXXXkg", 12.345, false, 0},
                       {"M012345kg", 12.345, false, 1}}},
        SequenciaCase{"InvalidoModo1IgnoraCaracterEstab",
                      Layout{},
                      {{"S012345kg", 12.345, true, 0},
                       {"S-00001kg", 12.345, false, 0},
                       {"S OL   kg", 12.345, false, 0},
                       {"S012345kg", 12.345, true, 1}}},
        // A frame cut short is rejected: previous weight and stability, which
        // after an unreadable frame is "not stable".
        SequenciaCase{"CurtoMantemEstabilidadeAnterior",
                      comBuffer(9),
                      {{"S012345kg", 12.345, true, 0},
                       {"S0123", 12.345, true, 0},
                       {"S-12345kg", 12.345, false, 0},
                       {"S0123", 12.345, false, 0},
                       {"S012000kg", 12.0, true, 0}}}),
    [](const ::testing::TestParamInfo<SequenciaCase>& i) { return std::string(i.param.nome); });

TEST(TBalancaSequencia, Modo0SemVerificacoesNuncaEstavel) {
  // A bare test of counter against limit would hold immediately for these values, as 0 is not less
  // than 0 or -1.
  for (const int verificacoes : {0, -1}) {
    SCOPED_TRACE(verificacoes);
    TBalanca b;
    configura(b, modoRepeticao(verificacoes));
    for (int i = 0; i < 10; ++i) {
      b.processarString(QStringLiteral("M012345kg"));
      EXPECT_FALSE(b.FPesoEstavel);
      EXPECT_TRUE(b.FStringProcessada);
    }
    // The first of the ten frames changes the weight from 0 to 12.345; the other nine repeat it.
    EXPECT_EQ(b.QuantidadeVezesPesoVerificado, 9);
  }
}

// One character of the frame is compared with the setting, so SS cannot match even though the
// frame has S at position 1. The weight is read all the same.
TEST(TBalancaSequencia, Modo1CaracterEstabVazioOuLongoNuncaEstavel) {
  for (const char* c : {"", "SS"}) {
    TBalanca b;
    Layout l;
    l.caracterEstab = c;
    configura(b, l);
    b.processarString(QStringLiteral("S012345kg"));
    EXPECT_FALSE(b.FPesoEstavel) << '"' << c << '"';
    EXPECT_EQ(b.FPeso, 12.345);
  }
}

TEST(TBalancaSequencia, Modo1PosicaoEstabForaDoFrame) {
  // The frame has nine characters, so these lie just before, far after and just past it. Unlike
  // the weight start, a position of 0 or less is not taken as 1.
  for (const int pos : {0, -1, 10, 1000}) {
    TBalanca b;
    Layout l;
    l.posEstab = pos;
    configura(b, l);
    // S stands at both ends, so moving a bad position to the nearest valid one would wrongly
    // report a stable weight.
    b.processarString(QStringLiteral("S012345kS"));
    EXPECT_FALSE(b.FPesoEstavel) << pos;
    EXPECT_TRUE(b.FStringProcessada);
  }
}

TEST(TBalancaSequencia, FrameCurtoNaoEProcessado) {
  TBalanca b;
  configura(b, comBuffer(9));
  b.processarString(QStringLiteral("S012000kg"));
  b.processarString(QStringLiteral("S01"));
  // The only sign of the rejection: weight, previous weight and stability all still come from the
  // frame before, so a caller must check this flag to know whether the reading is new.
  EXPECT_FALSE(b.FStringProcessada);
  EXPECT_EQ(b.FPeso, 12.0);
  EXPECT_EQ(b.FPesoAnterior, 12.0);
  EXPECT_TRUE(b.FPesoEstavel);
}

TEST(TBalancaSequencia, ContadorSatura) {
  TBalanca b;
  configura(b, modoRepeticao(3));
  b.processarString(QStringLiteral("M012345kg"));
  // One more increment would overflow a signed int. The counter must stay at its maximum, because
  // a wrapped negative value would fall below the required 3 and drop stability.
  b.QuantidadeVezesPesoVerificado = INT_MAX;
  b.processarString(QStringLiteral("M012345kg"));
  EXPECT_EQ(b.QuantidadeVezesPesoVerificado, INT_MAX);
  EXPECT_TRUE(b.FPesoEstavel);
}

// ---- stream assembly

namespace {

// In a string literal, \x02 followed by digits such as 01 would be read as one longer escape;
// building the character from its code lets the tests join it to digits.
QString stx() { return QString(QChar(2)); }

// Every frame the buffer holds now: the first call with the chunk, then with
// nothing until it returns nothing.
QStringList alimenta(TBalanca& b, const QString& chunk) {
  QStringList frames;
  // The chunk is passed once, since passing it again would append it to the buffer a second time.
  for (QString f = b.geraStringLeitura(chunk); !f.isEmpty(); f = b.geraStringLeitura(QString()))
    frames << f;
  return frames;
}

}  // namespace

TEST(TBalancaStream, ExemploComInicio2ETamanho10) {
  TBalanca b;
  b.FCaracterInicioString = 2;
  b.FTamanhoBuffer = 10;
  EXPECT_EQ(b.geraStringLeitura(QStringLiteral("xx")), QString());
  EXPECT_EQ(b.geraStringLeitura(stx()), QString());
  // The start character is neither returned nor counted. Of the twelve characters after it, ten
  // form the frame and AB waits in the buffer for the next start character.
  EXPECT_EQ(b.geraStringLeitura(QStringLiteral("0123456789AB")), QStringLiteral("0123456789"));
  EXPECT_EQ(b.FStringSerial, QStringLiteral("AB"));
}

TEST(TBalancaStream, SemCaracterInicioGuardaUltimos200) {
  TBalanca b;
  b.FCaracterInicioString = 2;
  b.FTamanhoBuffer = 10;
  QString todos;
  for (int i = 0; i < 30; ++i) {
    // Nine characters with a running number, so the 30 chunks give 270 characters and a tail taken
    // from the wrong place would not match.
    const QString chunk = QStringLiteral("%1abcdef").arg(i, 3, 10, QLatin1Char('0'));
    todos += chunk;
    EXPECT_EQ(b.geraStringLeitura(chunk), QString());
    EXPECT_LE(b.FStringSerial.size(), 200);
  }
  EXPECT_EQ(b.FStringSerial, todos.right(200));
}

TEST(TBalancaStream, FrameIncompletoDescartaAntesDoInicio) {
  TBalanca b;
  b.FCaracterInicioString = 2;
  b.FTamanhoBuffer = 5;
  EXPECT_EQ(b.geraStringLeitura(QStringLiteral("lixo") + stx() + QStringLiteral("01")), QString());
  // Text before the start character is dropped, but the start character stays, because the next
  // call needs it to find where the frame begins.
  EXPECT_EQ(b.FStringSerial, stx() + QStringLiteral("01"));
  EXPECT_EQ(b.geraStringLeitura(QStringLiteral("234") + stx()), QStringLiteral("01234"));
  EXPECT_EQ(b.FStringSerial, stx());
}

// FTamanhoBuffer keeps its initial 0, which here stands for 25 characters, whereas processarString
// takes 0 as no length check. The first chunk brings 24, so the frame comes out with the next
// character.
TEST(TBalancaStream, TamanhoZeroUsa25) {
  TBalanca b;
  b.FCaracterInicioString = 'I';
  const QString frame = QStringLiteral("0123456789012345678901234");
  EXPECT_EQ(b.geraStringLeitura(QStringLiteral("I") + frame.left(24)), QString());
  EXPECT_EQ(b.geraStringLeitura(frame.right(1) + QStringLiteral("xyz")), frame);
  EXPECT_EQ(b.FStringSerial, QStringLiteral("xyz"));
}

TEST(TBalancaStream, FrameMaiorQueOLimiteAindaSaiInteiro) {
  TBalanca b;
  b.FCaracterInicioString = 2;
  b.FTamanhoBuffer = 250;
  const QString frame = QString(250, QLatin1Char('7'));
  QString recebido;
  const QString stream = QStringLiteral("ruido") + stx() + frame;
  // The stream is 5 + 1 + 250 = 256 characters, or 16 chunks of 16, and the last chunk completes
  // the frame. The 200-character cap must not trim a buffer that already holds a start character.
  for (qsizetype i = 0; i < stream.size(); i += 16) recebido += b.geraStringLeitura(stream.mid(i, 16));
  EXPECT_EQ(recebido, frame);
}

TEST(TBalancaStream, CodigoInicioForaDaFaixaNuncaAcha) {
  for (const int codigo : {-1, 0x10000}) {
    TBalanca b;
    b.FCaracterInicioString = codigo;
    b.FTamanhoBuffer = 3;
    // A QChar holds 16 bits, so -1 cut to that size would equal 0xFFFF, the first character here,
    // and would wrongly find a frame.
    EXPECT_EQ(b.geraStringLeitura(QString(QChar(0xFFFF)) + stx() + QStringLiteral("abcdef")), QString());
  }
}

TEST(TBalancaStream, MesmosFramesEmQualquerCorte) {
  // A realistic stream: frames with their line ends and noise between them,
  // short enough that the buffer cap never applies.
  const QStringList frames = {QStringLiteral("S012345kg\r\n"), QStringLiteral("M012300kg\r\n"),
                              QStringLiteral("S000000kg\r\n"), QStringLiteral("S-00010kg\r\n"),
                              QStringLiteral("S999999kg\r\n"), QStringLiteral("S012345kg\r\n")};
  // Six characters of noise plus six blocks of 14 (start, 11 for the frame, 2 of noise) make 90,
  // well under the cap.
  QString stream = QStringLiteral("\r\nlixo");
  for (const QString& f : frames) stream += stx() + f + QStringLiteral("~\r");
  ASSERT_LT(stream.size(), 200);

  // A new parser for every run, so nothing left in FStringSerial by one way of cutting reaches the
  // next.
  auto novo = [] {
    TBalanca b;
    b.FCaracterInicioString = 2;
    b.FTamanhoBuffer = 11;
    return b;
  };
  {
    TBalanca b = novo();
    EXPECT_EQ(alimenta(b, stream), frames);
  }
  // Both ends are included, so the first or the second part is empty once. Other cuts fall inside
  // a frame, inside its line end or right after a start character.
  for (qsizetype corte = 0; corte <= stream.size(); ++corte) {
    TBalanca b = novo();
    QStringList obtidos = alimenta(b, stream.left(corte));
    obtidos += alimenta(b, stream.mid(corte));
    EXPECT_EQ(obtidos, frames) << "cut at " << corte;
  }
  // Runs from one character at a time up to the whole stream in a single chunk.
  for (qsizetype passo = 1; passo <= stream.size(); ++passo) {
    TBalanca b = novo();
    QStringList obtidos;
    for (qsizetype i = 0; i < stream.size(); i += passo) obtidos += alimenta(b, stream.mid(i, passo));
    EXPECT_EQ(obtidos, frames) << "chunks of " << passo;
  }
}

TEST(TBalancaStream, StreamParaPeso) {
  TBalanca b;
  Layout l;
  // The same length serves both stages: it tells geraStringLeitura where to cut and is the minimum
  // processarString accepts, so a frame from the first always passes the second.
  l.tamanhoBuffer = 11;
  configura(b, l);
  b.FCaracterInicioString = 2;
  EXPECT_EQ(b.geraStringLeitura(QStringLiteral("zz") + stx() + QStringLiteral("S0123")), QString());
  // Five characters arrived before and six arrive now, which completes the eleven. The trailing
  // start character belongs to the next frame.
  const QString frame = b.geraStringLeitura(QStringLiteral("45kg\r\n") + stx());
  ASSERT_EQ(frame, QStringLiteral("S012345kg\r\n"));
  b.processarString(frame);
  EXPECT_EQ(b.FPeso, 12.345);
  EXPECT_TRUE(b.FPesoEstavel);
  EXPECT_TRUE(b.FStringProcessada);
}
