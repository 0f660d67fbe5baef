// The box just asked for, before the label service recorded it: on top of
// the production summary with its number and weight, its slaughter lots in
// the lot summary until the service's refresh; then the summary's own row
// in its place (never twice), or nothing when the service did not record it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScopeGuard>
#include <QTest>

#include "impressaoetiquetas_caixa_tela.h"
#include "testsupport/errors.h"
#include "ui/dbgrid.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

class CaixaPrevia : public ConfirmacaoCaixa {
 protected:
  static void SetUpTestSuite() {
    ConfirmacaoCaixa::SetUpTestSuite();
    // Order 410 asks for the lots of each box.
    lotesDaOrdem410();
  }
  void SetUp() override {
    ConfirmacaoCaixa::SetUp();
    exec(QStringLiteral("UPDATE kovar_pcp.tabela_pcp SET lote_abate_etiqueta = 1 WHERE id_tabela_pcp = 410"));
  }
  void TearDown() override {
    ConfirmacaoCaixa::TearDown();
    tdb().exec(
        QStringLiteral("UPDATE kovar_pcp.tabela_pcp SET lote_abate_etiqueta = NULL WHERE id_tabela_pcp = 410;"
                       "DELETE FROM kovar_pcp.lote_entrada_lote_abate"));
  }

  // The screen ready to weigh (the scale drives it; its window does not
  // have the keyboard), with its lot panel up for order 410 when asked.
  TF_ImpressaoEtiquetas* tela(bool comLotes) {
    if (!comLotes)
      exec(QStringLiteral(
          "UPDATE kovar_pcp.tabela_pcp SET lote_abate_etiqueta = NULL WHERE id_tabela_pcp = 410"));
    TF_ImpressaoEtiquetas* t = pronta();
    t->AjustaPainelLoteAbate();
    EXPECT_EQ(t->pnlResumoLote->isHidden(), !comLotes);
    t->LimpaLotesAbate(410);
    t->BuscaResumoProducao(QString(), 410);
    mostradas();
    return t;
  }

  // The box's lots (sequence and pieces per row), confirmed.
  void informaLotes(TF_ImpressaoEtiquetas* t, const QList<std::pair<QString, QString>>& lotes) {
    t->dbeNumeroLote->setFocus();  // the operator is in the lot group
    QApplication::processEvents();
    for (const auto& [sequencia, pecas] : lotes) {
      t->Q_LoteAbate->Append();
      t->Q_LoteAbate->FieldByName(QStringLiteral("SEQUENCIA")).setAsString(sequencia);
      t->Q_LoteAbate->FieldByName(QStringLiteral("QUANTIDADE_PECA")).setAsString(pecas);
      t->Q_LoteAbate->Post();
    }
    t->b_confirmaLoteClick(t->b_confirmaLote);
    EXPECT_TRUE(t->pesagemAtiva);
    t->Nova_Pesagem = true;
    EXPECT_EQ(mostradas(), QStringList());
  }

  // The lot group's rows the operator filled in, as "sequence|pieces".
  static QStringList lotes(TF_ImpressaoEtiquetas* t) {
    QStringList r = linhas(t->DBCtrlGrid3);
    r.removeAll(QStringLiteral("|"));
    return r;
  }
  static QString numeroDaCaixa(const QString& pesoTexto) {
    return valor(QStringLiteral("SELECT numero_caixa FROM kovar_pcp.lote_entrada WHERE peso = ") + pesoTexto);
  }
};

}  // namespace

