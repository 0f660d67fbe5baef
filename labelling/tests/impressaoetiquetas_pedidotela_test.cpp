// The box's label request as the weighing at the screen sends it, case by
// case: what the label service recorded for the box (weights, dates, sex,
// flags, the receiving order's origin, its shelf slot) and what it printed
// (the primary label, and the secondary one when the order item has it).
#include <gtest/gtest.h>

#include <functional>

#include "impressaoetiquetas_caixa_tela.h"
#include "impressaoetiquetas_lote.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using Tela = TF_ImpressaoEtiquetas;

class PedidoTela : public ConfirmacaoCaixa {
 protected:
  static void SetUpTestSuite() {
    ConfirmacaoCaixa::SetUpTestSuite();
    // A secondary layout; the product's shelf with one free slot; the order's
    // receiving origin (reception 77, tracked item 88); the reprint and reprocess lots.
    LoteDoOperador(tdb(), 9, 40, QStringLiteral("REIMPRESSAO"), QStringLiteral("RE"));
    LoteDoOperador(tdb(), 11, 50, QStringLiteral("REPROCESSO"), QStringLiteral("RP"));
    tdb().exec(QStringLiteral(R"SQL(
INSERT INTO kovar_ven.layout_exp (id_layout_exp, descricao, ativo, novo_layout, sql, layout_etiqueta)
VALUES (72, 'SECUNDARIA', 1, 1,
        'SELECT numero_caixa CAIXA FROM kovar_pcp.lote_entrada WHERE numero_caixa = :NUMERO_CAIXA',
        '^XA^FDSEC<<CAIXA>>^FS^XZ');
INSERT INTO kovar_pcp.prateleira (id_prateleira, sequencial_produto, corredor, numero_prateleira)
VALUES (1, 950, 1, 1);
INSERT INTO kovar_pcp.item_prateleira (id_item_prateleira, id_prateleira, ordem) VALUES (1, 1, 1);
INSERT INTO kovar_pcp.ordem_producao (id_ordem_producao, id_tabela_pcp, id_linha_producao, id_recepcao_produto,
                                      id_recepcao_item_rastreado)
VALUES (91, 410, 21, 77, 88);
)SQL"));
  }

  void TearDown() override {
    ConfirmacaoCaixa::TearDown();
    volta();
  }
  static void volta() {
    tdb().exec(QStringLiteral(
        "UPDATE kovar_pcp.item_tabela_pcp SET dias_validade = NULL, dias_congelamento = NULL, sexo = NULL, "
        "data_abate = NULL, id_layout_exp_secundario = NULL WHERE id_item_tabela_pcp = 41;"
        "UPDATE kovar_pcp.parametros SET utiliza_estocagem_producao = NULL, utiliza_estocagem_miudos = NULL;"
        "UPDATE kovar_pcp.linha_producao SET obriga_ordem_recebimento_op = NULL WHERE id_linha_producao = 21;"
        "UPDATE kovar_pcp.item_prateleira SET id_lote_entrada = NULL;"));
  }
};

struct Caso {
  const char* nome;
  const char* antes;                // SQL before the screen opens
  std::function<void(Tela*)> tela;  // the screen's state before the weighing
  const char* linha;                // the recorded row, as the query below gives it
  int etiquetas;                    // labels printed
};

// peso | tara | validity, freezing and slaughter days from today | sex |
// reprint | reprocess | reception | tracked item | shelf slots taken |
// production (the label service records every box it records as
// production) | language | automatic production rows
const char* const kLinha =
    "SELECT concat_ws('|', peso, tara_total::numeric(9,3), data_validade::date - current_date, "
    "coalesce((data_congelamento::date - current_date)::text, '-'), "
    "coalesce((data_abate::date - current_date)::text, '-'), coalesce(sexo, '-'), reimpressao, "
    "reprocessamento, "
    "coalesce(id_recepcao_origem::text, '-'), coalesce(id_rastreio_origem::text, '-'), "
    "(SELECT count(*) FROM kovar_pcp.item_prateleira i WHERE i.id_lote_entrada = l.id_lote_entrada), "
    "coalesce(producao::text, '-'), coalesce(id_idioma::text, '-'), "
    "(SELECT count(*) FROM kovar_pcp.producao_automatica a WHERE a.id_lote_entrada = l.id_lote_entrada)) "
    "FROM kovar_pcp.lote_entrada l";

TEST_F(PedidoTela, OPedidoDaCaixaPorCaso) {
  const auto nada = [](Tela*) {};
  const auto reimpressao = [](Tela* t) {
    t->reimpressao = true;
    t->producao = false;
    t->Operacao = QStringLiteral("RE");
  };
  const auto prateleira = [](Tela* t) {
    t->AbreParametros();
    t->codigo_produto_new = QStringLiteral("3001");
    t->VerificaPrateleira();
    ASSERT_TRUE(t->controla_prateleira);
  };
  const Caso casos[] = {
      {"production box", "", nada, "12.000|0.500|30|-|-|-|0|0|-|-|0|1|0|0", 1},
      {"the item's validity, freezing, slaughter and sex",
       "UPDATE kovar_pcp.item_tabela_pcp SET dias_validade = 15, dias_congelamento = 10, sexo = 'M', "
       "data_abate = current_date - 2 WHERE id_item_tabela_pcp = 41",
       nada, "12.000|0.500|15|10|-2|M|0|0|-|-|0|1|0|0", 1},
      {"no freezing days",
       "UPDATE kovar_pcp.item_tabela_pcp SET dias_congelamento = 0 WHERE id_item_tabela_pcp = 41", nada,
       "12.000|0.500|30|-|-|-|0|0|-|-|0|1|0|0", 1},
      // A reprint prints only: validity from the print date and the product's
      // days, no freezing, slaughter or sex.
      {"reprint",
       "UPDATE kovar_pcp.item_tabela_pcp SET dias_validade = 15, dias_congelamento = 10, sexo = 'M', "
       "data_abate = current_date - 2 WHERE id_item_tabela_pcp = 41",
       reimpressao, "12.000|0.500|15|-|-|-|1|0|-|-|0|1|0|0", 1},
      {"shelf storage", "UPDATE kovar_pcp.parametros SET utiliza_estocagem_producao = 1", prateleira,
       "12.000|0.500|30|-|-|-|0|0|-|-|1|1|0|0", 1},
      {"shelf storage, reprint", "UPDATE kovar_pcp.parametros SET utiliza_estocagem_producao = 1",
       [prateleira, reimpressao](Tela* t) {
         prateleira(t);
         reimpressao(t);
       },
       "12.000|0.500|30|-|-|-|1|0|-|-|0|1|0|0", 1},
      // An offal line stores by its own switch, not by the production one.
      {"offal line, shelf storage", "UPDATE kovar_pcp.parametros SET utiliza_estocagem_miudos = 1",
       [this, prateleira](Tela* t) {
         login_->v_origem = QStringLiteral("M");
         prateleira(t);
       },
       "12.000|0.500|30|-|-|-|0|0|-|-|1|1|0|0", 1},
      {"offal line, production storage only", "UPDATE kovar_pcp.parametros SET utiliza_estocagem_producao = 1",
       [this](Tela* t) {
         login_->v_origem = QStringLiteral("M");
         t->controla_prateleira = true;
         t->tipo_prateleira = QStringLiteral("P");
       },
       "12.000|0.500|30|-|-|-|0|0|-|-|0|1|0|0", 1},
      // Shelves for the product, but the boning line does not store.
      {"shelf storage off", "",
       [](Tela* t) {
         t->controla_prateleira = true;
         t->tipo_prateleira = QStringLiteral("P");
       },
       "12.000|0.500|30|-|-|-|0|0|-|-|0|1|0|0", 1},
      {"receiving order's origin",
       "UPDATE kovar_pcp.linha_producao SET obriga_ordem_recebimento_op = 1 WHERE id_linha_producao = 21",
       nada, "12.000|0.500|30|-|-|-|0|0|77|88|0|1|0|0", 1},
      // The screen's language, else the default one.
      {"the screen's language", "",
       [](Tela* t) {
         t->idioma = 2;
         t->idioma_padrao = 1;
       },
       "12.000|0.500|30|-|-|-|0|0|-|-|0|1|2|0", 1},
      {"the default language", "",
       [](Tela* t) {
         t->idioma = 0;
         t->idioma_padrao = 3;
       },
       "12.000|0.500|30|-|-|-|0|0|-|-|0|1|3|0", 1},
      // A pre-label read, whatever its id, gives the box its automatic
      // production row.
      {"pre-label 1", "",
       [](Tela* t) {
         t->vPreEtiquetasID = 1;
         t->vPreEtiquetasQtdePecas = 1;
         t->vPreEtiquetasEtiqueta = QStringLiteral("PRE1");
       },
       "12.000|0.500|30|-|-|-|0|0|-|-|0|1|0|1", 1},
      {"secondary layout",
       "UPDATE kovar_pcp.item_tabela_pcp SET id_layout_exp_secundario = 72 WHERE id_item_tabela_pcp = 41",
       nada, "12.000|0.500|30|-|-|-|0|0|-|-|0|1|0|0", 2},
      // Outside production mode the request asks for no yield check: a
      // product without its yield parameter is recorded on a yield line.
      {"outside production, yield on", "",
       [](Tela* t) {
         t->utiliza_rendimento = rtl::Variant(1.0);
         t->producao = false;
         t->Operacao = QStringLiteral("RP");
       },
       "12.000|0.500|30|-|-|-|0|0|-|-|0|1|0|0", 1},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    exec(QStringLiteral("DELETE FROM kovar_pcp.lote_entrada"));
    if (*c.antes) exec(QString::fromLatin1(c.antes));
    sink_.clear();
    Tela* t = pronta();
    c.tela(t);
    mostradas();
    pesa(12.5);
    sink_.waitForJobs(c.etiquetas);
    fimDosJobs();
    EXPECT_EQ(mostradas(), QStringList());
    EXPECT_EQ(valor(QString::fromLatin1(kLinha)), QString::fromLatin1(c.linha));
    const std::vector<QByteArray> impressas = sink_.jobs();
    ASSERT_EQ(int(impressas.size()), c.etiquetas);
    const QString numero = valor(QStringLiteral("SELECT numero_caixa FROM kovar_pcp.lote_entrada"));
    EXPECT_EQ(QString::fromLatin1(impressas[0]).trimmed(),
              QStringLiteral("^XA^FD") + numero + QStringLiteral("^FS^FD12.000^FS^FD1^FS^XZ"));
    if (c.etiquetas > 1) {
      EXPECT_EQ(QString::fromLatin1(impressas[1]).trimmed(),
                QStringLiteral("^XA^FDSEC") + numero + QStringLiteral("^FS^XZ"));
    }
    fecha();
    volta();
  }
}

}  // namespace
