// One station of the simulated shift, in a process of its own as a real
// station is: the harness attached to the shift's shared database, its own
// scale and reader simulators and printer sink, and the operator's script
// for its role. The shift (shift_e2e_test) starts one per station with
//   KOVAR_SHIFT_DIR      the shift's folder: barriers, sinks, reports
//   KOVAR_SHIFT_CLUSTER  the cluster's folder   KOVAR_SHIFT_DB  its database
//   KOVAR_SHIFT_STATION  the station            KOVAR_SHIFT_PIECES  pieces/boxes
//   KOVAR_SHIFT_FIRST    the first slaughter record of the station's pieces
// and --gtest_filter=Shift.<Role>. Between two pieces the station may wait
// at a barrier (the database restarted meanwhile). What it did goes to
// <dir>/<station>.report, one "key value" a line.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <dlfcn.h>

#include "host/host.h"
#include "etiquetas_planta.h"
#include "labelstation.h"
#include "pesagem_planta.h"
#include "printersink.h"
#include "scalesim.h"
#include "testsupport/plant.h"
#include "ui/stallmeter.h"

namespace {

using pesagemplanta::Estacao;
using pesagemplanta::etiquetas;
using pesagemplanta::pesa;
using pesagemplanta::tecla;
using pesagemplanta::texto;
using testsupport::Plant;

QString env(const char* name) {
  const QString v = qEnvironmentVariable(name);
  if (v.isEmpty()) ADD_FAILURE() << name << " is not set (the shift starts this program)";
  return v;
}

int envInt(const char* name, int otherwise) {
  bool ok = false;
  const int v = qEnvironmentVariable(name).toInt(&ok);
  return ok ? v : otherwise;
}

class Station {
 public:
  Station()
      : dir_(env("KOVAR_SHIFT_DIR")),
        station_(env("KOVAR_SHIFT_STATION")),
        plant_(station_, {env("KOVAR_SHIFT_CLUSTER"), env("KOVAR_SHIFT_DB"), dir_ + u'/' + station_ + QStringLiteral("-labels")}) {
    ui::StallMeter::start();
  }
  ~Station() {
    stall(QStringLiteral("shift"), QStringLiteral("closing"));
    for (const auto& [phase, ms] : stalls_) {
      report(QStringLiteral("stall_") + phase + QStringLiteral("_ms"), QString::number(ms, 'f', 1));
      report(QStringLiteral("stall_") + phase + QStringLiteral("_at"), stallSteps_[phase]);
    }
    report(QStringLiteral("labels"), QString::number(plant_.printer().jobCount()));
    QStringList shown;
    for (const auto& d : plant_.dialogs()) shown << d.name + u'|' + d.texts.join(u' ').simplified();
    report(QStringLiteral("dialogs"), QString::number(shown.size()));
    for (const QString& s : shown) report(QStringLiteral("dialog"), s);
  }
  Plant& plant() { return plant_; }
  // The module stays mapped after the harness lets it go, so a leak found
  // at the end names the module's frames.
  void load(const QString& module) {
    plant_.load(module);
    dlopen(QFile::encodeName(plant_.module().path()).constData(), RTLD_NOW | RTLD_NOLOAD);
  }
  const QString& name() const { return station_; }

  // Waits at the shift's barrier: tells it is there, goes on when the shift
  // says go (the event loop runs meanwhile: the screens' timers too).
  void barrier(const QString& what) {
    QFile at(dir_ + u'/' + station_ + u'.' + what + QStringLiteral(".at"));
    ASSERT_TRUE(at.open(QIODevice::WriteOnly));
    at.close();
    const QString go = dir_ + u'/' + what + QStringLiteral(".go");
    ASSERT_TRUE(Plant::waitFor([&] { return QFile::exists(go); }, 240000)) << "the shift never said go: " << what.toStdString();
  }

