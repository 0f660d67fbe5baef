// Every tare and packaging weight of the box, from the product's packaging,
// its plastic film, the individual and collective packaging, the order
// item's own tares, the trolley and the hook, to the box the label service
// recorded (net weight, tare, packaging tare, outer packaging) and to the
// label it printed (gross weight, packaging tare, outer packaging), one
// weighing per case.
#include <gtest/gtest.h>

#include "impressaoetiquetas_caixa_tela.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

class PedidoTaras : public ConfirmacaoCaixa {
 protected:
  static void SetUpTestSuite() {
    ConfirmacaoCaixa::SetUpTestSuite();
    // A label that prints what the request carried beside the box's number.
    tdb().exec(QStringLiteral(R"SQL(
INSERT INTO kovar_ven.layout_exp (id_layout_exp, descricao, ativo, novo_layout, sql, layout_etiqueta)
VALUES (96, 'CAIXA TARAS', 1, 1,
        'SELECT numero_caixa CAIXA, to_char(CAST(:PESO_BRUTO AS numeric), ''FM990.000'') BRUTO, '
        'to_char(CAST(:PESO_LIQUIDO AS numeric), ''FM990.000'') LIQUIDO, '
        'to_char(CAST(:TARA_EMBALAGEM AS numeric), ''FM990.000'') EMBALAGEM, '
        'to_char(CAST(:TARA_CAIXA AS numeric), ''FM990.000'') EXTERNA '
        'FROM kovar_pcp.lote_entrada WHERE numero_caixa = :NUMERO_CAIXA',
        '^XA^FD<<CAIXA>>^FS^FD<<BRUTO>>/<<LIQUIDO>>/<<EMBALAGEM>>/<<EXTERNA>>^FS^XZ');
)SQL"));
  }

  void SetUp() override {
    ConfirmacaoCaixa::SetUp();
    exec(QStringLiteral("UPDATE kovar_mat.material SET id_layout_exp = 96 WHERE codigo_material = 600"));
  }

  void TearDown() override {
    ConfirmacaoCaixa::TearDown();
    volta();
    exec(QStringLiteral("UPDATE kovar_mat.material SET id_layout_exp = 0 WHERE codigo_material = 600"));
  }

  static void volta() {
    tdb().exec(QStringLiteral(
        "UPDATE kovar_ven.embalagem SET peso = 0.5, utiliza_embalagem_plastica = NULL, "
        "peso_embalagem_plastica = NULL WHERE id_embalagem = 95;"
        "UPDATE kovar_ven.produto SET quantidade_embalagem = NULL, embalagem_individual = NULL, "
        "embalagem_coletiva = NULL, tipo_classificacao = NULL, utiliza_gancheira = NULL, tara_carretilha = "
        "NULL, "
        "tara_gancheira = NULL WHERE sequencial_produto = 950;"
        "UPDATE kovar_pcp.item_tabela_pcp SET tara_embalagem = NULL, tara_ordem_producao = NULL "
        "WHERE id_item_tabela_pcp = 41;"
        "UPDATE kovar_pcp.parametros SET tara_carretilha = NULL, tara_gancheira = NULL;"
        "UPDATE kovar_pcp.parametro_lote SET retorno_materia_prima = 0"));
  }
};

struct Caso {
  const char* nome;
  const char* antes;     // the packaging, product, item and parameters of the case
  int pecas;             // the box's pieces
  const char* tara;      // the screen's tare
  const char* caixas;    // each box recorded: peso/tara_total/tara_embalagem/tara_caixa
  const char* etiqueta;  // each label: gross/net/packaging/outer packaging
};

TEST_F(PedidoTaras, CadaTaraChegaAosPesosDaCaixaEDaEtiqueta) {
  const Caso casos[] = {
      {"the packaging alone", "", 1, "0.500", "12.000/0.500/0.000/0.500", "12.000/12.000/0.000/0.500"},
      // The film stays on the product: only the film is tare on the scale; the
      // box records the packaging as its tare and the label's gross has it.
      {"plastic film",
       "UPDATE kovar_ven.embalagem SET utiliza_embalagem_plastica = 1, peso_embalagem_plastica = 0.05 "
       "WHERE id_embalagem = 95",
       1, "0.050", "12.450/0.500/0.000/0.500", "12.950/12.450/0.000/0.500"},
      {"individual and collective packaging",
       "UPDATE kovar_ven.produto SET quantidade_embalagem = 4, embalagem_individual = 0.1, "
       "embalagem_coletiva = 0.3 "
       "WHERE sequencial_produto = 950",
       1, "1.200", "11.300/1.200/0.700/0.500", "11.300/11.300/0.700/0.500"},
      // The order item's tares stand for the packaging's.
      {"the order item's tares",
       "UPDATE kovar_pcp.item_tabela_pcp SET tara_embalagem = 1.2, tara_ordem_producao = 0.3 "
       "WHERE id_item_tabela_pcp = 41",
       1, "1.500", "11.000/1.500/1.200/0.300", "11.000/11.000/1.200/0.300"},
      // Bone-in on a trolley with a hook: both weighed with the box, neither
      // part of its tare; the product's own trolley tare wins over the company's.
      {"trolley and hook",
       "UPDATE kovar_ven.produto SET tipo_classificacao = 'CCO', utiliza_gancheira = 1, tara_carretilha = "
       "2.5 "
       "WHERE sequencial_produto = 950;"
       "UPDATE kovar_pcp.parametros SET tara_carretilha = 9, tara_gancheira = 1.25",
       1, "4.250", "8.250/0.500/0.000/0.500", "8.250/8.250/0.000/0.500"},
      // A raw-material return of two pieces: each label carries half of every
      // weight and tare.
      {"per piece, with film and the item's tares",
       "UPDATE kovar_pcp.parametro_lote SET retorno_materia_prima = 1;"
       "UPDATE kovar_ven.embalagem SET utiliza_embalagem_plastica = 1, peso_embalagem_plastica = 0.1 "
       "WHERE id_embalagem = 95;"
       "UPDATE kovar_pcp.item_tabela_pcp SET tara_embalagem = 0.2, tara_ordem_producao = 0.6 "
       "WHERE id_item_tabela_pcp = 41",
       2, "0.300", "6.100/0.400/0.100/0.300 6.100/0.400/0.100/0.300",
       "6.400/6.100/0.100/0.300 6.400/6.100/0.100/0.300"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    exec(QStringLiteral("DELETE FROM kovar_pcp.lote_entrada"));
    sink_.clear();
    TF_ImpressaoEtiquetas* t = pronta();
    // The product entered again under the case's rows: its details, the
    // parameters and the tare worked out by the screen.
    if (*c.antes) tdb().exec(QString::fromLatin1(c.antes));
    produto3001NaOrdem410(t);
    t->AbreParametros();
    t->TolvekSpinEdit1->setValue(c.pecas);
    t->Atualiza_Tara();
    EXPECT_EQ(t->lblTara->text(), QString::fromLatin1(c.tara));
    t->pesagemAtiva = true;
    mostradas();
    pesa(12.5);
    const QStringList etiquetas = QString::fromLatin1(c.etiqueta).split(u' ');
    sink_.waitForJobs(int(etiquetas.size()));
    fimDosJobs();
    EXPECT_EQ(mostradas(), QStringList());
    EXPECT_EQ(
        valor(QStringLiteral(
            "SELECT string_agg(concat_ws('/', peso, tara_total::numeric(9,3), tara_embalagem::numeric(9,3), "
            "tara_caixa::numeric(9,3)), ' ' ORDER BY id_lote_entrada) FROM kovar_pcp.lote_entrada")),
        QString::fromLatin1(c.caixas));
    const QStringList numeros =
        valor(
            QStringLiteral(
                "SELECT string_agg(numero_caixa, ' ' ORDER BY id_lote_entrada) FROM kovar_pcp.lote_entrada"))
            .split(u' ');
    const std::vector<QByteArray> impressas = sink_.jobs();
    ASSERT_EQ(impressas.size(), size_t(etiquetas.size()));
    ASSERT_EQ(numeros.size(), etiquetas.size());
    for (int i = 0; i < etiquetas.size(); ++i)
      EXPECT_EQ(QString::fromLatin1(impressas[size_t(i)]).trimmed(),
                QStringLiteral("^XA^FD%1^FS^FD%2^FS^XZ").arg(numeros[i], etiquetas[i]));
    fecha();
    volta();
  }
}

}  // namespace
