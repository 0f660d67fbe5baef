// The label screen's box confirmation with its scale on a pseudo-terminal
// (the TOLEDO simulator), the label thread and a printer sink: a stable
// frame records the box with its columns and prints its label; a weight out
// of the lot's range refused by the label thread; a print date out of the
// production window warned and nothing printed; a layout's dates printed
// as dates; a box of several pieces labelled per piece; a confirmation
// while a job runs waits its turn.
#include <gtest/gtest.h>

#include <QScopeGuard>

#include "impressaoetiquetas_caixa_tela.h"
#include "rtl/datetime.h"
#include "rtl/format.h"
#include "ui/form.h"
#include "ui/testclock.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

TEST_F(ConfirmacaoCaixa, QuadroEstavelGravaACaixaEImprime) {
  TF_ImpressaoEtiquetas* t = pronta();
  const qint64 proximo =
      tdb()
          .value(QStringLiteral("SELECT CASE WHEN is_called THEN last_value + 1 ELSE last_value END "
                                "FROM kovar_pcp.sq_numero_caixa"))
          .toLongLong();
  mostradas();
  pesa(12.5);
  sink_.waitForJobs(1);
  const std::vector<QByteArray> impressas = fimDosJobs();
  EXPECT_EQ(mostradas(), QStringList());
  ASSERT_EQ(caixas(), 1);
  const QString numero = valor(QStringLiteral("SELECT numero_caixa FROM kovar_pcp.lote_entrada"));
  EXPECT_EQ(numero, QStringLiteral("%1").arg(proximo, 9, 10, QLatin1Char('0')));
  EXPECT_EQ(
      valor(QStringLiteral(
          "SELECT concat_ws('|', sequencial_produto, peso, quantidade::int, tara_total::numeric(9,3), "
          "id_tabela_pcp, "
          "id_item_tabela_pcp, id_parametro_lote, tipo_movimento, especie_movimento, id_linha_producao, "
          "nome_terminal, codigo_sif, producao, data_impressa = current_date, "
          "data_validade = current_date + 30) FROM kovar_pcp.lote_entrada")),
      QStringLiteral("950|12.000|1|0.500|410|41|7|61|PRD|21|ESTACAO01|4321|1|t|t"));
  ASSERT_EQ(impressas.size(), 1u);
  EXPECT_EQ(QString::fromLatin1(impressas[0]).trimmed(),
            QStringLiteral("^XA^FD") + numero + QStringLiteral("^FS^FD12.000^FS^FD1^FS^XZ"));
  // Weighing armed again; the same box is not taken twice.
  EXPECT_TRUE(t->pesagemAtiva);
  EXPECT_FALSE(t->Nova_Pesagem);
  EXPECT_TRUE(t->vContinuar);
  le(12.5);
  le(12.5);
  EXPECT_EQ(caixas(), 1);
}

TEST_F(ConfirmacaoCaixa, PesoForaDaFaixaRecusadoPeloServicoDeEtiquetas) {
  exec(QStringLiteral("UPDATE kovar_pcp.parametro_lote SET valida_peso = 1"));
  TF_ImpressaoEtiquetas* t = pronta();
  t->peso_minimo = 5;
  t->peso_maximo = 15;
  mostradas();
  pesa(20.5);
  fimDosJobs();
  EXPECT_EQ(mostradas(),
            QStringList{QStringLiteral("Peso inválido!\rDeve estar entre 5.000 Kg e 15.000 Kg")});
  EXPECT_EQ(caixas(), 0);
  EXPECT_EQ(sink_.jobCount(), 0);
}

TEST_F(ConfirmacaoCaixa, DataDeImpressaoForaDaJanelaAvisaENaoImprime) {
  TF_ImpressaoEtiquetas* t = pronta();
  const double hoje = rtl::Trunc(DataHoraServidor().days);
  // The bounds pass; one day beyond either warns.
  t->TolvekDateTimeEdit1->setDate(rtl::DateTime{hoje - 4});
  t->pesagemAtiva = true;  // a date change disarms the weighing; armed again
  mostradas();
  pesa(12.5);
  fimDosJobs();
  EXPECT_EQ(
      mostradas(),
      QStringList{
          QStringLiteral("Data de Impressão não permitida! \r\nSão válidas apenas datas entre ") +
          rtl::DateToStr(rtl::DateTime{hoje - 3}) + QStringLiteral(" e ") +
          rtl::DateToStr(rtl::DateTime{hoje + 3}) +
          QStringLiteral(" conforme limite de 3 dias configurado nos parametros de produção, aba Pesagem "
                         "Desossa!")});
  EXPECT_EQ(caixas(), 0);
  EXPECT_EQ(sink_.jobCount(), 0);
  EXPECT_FALSE(t->validou);
  EXPECT_TRUE(t->pesagemAtiva);
  // The upper bound itself prints.
  t->TolvekDateTimeEdit1->setDate(rtl::DateTime{hoje + 3});
  t->pesagemAtiva = true;
  t->Nova_Pesagem = true;
  pesa(12.5);
  sink_.waitForJobs(1);
  fimDosJobs();
  EXPECT_EQ(mostradas(), QStringList());
  EXPECT_EQ(caixas(), 1);
  EXPECT_EQ(sink_.jobCount(), 1);
}

