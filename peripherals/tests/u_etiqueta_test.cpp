/*
 * Checks the label request record TEtiqueta and the copy of it that a print job works on. The
 * tests fix the record's default values, how many labels a job makes, which labels get a new box
 * number, and what CopiarEtiquetaParaJob changes in its copy while the caller's record stays as it
 * was. The row-copy test needs a database and opens a LabelBench for it; the other tests run on
 * plain values.
 */
#include <gtest/gtest.h>

#include "db/database.h"
#include "frame/u_kovar.h"
#include "peripherals/u_etiqueta.h"
#include "testsupport/labeldb.h"

TEST(Etiqueta, AnUntouchedRequestIsAllZeroFalseEmptyAndNil) {
  const TEtiqueta e;
  EXPECT_TRUE(e.BarraProgressao.isNull());
  EXPECT_EQ(e.Q_Resumo, nullptr);
  EXPECT_FALSE(e.usaSpoolImpressora);
  EXPECT_FALSE(e.geraLoteEntrada);
  EXPECT_EQ(e.qtdEtiquetas, 0);
  EXPECT_EQ(e.pesoLiquido, 0);
  EXPECT_EQ(e.dataProducao.days, 0);
  EXPECT_TRUE(e.idLoteEntrada.isUnassigned());
  EXPECT_TRUE(e.numeroCaixa.isEmpty());
  EXPECT_TRUE(e.listaLoteAbate.empty());
  EXPECT_FALSE(e.Q_EtiquetaInterna.ativo);
  EXPECT_EQ(e.atualizaLoteAbate, 0);
  EXPECT_EQ(QuantidadeEtiquetasDoJob(e), 1);
}

TEST(Etiqueta, LabelCountAndBoxNumbering) {
  struct Case {
    const char* numeroCaixa;
    int iteracao;
    bool numera;
  };
  // The exempt word counts in upper, lower or mixed case and blocks numbering for label 1 and for
  // label 3 alike. With an empty number even label 1 is numbered, while a given number such as
  // 000123 stands for label 1 and is replaced from label 2 on.
  const Case cases[] = {
      {"ISENTO", 1, false}, {"isento", 1, false}, {"Isento", 3, false}, {"", 1, true},
      {"", 2, true},        {"000123", 1, false}, {"000123", 2, true},  {"000123", 3, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.numeroCaixa) + " label " + std::to_string(c.iteracao));
    TEtiqueta e;
    e.numeroCaixa = QString::fromUtf8(c.numeroCaixa);
    EXPECT_EQ(NumeraCaixa(e, c.iteracao), c.numera);
  }
  TEtiqueta e;
  // Zero and negative counts are raised to one, so 0 and -3 both give a job of one label.
  for (auto [pedidas, job] : {std::pair{0, 1}, {-3, 1}, {1, 1}, {10, 10}}) {
    e.qtdEtiquetas = pedidas;
    EXPECT_EQ(QuantidadeEtiquetasDoJob(e), job);
  }
}

