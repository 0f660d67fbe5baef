// The scale simulator's frames of each model, read back by the label
// screen's readings: the weight and the stability the simulator was set to.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <functional>

#include "labelling/u_impressaoetiquetas_leitura.h"
#include "models.h"
#include "peripherals/u_rotinabalanca.h"
#include "scalesim.h"

namespace {

using labelling::QuadroBalanca;
using scalesim::Reading;

// The demo plant's station layout of each model (the simulator's defaults).
TParametrizacaoPeriferico layout(int inicio, int fim, int decimais, int posEstab = 0, int posPeso = 0,
                                 int tamanho = 0) {
  TParametrizacaoPeriferico p;
  p.CaracterInicio = inicio;
  p.CaracterFim = fim;
  // The stable and oscillating letters are the same in every row, so the callers pass only what
  // differs between models: the framing characters, the decimals and the positions.
  p.CaracterEstab = QStringLiteral("E");
  p.CaracterOsc = QStringLiteral("I");
  p.NumeroDecimais = decimais;
  p.PosicoesInicioEstab = posEstab;
  p.PosicoesInicioPeso = posPeso;
  p.TamanhoString = tamanho;
  return p;
}

using Reader = std::function<QuadroBalanca(const QString&, const TParametrizacaoPeriferico&, bool)>;

// One row pairs a model name, which picks the simulator's formatter, with the reading that has to
// understand its frames. Two rows of the same name get the same kind of frame and differ only in
// the station settings handed to the reading.
struct Model {
  const char* name;
  Reader read;
  TParametrizacaoPeriferico station;
  bool parametrizado;
  // Used twice: the expected weight is rounded to it, and a tenth of it is the tolerance.
  double step;         // the smallest weight the frame carries
  bool readsUnstable;  // the reading reports unstable frames (LIBRATEK ignores them)
  // When false, the reading gives the magnitude only: -1.5 is expected back as 1.5.
  bool keepsSign;
};

const Model models[] = {
    {"LIDER", labelling::QuadroLider, layout(2, 3, 3), true, 0.001, true, true},
    {"LIDER", labelling::QuadroLider, layout(0, 0, 0), false, 0.001, true, true},  // STX, ETX and "I"
    {"TOLEDO", labelling::QuadroToledo, layout(2, 3, 2), true, 0.01, true, false},
    {"TOLEDO", labelling::QuadroToledo, layout(2, 3, 0), false, 0.01, true, false},  // hundredths
    {"LIBRATEK", labelling::QuadroLibraTek, layout(2, 3, 0), true, 0.001, false, true},
    {"DIGITRON", labelling::QuadroDigitron, layout(2, 3, 3, 2, 3, 6), true, 0.001, true, true},
};

TEST(SimulatorFrames, EachModelReadsBackTheWeightAndStability) {
  // -1.5 is the one weight that tells the models with keepsSign apart from the others.
  const double weights[] = {12.345, 0.0, 1.5, 24.68, 250.0, -1.5};
  for (const Model& m : models) {
    const auto formatter = scalesim::formatterForModel(QString::fromLatin1(m.name));
    ASSERT_TRUE(formatter) << m.name;
    for (const double w : weights) {
      for (const bool stable : {true, false}) {
        const QByteArray frame = formatter->format({w, stable});
        SCOPED_TRACE(std::string(m.name) + (m.parametrizado ? " configured " : " unconfigured ") +
                     frame.toStdString());
        // Latin-1 turns each byte into exactly one character, control characters included, so
        // positions in the string match positions in the frame.
        const QuadroBalanca q = m.read(QString::fromLatin1(frame), m.station, m.parametrizado);
        // For such a model only the refusal is checked; the weight and stability of an unread
        // frame are not looked at.
        if (!stable && !m.readsUnstable) {
          EXPECT_FALSE(q.lido);
          continue;
        }
        ASSERT_TRUE(q.lido);
        // The magnitude is rounded first and the sign put back after. With a step of 0.01, -1.5
        // becomes 150 steps, then 1.5, and stays positive for TOLEDO.
        const double size = std::round(std::fabs(w) / m.step) * m.step;
        const double expected = (w < 0 && m.keepsSign) ? -size : size;
        // A tenth of a step lets floating-point noise through but fails a reading that is one unit
        // off in its last digit.
        EXPECT_NEAR(q.peso, expected, m.step / 10);
        EXPECT_EQ(q.estavel, stable);
      }
    }
  }
}

// The generic layout of the label station: read by the station's parser.
TEST(SimulatorFrames, TheGenericLayoutReadsBackThroughTheStationParser) {
  peripherals::TBalanca b;
  // One stability character at position 1, then six weight characters from position 2, the last
  // three of them decimals.
  b.FPosicaoCaracterEstabilizacao = 1;
  b.FCaracterPesoEstavel = QStringLiteral("S");
  b.FPosicaoInicioPeso = 2;
  b.FTamanhoPeso = 6;
  b.FCasasDecimaisPeso = 3;
  b.FUtilizaEstabilizacaoBalanca = 1;
  const auto formatter = scalesim::formatterForModel(QStringLiteral("generic"));
  ASSERT_TRUE(formatter);
  const Reading readings[] = {{12.345, true}, {12.345, false}, {0, true}, {99.999, true}, {3.2, false}};
  // The same parser object takes all the readings, so each frame has to replace what the one
  // before it left. The first two differ in stability alone.
  for (const Reading& r : readings) {
    const QByteArray frame = formatter->format(r);
    SCOPED_TRACE(frame.toStdString());
    b.processarString(rtl::Variant(QString::fromLatin1(frame)));
    EXPECT_TRUE(b.FStringProcessada);
    EXPECT_NEAR(b.FPeso, r.weight, 0.0001);
    EXPECT_EQ(b.FPesoEstavel, r.stable);
  }
}

// The scale file as the scale program leaves it, read by the screen's
// scale-file reading of each model.
TEST(SimulatorFrames, TheScaleFileReadsBackPerModel) {
  struct Case {
    const char* model;
    double weight;
    const char* origem;
    double read;
  } cases[] = {
      {"TOLEDO", 12.34, "D", 12.34},  {"TOLEDO", 12.3, "T", 12.3}, {"TOLEDO", 0, "D", 0},
      {"LIDER", 12.345, "D", 12.345}, {"DIGITRON", 7.5, "D", 7.5}, {"LIDER", 1234.5, "D", 1234.5},
  };
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("peso.txt"));
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.model) + " " + std::to_string(c.weight));
    // The origin letter drives both sides: "T" becomes the writer's flag here and is passed as it
    // stands to the reading below.
    ASSERT_TRUE(scalesim::writeScaleFile(path, QString::fromLatin1(c.model), c.weight,
                                         QLatin1String(c.origem) == u"T"));
    // The file object lives for one pass of the loop, so it is closed before the next case writes
    // to the same path.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Only the first line is read, so a write that appended would show the first case's weight
    // again. Trimming drops the line end before the parse.
    const QString line = QString::fromLatin1(f.readLine()).trimmed();
    // A fresh context and state for each case keep one reading from influencing the next.
    labelling::LeituraContexto ctx;
    labelling::EstadoLeitura estado;
    const labelling::ResultadoArquivo r = labelling::LeituraArquivoBalanca(
        line, QString::fromLatin1(c.model), QString::fromLatin1(c.origem), ctx, estado);
    ASSERT_TRUE(r.lido) << line.toStdString();
    EXPECT_NEAR(r.peso, c.read, 0.0001);
  }
  EXPECT_FALSE(scalesim::writeScaleFile(path, QStringLiteral("LIBRATEK"), 1.0));  // no file of that model
}

}  // namespace