// A box weighed while its label waits its turn: shown at once on top of
// the station's boxes, with the lots just listed; the service's row replaces
// it.
TEST_F(CaixaPrevia, ACaixaPesadaApareceLogoComSeusLotes) {
  const struct {
    const char* label;
    bool anterior;         // the station printed a box of the order before
    bool lotes;            // the order asks for the slaughter lots
    QStringList daCaixa;   // the lots shown with the box asked for
    QStringList gravados;  // and as recorded, newest link first
  } casos[] = {
      {"the order's first box", false, false, {}, {}},
      {"after a box of the station", true, false, {}, {}},
      {"the first box with its lots", false, true, {"5|3", "6|2"}, {"6|2", "5|3"}},
      // The lot group proposes the lots of the station's last box (6, 4 pieces).
      {"with its lots after a box of the station", true, true, {"6|4", "5|3", "6|2"}, {"5|3", "6|6"}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.label);
    exec(QStringLiteral("DELETE FROM kovar_pcp.lote_entrada_lote_abate"));
    exec(QStringLiteral("DELETE FROM kovar_pcp.lote_entrada"));
    exec(QStringLiteral("UPDATE kovar_pcp.tabela_pcp SET lote_abate_etiqueta = 1 WHERE id_tabela_pcp = 410"));
    if (c.anterior) {
      exec(
          QStringLiteral("INSERT INTO kovar_pcp.lote_entrada (id_lote_entrada, numero_caixa, "
                         "sequencial_produto, id_tabela_pcp, "
                         "nome_terminal, peso, data_etiqueta) "
                         "VALUES (9000, '000000009000', 950, 410, 'ESTACAO01', 10.5, LOCALTIMESTAMP(0) - "
                         "INTERVAL '1 hour')"));
      exec(
          QStringLiteral("INSERT INTO kovar_pcp.lote_entrada_lote_abate (id_lote_entrada_lote_abate, "
                         "id_lote_entrada, id_lote_abate, quantidade_peca) VALUES (9000, 9000, 82, 4)"));
    }
    TF_ImpressaoEtiquetas* t = tela(c.lotes);
    const QStringList antes = linhas(t->DBCtrlGrid1);
    ASSERT_EQ(antes.size(), c.anterior ? 1 : 0);
    if (c.anterior) {
      EXPECT_TRUE(antes[0].startsWith(QStringLiteral("000000009000|10.500|"))) << antes[0].toStdString();
    }
    if (c.lotes) {
      EXPECT_EQ(linhas(t->DBGridResumoLote), c.anterior ? QStringList{"6|4"} : QStringList());
      informaLotes(t, {{"5", "3"}, {"6", "0"}, {"6", "2"}});
    }
    {
      TravaEtiquetas trava;  // the label waits its turn
      pesa(12.5);
      ASSERT_EQ(caixas(), c.anterior ? 1 : 0);
      // The box on top, current, with its weight; the others below it.
      const QStringList resumo = linhas(t->DBCtrlGrid1);
      ASSERT_EQ(resumo.size(), antes.size() + 1) << resumo.join(u' ').toStdString();
      const QStringList previa = resumo[0].split(u'|');
      ASSERT_EQ(previa.size(), 4);
      EXPECT_FALSE(previa[0].isEmpty());
      EXPECT_EQ(previa.mid(1), (QStringList{"12.000", "", ""}));
      EXPECT_EQ(resumo.mid(1), antes);
      EXPECT_EQ(t->DBCtrlGrid1->currentIndex().row(), 0);
      // Its lots that carry pieces, and no other box's.
      if (c.lotes) {
        EXPECT_EQ(linhas(t->DBGridResumoLote), c.daCaixa);
      }
      trava.solta();
      ASSERT_TRUE(sink_.waitForJobs(1));
      fimDosJobs();
      QApplication::processEvents();
      // Recorded: the service's row in its place, once, with its time and
      // product; its lots as recorded.
      ASSERT_EQ(caixas(), c.anterior ? 2 : 1);
      EXPECT_EQ(previa[0], numeroDaCaixa(QStringLiteral("12")));
      const QStringList depois = linhas(t->DBCtrlGrid1);
      ASSERT_EQ(depois.size(), antes.size() + 1) << depois.join(u' ').toStdString();
      EXPECT_TRUE(depois[0].startsWith(previa[0] + QStringLiteral("|12.000|"))) << depois[0].toStdString();
      EXPECT_TRUE(depois[0].endsWith(QStringLiteral("|3001"))) << depois[0].toStdString();
      EXPECT_EQ(depois.mid(1), antes);
      if (c.lotes) {
        EXPECT_EQ(linhas(t->DBGridResumoLote), c.gravados);
      }
    }
    EXPECT_EQ(mostradas(), QStringList());
    fimDosJobs();
    sink_.clear();
    le(0);
    fecha();
  }
}