  void report(const QString& key, const QString& value) {
    QFile f(dir_ + u'/' + station_ + QStringLiteral(".report"));
    if (f.open(QIODevice::Append)) f.write((key + u' ' + value + u'\n').toUtf8());
  }
  void count(const QString& key) { ++counts_[key]; }
  // The stall meter's worst since the last look, kept as the phase's worst:
  // "open" (the module and its screens coming up), "shift" (the work), and
  // "restart" (the piece after the database came back).
  // what: the step just ended, kept with the phase's worst.
  void stall(const QString& phase, const QString& what = {}) {
    const double ms = ui::StallMeter::report().longestMs;
    double& worst = stalls_[phase];
    if (ms > worst) {
      worst = ms;
      stallSteps_[phase] = what;
    }
    ui::StallMeter::reset();
  }
  void reportCounts() {
    for (const auto& [k, v] : counts_) report(k, QString::number(v));
  }

 private:
  QString dir_;
  QString station_;
  Plant plant_;
  std::map<QString, int> counts_;
  std::map<QString, double> stalls_;
  std::map<QString, QString> stallSteps_;
};

// A carcass piece's label: R, the record in 13 digits, the side, the piece.
QString carcaca(int registro, int lado, int peca) {
  return QStringLiteral("R%1%2%3").arg(registro, 13, 10, QLatin1Char('0')).arg(lado).arg(peca);
}

// The dialogs met since index from whose texts hold text.
bool mostrou(const Plant& plant, size_t from, const QString& text) {
  const auto& d = plant.dialogs();
  for (size_t i = from; i < d.size(); ++i)
    if (d[i].texts.join(u' ').contains(text)) return true;
  return false;
}

QString dialogosDesde(const Plant& plant, size_t from) {
  QStringList r;
  const auto& d = plant.dialogs();
  for (size_t i = from; i < d.size(); ++i) r << d[i].name + QStringLiteral(": ") + d[i].texts.join(u' ').simplified();
  return r.join(u'\n');
}

// The weighing reversal dialog as the operator answers it: typed entry, the
// last weighing, F5, yes; then it is closed.
void estornaUltima(Plant& plant) {
  for (const char* dialogo : {"F_QuarteioDetalheEstorno", "F_PesagemGancheiraDetalheEstorno"})
    plant.onDialog(QString::fromLatin1(dialogo), [&plant](QWidget* d) {
      if (auto* manual = d->findChild<QAbstractButton*>(QStringLiteral("rdbEntradaManual"))) manual->click();
      if (auto* ultima = d->findChild<QAbstractButton*>(QStringLiteral("rdbUltimaPesagem"))) ultima->click();
      plant.answer(QStringLiteral("Yes"));
      QTest::keyClick(d, Qt::Key_F5);
      if (d->isVisible()) d->close();
    });
}

// ---- the weighing stations

// The weighing module with the station's printer on the sink and the
// reversal dialog answered as the operator answers it.
void abrePesamod(Station& s) {
  pesagemplanta::ImpressoraNoSink(s.plant());
  s.load(QStringLiteral("pesamod"));
  estornaUltima(s.plant());
}

// The quartering station: hind- and forequarters of each carcass side,
// weighed as the operator weighs them; a reversal and a second copy of the
// last label on the way; the faults as the shift sets them.
void quarteio(Station& s, const Estacao& e) {
  Plant& plant = s.plant();
  abrePesamod(s);
  const int pecas = envInt("KOVAR_SHIFT_PIECES", 6);
  const int primeiro = envInt("KOVAR_SHIFT_FIRST", 1);
  ASSERT_TRUE(pesagemplanta::NaTela(plant, e, [&](QWidget* tela) {
    s.stall(QStringLiteral("open"));
    int impressas = plant.printer().jobCount();
    for (int i = 0; i < pecas; ++i) {
      const int registro = primeiro + i / 4;
      const int lado = 1 + (i / 2) % 2;
      const int peca = i % 2 ? 3 : 1;
      const QString etiqueta = carcaca(registro, lado, peca);
      const double kg = 55.0 + (i % 7) * 1.25;
      if (i == pecas / 2) {
        s.stall(QStringLiteral("shift"), QStringLiteral("before the restart"));
        s.barrier(QStringLiteral("restart"));
      }
      auto& balanca = plant.scale(QString::fromLatin1(e.porta));
      const size_t vistos = plant.dialogs().size();
      if (i == 4) {
        // The scale's cable pulled: the piece is read, put on the scale,
        // and nothing arms; plugged back, the piece is weighed. The cable
        // goes once the screen has read the empty scale, or the last piece's
        // frames still on the line would stand there.
        ASSERT_TRUE(pesagemplanta::balancaLida(balanca, 0, [&] {
          return texto(tela, "txtPesoBruto") == pesagemplanta::kg3(0);
        })) << "the empty scale never read: " << texto(tela, "txtPesoBruto").toStdString();
        balanca.unplug();
        auto* etiquetaEdit = tela->findChild<QLineEdit*>(QStringLiteral("edtManualID"));
        auto* confirma = tela->findChild<QAbstractButton*>(QStringLiteral("btnConfirma"));
        ASSERT_TRUE(etiquetaEdit && confirma);
        ASSERT_TRUE(plant.scan(etiqueta));
        ASSERT_TRUE(Plant::waitFor([&] { return !texto(tela, "edtProduto").isEmpty(); }));
        QTest::qWait(1500);
        EXPECT_FALSE(confirma->isEnabled()) << "armed with the scale unplugged";
        EXPECT_EQ(texto(tela, "txtPesoBruto"), pesagemplanta::kg3(0)) << "a weight without a scale";
        s.report(QStringLiteral("fault"), QStringLiteral("scale unplugged: the gross weight stays ") +
                                              texto(tela, "txtPesoBruto") + QStringLiteral(", F5 stays off"));
        ASSERT_TRUE(pesa(plant, e, tela, QString(), 0, kg)) << etiqueta.toStdString();
      } else if (i == 3) {
        // The printer drops the connection in the middle of the label.
        plant.printer().setResetAfter(40);
        ASSERT_TRUE(pesa(plant, e, tela, etiqueta, 0, kg)) << etiqueta.toStdString();
      } else {
        ASSERT_TRUE(pesa(plant, e, tela, etiqueta, 0, kg)) << etiqueta.toStdString();
      }
      ASSERT_TRUE(etiquetas(plant, impressas + 1)) << "no label for " << etiqueta.toStdString() << ": "
                                                  << texto(tela, "lblMensagem").toStdString();
      impressas = plant.printer().jobCount();
      if (i == 3) {
        // What the operator saw; the printer back, the last label again.
        ASSERT_TRUE(Plant::waitFor([&] { return plant.dialogs().size() > vistos; }))
            << "the failed label showed nothing: " << texto(tela, "lblMensagem").toStdString();
        s.report(QStringLiteral("fault"), QStringLiteral("printer dropped: ") + dialogosDesde(plant, vistos));
        plant.printer().setResetAfter(-1);
        tecla(plant, tela, Qt::Key_F3, Qt::ControlModifier);
        ASSERT_TRUE(etiquetas(plant, impressas + 1)) << "no label again after the printer came back";
        impressas = plant.printer().jobCount();
        s.count(QStringLiteral("second_copies"));
      }
      s.count(QStringLiteral("pieces"));
      s.stall(i == pecas / 2 ? QStringLiteral("restart") : QStringLiteral("shift"), QStringLiteral("piece %1").arg(i));
      plant.scale(QString::fromLatin1(e.porta)).setWeight(0);
      if (i == 1) {
        // The last label again (Ctrl+F3): a second copy at the sink.
        tecla(plant, tela, Qt::Key_F3, Qt::ControlModifier);
        ASSERT_TRUE(etiquetas(plant, impressas + 1)) << "no second copy";
        impressas = plant.printer().jobCount();
        s.count(QStringLiteral("second_copies"));
      }
      if (i == 2) {
        // The piece was the wrong one: its weighing reversed (Ctrl+F2).
        const size_t antes = plant.dialogs().size();
        tecla(plant, tela, Qt::Key_F2, Qt::ControlModifier);
        ASSERT_TRUE(Plant::waitFor([&] { return mostrou(plant, antes, QStringLiteral("sucesso")); }))
            << "the reversal did not succeed";
        s.count(QStringLiteral("reversals"));
      }
    }
  }));
  s.reportCounts();
}

// The hook-rack station: racks of P.A. pieces, each started with F6 on
// the empty scale (the last one ends), the rack label with its first piece.
void gancheira(Station& s, const Estacao& e) {
  Plant& plant = s.plant();
  abrePesamod(s);
  const int pecas = envInt("KOVAR_SHIFT_PIECES", 6);
  const int primeiro = envInt("KOVAR_SHIFT_FIRST", 1);
  const int porGancheira = 3;
  ASSERT_TRUE(pesagemplanta::NaTela(plant, e, [&](QWidget* tela) {
    s.stall(QStringLiteral("open"));
    int impressas = plant.printer().jobCount();
    double carga = 0;
    for (int i = 0; i < pecas; ++i) {
      if (i % porGancheira == 0) {
        plant.scale(QString::fromLatin1(e.porta)).setWeight(0);
        carga = 0;
        tecla(plant, tela, Qt::Key_F6);
        s.count(QStringLiteral("racks"));
      }
      if (i == pecas / 2) {
        s.stall(QStringLiteral("shift"), QStringLiteral("before the restart"));
        s.barrier(QStringLiteral("restart"));
      }
      const QString etiqueta = carcaca(primeiro + i / 2, 1 + i % 2, 2);
      const double kg = 118.0 + (i % 5) * 1.5;
      const bool primeira = i % porGancheira == 0;
      ASSERT_TRUE(pesa(plant, e, tela, etiqueta, carga, carga + kg, QStringLiteral("3001")))
          << etiqueta.toStdString();
      // The rack's label with its first piece, then the piece's.
      ASSERT_TRUE(etiquetas(plant, impressas + (primeira ? 2 : 1)))
          << "no label for " << etiqueta.toStdString() << ": " << texto(tela, "lblMensagem").toStdString();
      impressas = plant.printer().jobCount();
      carga += kg;
      s.count(QStringLiteral("pieces"));
      s.stall(i == pecas / 2 ? QStringLiteral("restart") : QStringLiteral("shift"), QStringLiteral("piece %1").arg(i));
    }
  }));
  s.reportCounts();
}

// ---- the label stations

// A label station: its first box by the label station's road (the login,
// F1, the TOLEDO, the product's GTIN, the pieces, the confirmation); then
// boxes on the scale confirmed one by one, each label at the sink, with the
// shift's faults, copies, reversal and stop.
void etiqueta(Station& s) {
  Plant& plant = s.plant();
  s.load(QStringLiteral("etiqmod"));
  const int caixas = envInt("KOVAR_SHIFT_PIECES", 4);
  testsupport::PlantScale* balanca = &plant.scale(QStringLiteral("COM4"));
  ASSERT_FALSE(plant.open(QStringLiteral("Ex_F_ImpressaoEtiquetasLogin")).isEmpty());
  plant.onDialog(QStringLiteral("F_ImpressaoEtiquetas"), [](QWidget*) {});
  demostation::Box primeira;
  primeira.password = Plant::password();
  primeira.kg = 12.0;
  const demostation::Hands maos{[&](const QString& codigo) { return plant.scan(codigo); },
                                [&](double kg) { balanca->setWeight(kg); },
                                [&] { return plant.printer().jobCount(); }};
  bool seguiu = false;
  const QString erro = demostation::weighBox(primeira, maos, [&](QWidget* tela) {
    seguiu = true;
    s.stall(QStringLiteral("open"));
    s.count(QStringLiteral("boxes"));
    auto* confirma = tela->findChild<QAbstractButton*>(QStringLiteral("BitBtn3"));
    ASSERT_NE(confirma, nullptr);
    size_t vistos = plant.dialogs().size();
    int impressas = plant.printer().jobCount();
    for (int i = 1; i < caixas; ++i) {
      if (i == caixas / 2) {
        s.stall(QStringLiteral("shift"), QStringLiteral("before the restart"));
        s.barrier(QStringLiteral("restart"));
      }
      vistos = plant.dialogs().size();
      // The box taken off is read before anything else happens to the scale.
      ASSERT_TRUE(pesagemplanta::balancaLida(*balanca, 0, [&] {
        return qAbs(texto(tela, "lblPesoBruto").toDouble()) < 0.001;
      })) << "the empty scale never read: " << texto(tela, "lblPesoBruto").toStdString();
      const double kg = 12.0 + (i % 5) * 0.75;
      if (i == 1) {
        // The scale's cable pulled with the box on it: the box is not read;
        // the operator's confirmation records nothing.
        balanca->unplug();
        QTest::qWait(1000);
        const QString minhasCaixas =
            QStringLiteral("SELECT count(*) FROM kovar_pcp.lote_entrada WHERE nome_terminal = '") + s.name() + u'\'';
        const QString caixasAntes = plant.value(minhasCaixas);
        const QString lido = texto(tela, "lblPesoBruto");
        if (confirma->isEnabled()) confirma->click();
        QTest::qWait(500);
        EXPECT_EQ(plant.value(minhasCaixas), caixasAntes)
            << "a box recorded with the scale unplugged";
        s.report(QStringLiteral("fault"), QStringLiteral("scale unplugged: gross ") + lido +
                                              QStringLiteral("; confirm: ") + dialogosDesde(plant, vistos));
        vistos = plant.dialogs().size();
      }
      balanca->setWeight(kg);
      // The box's reading on the screen, stable: then the operator confirms.
      ASSERT_TRUE(Plant::waitFor([&] {
        return confirma->isEnabled() && qAbs(texto(tela, "lblPesoBruto").toDouble() - kg) < 0.001;
      })) << "never read " << kg << ": " << texto(tela, "lblPesoBruto").toStdString() << " frames "
          << balanca->simulator().framesSent() << " device " << balanca->device().toStdString() << " open "
          << QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System | QDir::Files).size() << ' '
          << [&] {
               QStringList held;
               for (const QFileInfo& f : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System | QDir::Files))
                 if (f.symLinkTarget().startsWith(QStringLiteral("/dev/pts"))) held << f.symLinkTarget();
               return held.join(u',').toStdString();
             }() << ' '
          << dialogosDesde(plant, vistos).toStdString();
      QTest::qWait(200);
      // The last box's label: the printer drops the connection in the middle.
      const bool cai = i == caixas - 1;
      if (cai) plant.printer().setResetAfter(40);
      confirma->click();
      ASSERT_TRUE(etiquetas(plant, impressas + 1))
          << "no label for box " << i << ": " << dialogosDesde(plant, vistos).toStdString();
      impressas = plant.printer().jobCount();
      s.count(QStringLiteral("boxes"));
      s.stall(i == caixas / 2 ? QStringLiteral("restart") : QStringLiteral("shift"), QStringLiteral("box %1").arg(i));
      if (cai) {
        ASSERT_TRUE(Plant::waitFor([&] { return plant.dialogs().size() > vistos; }))
            << "the failed label showed nothing";
        s.report(QStringLiteral("fault"), QStringLiteral("printer dropped: ") + dialogosDesde(plant, vistos));
        plant.printer().setResetAfter(-1);
      }
    }
    // The first box's label torn: its second copy (F10, the supervisor's
    // password, the box and the reason); the second box was the wrong
    // product: reversed (F11) with its reason. The boxes went on pallets of
    // three, each closed with its label when full.
    const QStringList minhas = plant
                                   .value(QStringLiteral("SELECT string_agg(numero_caixa, ',' ORDER BY "
                                                         "id_lote_entrada) FROM kovar_pcp.lote_entrada "
                                                         "WHERE nome_terminal = '") +
                                          s.name() + u'\'')
                                   .split(u',', Qt::SkipEmptyParts);
    ASSERT_GE(minhas.size(), 2) << "the station's boxes: " << minhas.join(u' ').toStdString();
    // The box whose label the printer dropped gets its copy too, once the
    // printer is back.
    for (const QString& caixa : {minhas.last(), minhas[0]}) {
      vistos = plant.dialogs().size();
      plant.answer(etiquetasplanta::Supervisor(Plant::password()));
      plant.answer(etiquetasplanta::InformaCaixa(caixa, "Edit3", QStringLiteral("2")));
      etiquetasplanta::tecla(tela, tela, Qt::Key_F10);
      ASSERT_TRUE(etiquetas(plant, impressas + 1))
          << "no second copy of " << caixa.toStdString() << ": " << dialogosDesde(plant, vistos).toStdString();
      impressas = plant.printer().jobCount();
      s.count(QStringLiteral("second_copies"));
      s.stall(QStringLiteral("shift"), QStringLiteral("second copy (F10)"));
    }
    vistos = plant.dialogs().size();
    plant.answer(etiquetasplanta::InformaCaixa(minhas[1], "edtMotivoEstorno", QStringLiteral("1")));
    // Its pallet (three boxes) is closed already: a new pallet label, yes.
    plant.answer(QStringLiteral("Yes"));
    etiquetasplanta::tecla(tela, tela, Qt::Key_F11);
    ASSERT_TRUE(Plant::waitFor([&] { return mostrou(plant, vistos, QStringLiteral("sucesso")); }))
        << "the reversal: " << dialogosDesde(plant, vistos).toStdString();
    s.count(QStringLiteral("reversals"));
    s.stall(QStringLiteral("shift"), QStringLiteral("reversal (F11)"));
    // A production stop (F12): the stop's screen until the operator gives
    // its category and reason and goes back.
    vistos = plant.dialogs().size();
    plant.onDialog(QStringLiteral("F_ControleParadaProducao"), [](QWidget* parada) {
      for (const char* tile : {"tileCategoria0", "tileMotivo0"})
        if (auto* t = parada->findChild<QWidget*>(QString::fromLatin1(tile))) QTest::mouseClick(t, Qt::LeftButton);
      if (auto* voltar = parada->findChild<QAbstractButton*>(QStringLiteral("B_Voltar"))) voltar->click();
      if (parada->isVisible()) parada->close();
    });
    etiquetasplanta::tecla(tela, tela, Qt::Key_F12);
    ASSERT_TRUE(Plant::waitFor([&] {
      for (size_t i = vistos; i < plant.dialogs().size(); ++i)
        if (plant.dialogs()[i].name == QStringLiteral("F_ControleParadaProducao")) return true;
      return false;
    })) << "no stop: " << dialogosDesde(plant, vistos).toStdString();
    // The stop's form belongs to the screen: it stays, hidden.
    ASSERT_TRUE(Plant::waitFor([&] {
      QWidget* parada = plant.find(QStringLiteral("F_ControleParadaProducao"));
      return !parada || !parada->isVisible();
    }))
        << "the stop never ended: " << dialogosDesde(plant, vistos).toStdString() << " rows: "
        << plant.value(QStringLiteral("SELECT string_agg(concat_ws('/', estacao_trabalho, data_hora_final, "
                                      "id_categoria_parada_motivo), ' ') FROM kovar_pcp.controle_parada_producao"))
               .toStdString();
    s.count(QStringLiteral("stops"));
    s.stall(QStringLiteral("shift"), QStringLiteral("stop (F12)"));
  });
  EXPECT_TRUE(erro.isEmpty()) << "the first box: " << erro.toStdString() << '\n' << plant.dialogsText().toStdString();
  EXPECT_TRUE(seguiu);
  s.reportCounts();
}

TEST(Shift, Etiqueta) {
  Station s;
  etiqueta(s);
}

TEST(Shift, Quarteio) {
  Station s;
  quarteio(s, pesagemplanta::kQuarteio);
}

TEST(Shift, Gancheira) {
  Station s;
  gancheira(s, pesagemplanta::kGancheira);
}

}  // namespace