// A layout that prints the box's four dates: the label shows each as the
// date it is (production and print date today's, validity 30 days on,
// slaughter the order item's), never the zero date.
TEST_F(ConfirmacaoCaixa, OLayoutImprimeAsDatasComoDatas) {
  tdb().exec(QStringLiteral(R"SQL(
CREATE TABLE public.layout_guardado AS SELECT * FROM kovar_ven.layout_exp WHERE id_layout_exp = 0;
UPDATE kovar_ven.layout_exp
   SET sql = 'SELECT to_char(CAST(:DATA_PRODUCAO AS timestamp), ''DD/MM/YYYY'') PRODUZIDA, '
             'to_char(CAST(:DATA_VALIDADE AS timestamp), ''DD/MM/YYYY'') VALIDADE, '
             'to_char(CAST(:DATA_IMPRESSA AS timestamp), ''DD/MM/YYYY'') IMPRESSA, '
             'to_char(CAST(:DATA_ABATE AS timestamp), ''DD/MM/YYYY'') ABATE FROM dual',
       layout_etiqueta = '^XA^FD<<PRODUZIDA>>^FS^FD<<VALIDADE>>^FS^FD<<IMPRESSA>>^FS^FD<<ABATE>>^FS^XZ'
 WHERE id_layout_exp = 0;
UPDATE kovar_pcp.item_tabela_pcp SET data_abate = TIMESTAMP '2026-03-09 00:00:00' WHERE id_item_tabela_pcp = 41;
)SQL"));
  const auto volta = qScopeGuard([] {
    tdb().exec(QStringLiteral(R"SQL(
UPDATE kovar_ven.layout_exp l SET sql = g.sql, layout_etiqueta = g.layout_etiqueta
  FROM public.layout_guardado g WHERE l.id_layout_exp = 0;
DROP TABLE public.layout_guardado;
UPDATE kovar_pcp.item_tabela_pcp SET data_abate = NULL WHERE id_item_tabela_pcp = 41;
)SQL"));
  });
  pronta();
  const double hoje = rtl::Trunc(DataHoraServidor().days);
  mostradas();
  pesa(12.5);
  ASSERT_TRUE(sink_.waitForJobs(1));
  fimDosJobs();
  EXPECT_EQ(mostradas(), QStringList());
  const auto dia = [](double d) {
    return rtl::FormatDateTime(QStringLiteral("dd/mm/yyyy"), rtl::DateTime{d});
  };
  ASSERT_EQ(sink_.jobCount(), 1);
  EXPECT_EQ(QString::fromLatin1(sink_.jobs()[0]).trimmed(),
            QStringLiteral("^XA^FD%1^FS^FD%2^FS^FD%1^FS^FD09/03/2026^FS^XZ").arg(dia(hoje), dia(hoje + 30)));
}

// F8 after a box: the supervisor reprints the terminal's last box byte for
// byte as it was first printed (its layout reads neither the language nor
// the second-copy flag) and the copy is marked on the box.
TEST_F(ConfirmacaoCaixa, UltimaEtiquetaReimprimeComoFoiImpressa) {
  exec(
      QStringLiteral("INSERT INTO kovar_rh.funcionario (nome, username, permite_reimpressao_etiquetas) "
                     "VALUES ('SUPERVISOR', 'SUPCAIXA', 1)"));
  tdb().createLoginRole(QStringLiteral("SUPCAIXA"), QStringLiteral("segredo"));
  TF_ImpressaoEtiquetas* t = pronta();
  pesa(12.5);
  sink_.waitForJobs(1);
  fimDosJobs();
  ASSERT_EQ(caixas(), 1);
  t->B_UltimaEtiqueta->setEnabled(true);
  RespondeSupervisor(QStringLiteral("SUPCAIXA"));
  t->B_UltimaEtiquetaClick(t->B_UltimaEtiqueta);
  fimDosJobs();
  ASSERT_TRUE(sink_.waitForJobs(2));
  const std::vector<QByteArray> impressas = sink_.jobs();
  ASSERT_EQ(impressas.size(), 2u);
  EXPECT_EQ(impressas[1], impressas[0]);
  EXPECT_EQ(
      valor(QStringLiteral("SELECT segunda_via || '/' || (SELECT count(*) FROM kovar_pcp.segunda_via s "
                           "WHERE s.id_lote_entrada = l.id_lote_entrada) FROM kovar_pcp.lote_entrada l")),
      QStringLiteral("1/1"));
  EXPECT_EQ(caixas(), 1);
}

// A raw-material return box of 4 pieces: four labels of a quarter of the
// weight, one piece each; without the lot's return, one label of 4 pieces.
TEST_F(ConfirmacaoCaixa, CaixaDeVariasPecasPorPeca) {
  exec(QStringLiteral("UPDATE kovar_pcp.parametro_lote SET retorno_materia_prima = 1"));
  TF_ImpressaoEtiquetas* t = pronta();
  t->TolvekSpinEdit1->setValue(4);
  t->pesagemAtiva = true;  // a piece count typed disarms the weighing; armed again
  mostradas();
  pesa(12.5);
  sink_.waitForJobs(4);
  fimDosJobs();
  EXPECT_EQ(mostradas(), QStringList());
  EXPECT_EQ(valor(QStringLiteral(
                "SELECT string_agg(concat_ws('/', peso, quantidade::int, tara_total::numeric(9,3)), ' ' "
                "ORDER BY id_lote_entrada) FROM kovar_pcp.lote_entrada")),
            QStringLiteral("3.000/1/0.125 3.000/1/0.125 3.000/1/0.125 3.000/1/0.125"));
  EXPECT_EQ(valor(QStringLiteral("SELECT count(DISTINCT numero_caixa) FROM kovar_pcp.lote_entrada")),
            QStringLiteral("4"));

  exec(QStringLiteral("DELETE FROM kovar_pcp.lote_entrada"));
  exec(QStringLiteral("UPDATE kovar_pcp.parametro_lote SET retorno_materia_prima = 0"));
  sink_.clear();
  t->TolvekSpinEdit1->setValue(4);
  t->pesagemAtiva = true;
  t->Nova_Pesagem = true;
  le(0);
  pesa(12.5);
  sink_.waitForJobs(1);
  fimDosJobs();
  EXPECT_EQ(valor(QStringLiteral("SELECT concat_ws('/', count(*), max(peso), max(quantidade)::int) "
                                 "FROM kovar_pcp.lote_entrada")),
            QStringLiteral("1/12.000/4"));
}

// The operator confirms again while the first box's job still runs: the
// second job waits its turn and every box has a number of its own.
TEST_F(ConfirmacaoCaixa, SegundaConfirmacaoEsperaSuaVez) {
  TF_ImpressaoEtiquetas* t = pronta();
  t->CheckBox2->setChecked(false);
  // The first job holds the label lock until the test lets it go.
  TravaEtiquetas trava;
  for (int i = 0; i < 3; ++i) {
    t->Nova_Pesagem = true;
    le(0);
    le(12.5 + i);
    le(12.5 + i);
    ASSERT_TRUE(t->BitBtn3->isEnabled());
    t->BitBtn31Click(t->BitBtn3);
  }
  EXPECT_EQ(caixas(), 0);  // all three wait
  EXPECT_EQ(sink_.jobCount(), 0);
  trava.solta();
  sink_.waitForJobs(3);
  fimDosJobs();
  EXPECT_EQ(mostradas(), QStringList());
  EXPECT_EQ(valor(QStringLiteral("SELECT concat_ws('/', count(*), count(DISTINCT numero_caixa)) "
                                 "FROM kovar_pcp.lote_entrada")),
            QStringLiteral("3/3"));
  // In the order confirmed.
  EXPECT_EQ(valor(QStringLiteral("SELECT string_agg(peso::text, ' ' ORDER BY numero_caixa) "
                                 "FROM kovar_pcp.lote_entrada")),
            QStringLiteral("12.000 13.000 14.000"));
}

// An order that asks for the slaughter lots: the box is recorded with the
// lots that carry pieces, and a lot of no pieces goes with no box.
TEST_F(ConfirmacaoCaixa, ACaixaLevaSeusLotesDeAbate) {
  tdb().exec(
      QStringLiteral("UPDATE kovar_pcp.tabela_pcp SET lote_abate_etiqueta = 1 WHERE id_tabela_pcp = 410"));
  lotesDaOrdem410();
  TF_ImpressaoEtiquetas* t = pronta();
  t->AjustaPainelLoteAbate();
  ASSERT_FALSE(t->pnlLoteAbate->isHidden());
  t->LimpaLotesAbate(410);
  t->dbeNumeroLote->setFocus();  // the operator is in the lot group
  QApplication::processEvents();
  for (const auto& [sequencia, pecas] : {std::pair{"5", "3"}, std::pair{"6", "0"}}) {
    t->Q_LoteAbate->Append();
    t->Q_LoteAbate->FieldByName(QStringLiteral("SEQUENCIA")).setAsString(QString::fromLatin1(sequencia));
    t->Q_LoteAbate->FieldByName(QStringLiteral("QUANTIDADE_PECA")).setAsString(QString::fromLatin1(pecas));
    t->Q_LoteAbate->Post();
  }
  t->b_confirmaLoteClick(t->b_confirmaLote);
  EXPECT_EQ(t->TolvekSpinEdit1->value(), 3);
  t->pesagemAtiva = true;
  t->Nova_Pesagem = true;
  mostradas();
  pesa(12.5);
  sink_.waitForJobs(1);
  fimDosJobs();
  EXPECT_EQ(mostradas(), QStringList());
  EXPECT_EQ(caixas(), 1);
  EXPECT_EQ(valor(QStringLiteral("SELECT string_agg(l.id_lote_abate || '/' || l.quantidade_peca, ' ') "
                                 "FROM kovar_pcp.lote_entrada_lote_abate l")),
            QStringLiteral("81/3"));
  tdb().exec(
      QStringLiteral("UPDATE kovar_pcp.tabela_pcp SET lote_abate_etiqueta = NULL WHERE id_tabela_pcp = 410"));
}

// A message the box waits on ends what the box read before it: the clock
// passes the day start while the piece-count message is up, and the box's
// production day and the print date shown are the new day's.
TEST_F(ConfirmacaoCaixa, OQueACaixaLeuNaoAtravessaAMensagem) {
  tdb().exec(
      QStringLiteral("UPDATE kovar_pcp.parametros SET hora_inicio_dia = '06:00';"
                     "UPDATE kovar_pcp.item_tabela_pcp SET qtd_minima_pecas = 2, qtd_maxima_pecas = 5 "
                     "WHERE id_item_tabela_pcp = 41"));
  const auto volta = qScopeGuard([] {
    tdb().exec(QStringLiteral(
        "UPDATE kovar_pcp.parametros SET hora_inicio_dia = NULL;"
        "UPDATE kovar_pcp.item_tabela_pcp SET qtd_minima_pecas = NULL, qtd_maxima_pecas = NULL "
        "WHERE id_item_tabela_pcp = 41"));
  });
  const QDate hoje = QDate::currentDate();
  ui::seam::TestClock relogio(QDateTime(hoje, QTime(5, 59, 50)));
  TF_ImpressaoEtiquetas* t = pronta();
  t->valida_qtde_peca = 1;  // the lot checks the pieces
  t->AtualizaDataProducao();
  ASSERT_EQ(t->TolvekDateTimeEdit1->Date(), rtl::fromQDate(hoje.addDays(-1)));
  t->pesagemAtiva = true;  // the date's change disarmed the weighing
  mostradas();
  // The message of one piece where two to five are asked for stays up
  // while the clock passes 06:00.
  bool mostrou = false;
  ui::seam::answerForm(QStringLiteral("TF_ImpressaoEtiquetasMensagem"), [&](ui::Form&) {
    mostrou = true;
    relogio.advance(20 * 1000);
  });
  pesa(12.5);
  fimDosJobs();
  ASSERT_TRUE(mostrou) << [this] {
    std::string r;
    for (const auto& m : scope_.shown()) r += (m.kind + u'/' + m.name + u'/' + m.text + u'\n').toStdString();
    return r;
  }();
  EXPECT_EQ(t->data_producao.toDateTime(), rtl::fromQDate(hoje));
  EXPECT_EQ(t->TolvekDateTimeEdit1->Date(), rtl::fromQDate(hoje));
  const QStringList m = mostradas();
  ASSERT_FALSE(m.isEmpty());
  EXPECT_TRUE(m[0].startsWith(QStringLiteral("A quantidade de peças informada está fora do intervalo")))
      << m[0].toStdString();
}

}  // namespace
