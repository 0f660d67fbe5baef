// What one box costs the database through the label thread, asked for as
// the box confirmation asks: its round trips, with the box recorded and its
// label at the printer as before; a box refused by a check and a box of a
// generic order cost what their statements need, and no more.
#include <gtest/gtest.h>

#include <functional>

#include "db/database.h"
#include "frame/datamodule_library.h"
#include "peripherals/u_geraetiquetatesteira.h"
#include "printersink.h"
#include "testsupport/boxstation.h"
#include "testsupport/labeldb.h"
#include "ui/seam.h"

namespace {

class ViagensCaixa : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    bench = new labeltest::LabelBench;
    boxstation::SemeiaPlanta(bench->database());
  }
  static void TearDownTestSuite() {
    delete bench;
    bench = nullptr;
  }
  void SetUp() override {
    bench->exec(QStringLiteral("DELETE FROM kovar_pcp.lote_entrada; UPDATE kovar_pcp.item_tabela_pcp SET situacao = 'A'"));
    bench->setStationMap("ZEBRA=" + sink.url() + "\n");
  }

  static QString valor(const QString& sql) {
    db::Query q(DataModule_Library->Database1);
    q.setSQL(sql);
    q.Open();
    return q.Eof() ? QString() : q.Fields(0).AsString();
  }

  static labeltest::LabelBench* bench;
  printersink::PrinterSink sink;
};
labeltest::LabelBench* ViagensCaixa::bench = nullptr;

struct Caso {
  const char* nome;
  const char* preparo;                   // SQL run first
  std::function<void(TEtiqueta&)> muda;  // what the request has otherwise
  std::uint64_t viagens;
  int caixas;
  const char* mensagem;  // shown by the job; "" for none
};

TEST_F(ViagensCaixa, UmaCaixaCustaAsViagensDeSeusComandos) {
  const Caso casos[] = {
      // The checks' reads together, the box's id drawn ahead of them (before
      // its insert, so a lost reply leaves a box the undo can name); the
      // box; its label's row; the layout's use.
      {"caixa gravada e impressa", "", {}, 4, 1, ""},
      // The item's quota looked at again once the box exists.
      {"ordem generica", "", [](TEtiqueta& e) { e.OrdemProducaoGenerica = true; }, 5, 1, ""},
      {"item em pausa", "UPDATE kovar_pcp.item_tabela_pcp SET situacao = 'P'", {}, 1, 0, "Item em Pausa!"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    SetUp();
    if (*c.preparo) bench->exec(QString::fromUtf8(c.preparo));
    ui::seam::Scope scope;
    sink.clear();
    const QString numero = boxstation::SorteiaNumeroCaixa();
    TEtiqueta e = boxstation::PedidoCaixa(labeltest::LabelBench::station(), QStringLiteral("ZEBRA"), 12.5, numero);
    if (c.muda) c.muda(e);
    db::Handle& h = *DataModule_Library->Database1.handle();
    h.resetStats();
    auto job = TGeraEtiquetaTesteira::CriarEtq(e, false);
    job->WaitFor();
    const std::uint64_t viagens = h.stats().roundTrips;
    EXPECT_EQ(viagens, c.viagens);
    EXPECT_EQ(valor(QStringLiteral("SELECT count(*) FROM kovar_pcp.lote_entrada")).toInt(), c.caixas);
    if (c.caixas == 1) {
      ASSERT_TRUE(sink.waitForJobs(1));
      EXPECT_EQ(sink.jobs()[0].trimmed(), ("^XA^FD" + numero + "^FS^FD12.000^FS^FD1^FS^XZ").toUtf8());
      EXPECT_EQ(valor(QStringLiteral("SELECT concat_ws('|', numero_caixa, peso, id_item_tabela_pcp, nome_terminal) "
                                     "FROM kovar_pcp.lote_entrada")),
                numero + QStringLiteral("|12.000|41|") + labeltest::LabelBench::station());
    } else {
      EXPECT_EQ(sink.jobCount(), 0);
    }
    QStringList mostradas;
    for (const auto& m : scope.shown()) mostradas << m.text;
    EXPECT_EQ(mostradas, *c.mensagem ? QStringList{QString::fromUtf8(c.mensagem)} : QStringList());
    RecordProperty(std::string(c.nome) + " round trips", int(viagens));
  }
}

}  // namespace