// The summary read again while the service has the box: the box shows as
// asked for until the service's refresh shows it recorded; another order's
// summary is read at once, without it.
TEST_F(CaixaPrevia, OResumoLidoDeNovoDeixaACaixaAteOServicoAGravar) {
  TF_ImpressaoEtiquetas* t = tela(true);
  informaLotes(t, {{"5", "3"}});
  TravaEtiquetas trava;
  pesa(12.5);
  const QStringList previa = linhas(t->DBCtrlGrid1);
  ASSERT_EQ(previa.size(), 1);
  ASSERT_EQ(linhas(t->DBGridResumoLote), QStringList{"5|3"});
  // Something ran on the connection since, and the request's later step
  // reads the summary again (the entry is shut while the box is in flight,
  // so no key of the operator's reaches it): still the service's to refresh.
  handle()->execute(QStringLiteral("SELECT 1"));
  t->BuscaResumoProducao(QString(), 410);
  EXPECT_EQ(linhas(t->DBCtrlGrid1), previa);
  EXPECT_EQ(linhas(t->DBGridResumoLote), QStringList{"5|3"});
  EXPECT_FALSE(t->Edit2->isEnabled());
  mostradas();
  t->BuscaResumoProducao(QString(), 411);
  EXPECT_EQ(linhas(t->DBCtrlGrid1), QStringList());
  t->BuscaResumoProducao(QString(), 410);
  EXPECT_EQ(linhas(t->DBCtrlGrid1), QStringList());
  EXPECT_EQ(linhas(t->DBGridResumoLote), QStringList());
  trava.solta();
  ASSERT_TRUE(sink_.waitForJobs(1));
  fimDosJobs();
  QApplication::processEvents();
  const QStringList gravada = linhas(t->DBCtrlGrid1);
  ASSERT_EQ(gravada.size(), 1);
  EXPECT_EQ(linhas(t->DBGridResumoLote), QStringList{"5|3"});
  // A service quicker than the request's own summary read: the box shows
  // once, as recorded.
  t->caixaPrevia_ = {numeroDaCaixa(QStringLiteral("12")), 12.0, {}, false};
  handle()->execute(QStringLiteral("SELECT 1"));
  t->BuscaResumoProducao(QString(), 410);
  EXPECT_EQ(linhas(t->DBCtrlGrid1), gravada);
}

// The lot rows of no pieces go when the lots are checked, also when a later
// check refuses the box (here the order: none was found for it): after the
// refusal the lot group lists the lots that carry pieces, and nothing was
// asked for.
TEST_F(CaixaPrevia, OsLotesSemPecasSaemAindaQueACaixaSejaRecusada) {
  TF_ImpressaoEtiquetas* t = tela(true);
  informaLotes(t, {{"5", "3"}, {"6", "0"}, {"6", "2"}});
  ASSERT_EQ(lotes(t), (QStringList{"5|3", "6|0", "6|2"}));
  t->vIdTabelaPcP = -1;
  le(12.5);
  le(12.5);
  fimDosJobs();
  EXPECT_EQ(mostradas(),
            QStringList{QStringLiteral("Ordem de Produção inválida!\nVerifique se a OP existe e foi "
                                       "iniciada pelo controle de Produção")});
  EXPECT_EQ(caixas(), 0);
  EXPECT_EQ(sink_.jobCount(), 0);
  EXPECT_EQ(lotes(t), (QStringList{"5|3", "6|2"}));
}

// The service fails to record the box: once it gave up, the summary shows
// what is recorded, without the box asked for.
TEST_F(CaixaPrevia, ACaixaQueOServicoNaoGravouSaiDoResumo) {
  TF_ImpressaoEtiquetas* t = tela(false);
  tdb().exec(QStringLiteral(R"SQL(
CREATE OR REPLACE FUNCTION public.falha_caixa() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN RAISE EXCEPTION 'ORA-20003: Caixa recusada'; END $$;
CREATE TRIGGER falha_caixa BEFORE INSERT ON kovar_pcp.lote_entrada
  FOR EACH ROW EXECUTE FUNCTION public.falha_caixa();
)SQL"));
  const auto remove =
      qScopeGuard([] { tdb().exec(QStringLiteral("DROP TRIGGER falha_caixa ON kovar_pcp.lote_entrada")); });
  Errors erros;
  {
    TravaEtiquetas trava;
    pesa(12.5);
    ASSERT_EQ(linhas(t->DBCtrlGrid1).size(), 1);
  }
  fimDosJobs();
  QApplication::processEvents();
  EXPECT_EQ(caixas(), 0);
  EXPECT_EQ(linhas(t->DBCtrlGrid1), QStringList());
  EXPECT_TRUE(t->caixaPrevia_.numero.isEmpty());
  mostradas();
  le(0);
}