TEST(Etiqueta, JobCopyAppliesTheInternalLabelSwitches) {
  TEtiqueta e;
  e.qtdEtiquetas = 4;
  // A name made of blanks counts as no name, and the job falls back to data_base.
  e.dataBaseName = "  ";
  e.atualizarQuantidadeEtiquetasInternasImpressas = true;
  e.etiquetaInterna = true;
  e.Q_ParametrosAdicionais.ativo = true;
  e.Q_ParametrosAdicionais.campos = QStringList{"PARAMETRO", "VALOR"};
  e.Q_ParametrosAdicionais.linhas = {{rtl::Variant("A"), rtl::Variant("1")}};
  e.listaLoteAbate = {{rtl::Variant(5), rtl::Variant(3)}};

  const TCopiaJobEtiqueta normal = CopiarEtiquetaParaJob(e, false);
  EXPECT_EQ(normal.dataBaseNameThread, "data_base");
  EXPECT_EQ(normal.etiqueta.qtdEtiquetas, 4);
  EXPECT_FALSE(normal.etiqueta.etiquetaInterna);
  EXPECT_FALSE(normal.etiqueta.atualizarQuantidadeEtiquetasInternasImpressas);
  EXPECT_FALSE(normal.etiqueta.Q_ParametrosAdicionais.ativo);
  EXPECT_TRUE(normal.etiqueta.Q_ParametrosAdicionais.IsEmpty());
  ASSERT_EQ(normal.etiqueta.listaLoteAbate.size(), 1u);
  EXPECT_EQ(normal.etiqueta.listaLoteAbate[0].quantidadePeca, rtl::Variant(3));

  e.dataBaseName = " Data_Base ";
  // For internal labels the count moves: the job makes 1 label and the requested 4 goes to
  // quantidadeEtiquetasInternas. The etiquetaInterna flag and the extra parameters, cleared in the
  // normal copy, are kept here.
  const TCopiaJobEtiqueta interna = CopiarEtiquetaParaJob(e, true);
  EXPECT_EQ(interna.dataBaseNameThread, "Data_Base");
  EXPECT_TRUE(interna.etiqueta.etiquetaInterna);
  EXPECT_EQ(interna.etiqueta.qtdEtiquetas, 1);
  EXPECT_EQ(interna.quantidadeEtiquetasInternas, 4);
  EXPECT_EQ(interna.etiqueta.Q_ParametrosAdicionais.valor(0, "parametro"), rtl::Variant("A"));
  // The caller's record is not touched.
  EXPECT_EQ(e.qtdEtiquetas, 4);
  EXPECT_TRUE(e.Q_ParametrosAdicionais.ativo);
}

// The job takes the rows of the caller's internal-label query when it is
// created; the screen may close and re-open its query while the job runs.
TEST(Etiqueta, InternalLabelRowsAreCopiedNotReferenced) {
  labeltest::LabelBench bench;
  db::Query tela(BancoDaBiblioteca());
  tela.setSQL("SELECT x ID, 'E' || x ETIQUETA FROM generate_series(1, 3) x ORDER BY x");
  tela.Open();
  tela.Next();  // the screen's cursor stands on row 2

  TEtiqueta e;
  e.Q_EtiquetaInterna = TLinhasConsulta::copiar(&tela);
  const TCopiaJobEtiqueta job = CopiarEtiquetaParaJob(e, false);
  EXPECT_EQ(tela.RecNo(), 2) << "copying leaves the screen's cursor where it was";

  tela.Close();
  // The new result has one row with ID 99, so a copy that still looked at the query would fail the
  // checks below.
  tela.setSQL("SELECT 99 ID FROM dual");
  tela.Open();

  const TLinhasConsulta& linhas = job.etiqueta.Q_EtiquetaInterna;
  EXPECT_TRUE(linhas.ativo);
  EXPECT_EQ(linhas.campos, QStringList({"ID", "ETIQUETA"}));
  ASSERT_EQ(linhas.RecordCount(), 3);
  EXPECT_EQ(linhas.valor(0, "id").toInt(), 1);
  EXPECT_EQ(linhas.valor(2, "ID").toInt(), 3);
  EXPECT_EQ(linhas.valor(1, "etiqueta"), rtl::Variant("E2"));
  // A row past the end or an unknown column gives an unassigned value instead of an error.
  EXPECT_TRUE(linhas.valor(5, "ID").isUnassigned());
  EXPECT_TRUE(linhas.valor(0, "NADA").isUnassigned());

  // Handed over as the screen's query, the rows are taken when the job is made.
  TEtiqueta pedido;
  pedido.Q_EtiquetaInternaTela = &tela;
  const TCopiaJobEtiqueta outro = CopiarEtiquetaParaJob(pedido, false);
  tela.Close();
  ASSERT_EQ(outro.etiqueta.Q_EtiquetaInterna.RecordCount(), 1);
  EXPECT_EQ(outro.etiqueta.Q_EtiquetaInterna.valor(0, "ID").toInt(), 99);
  EXPECT_FALSE(TLinhasConsulta::copiar(&tela).ativo);
  EXPECT_FALSE(TLinhasConsulta::copiar(nullptr).ativo);
}
