// The label screen's tare, standard weight, dates, lot choice and print
// layout against the database: the tare parts query, the tare of the box on
// the screen, the standard weight (and its refusal without a net weight), the
// production day and the print date, the operator's lot and the layout.
#include <gtest/gtest.h>

#include "db/database.h"
#include "impressaoetiquetas_tela.h"
#include "labelling/u_impressaoetiquetas_consultastara.h"
#include "labelling/u_impressaoetiquetasalteralote.h"
#include "labelling/u_impressaoetiquetastara.h"
#include "labelling/u_taracaixa.h"
#include "rtl/datetime.h"
#include "rtl/exceptions.h"
#include "ui/testclock.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

const char* kSemente = R"SQL(
INSERT INTO kovar_ven.linha (id_linha, descricao, origem) VALUES (1, 'CORTES', 'P');
INSERT INTO kovar_ven.layout_exp (id_layout_exp, descricao, ativo, id_idioma)
VALUES (5, 'CAIXA', 0, 3), (7, 'ITEM', 1, 3), (8, 'REPROCESSO', 1, 3), (9, 'ATIVO', 1, 3);
INSERT INTO kovar_mat.material (codigo_material, descricao, id_layout_exp) VALUES (500, 'PICANHA', 5), (501, 'COSTELA', 9);
-- 0.5 kg box with 0.05 kg of film and 0.3 kg per box besides: 0.8 kg packed.
INSERT INTO kovar_ven.embalagem (id_embalagem, descricao, peso, utiliza_embalagem_plastica, peso_embalagem_plastica)
VALUES (1, 'CAIXA FILME', 0.5, 1, 0.05), (2, 'CAIXA', 0.5, 0, NULL), (3, 'FILME ERRADO', 0.5, 1, -0.5);
INSERT INTO kovar_ven.produto (sequencial_produto, codigo_produto, descricao, id_linha, codigo_material, id_embalagem,
                               peso_liquido, quantidade_embalagem, embalagem_individual, embalagem_coletiva,
                               permite_peso_padrao, tipo_peso_padrao, tipo_classificacao, utiliza_gancheira,
                               tara_carretilha, tara_gancheira)
VALUES (900, 12345, 'PICANHA', 1, 500, 1, 9.5, 6, 0, 0.3, 1, 'A', NULL, NULL, NULL, NULL),
       (901, 12346, 'ALCATRA', 1, 500, 2, 9.5, 6, 0.1, 0.3, 1, 'A', NULL, NULL, NULL, NULL),
       (902, 12347, 'SEM PESO', 1, 500, 1, NULL, 6, 0, 0.3, 1, 'A', NULL, NULL, NULL, NULL),
       (903, 12348, 'COSTELA', 1, 501, 2, 20, 1, 0, 0.3, 0, NULL, 'CCO', 1, 0, 2),
       (904, 12349, 'ERRADO', 1, 500, 3, 5, 1, 0, 0, 0, NULL, NULL, NULL, NULL, NULL);
INSERT INTO kovar_pcp.tabela_pcp (id_tabela_pcp, descricao, codigo_empresa, id_linha_producao, situacao, origem,
                                  prioridade, operacao)
VALUES (210, 'DESOSSA', 1, 21, 'A', 'P', 1, 'P');
INSERT INTO kovar_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, situacao,
                                       quantidade_produzir, tara_embalagem, tara_ordem_producao, id_layout_exp,
                                       id_layout_exp_reprocesso)
VALUES (11, 210, 901, 'A', 100, 1.2, 0.3, 7, 8), (12, 210, 900, 'A', 100, NULL, NULL, NULL, NULL);
INSERT INTO kovar_pcp.parametro_lote (id_parametro_lote, numero_lote, descricao, operacao, codigo_empresa, origem)
VALUES (3, 33, 'LOTE 33', 'PR', 1, 'P'), (4, 44, 'LOTE 44', 'PR', 1, 'P');
INSERT INTO kovar_pcp.parametro_lote_usuario (id_parametro_lote, usuario) VALUES (3, 'OPER1');
INSERT INTO kovar_rh.funcionario (nome, username, codigo_empresa, utiliza_peso_padrao, permite_alterar_lote_imp_eqta,
                                  solicita_senha_altera_lote)
VALUES ('OPERADOR', 'OPER1', 1, 1, 1, 0);
UPDATE kovar_pcp.parametros SET tara_carretilha = 2.5, tara_gancheira = 1.25, hora_inicio_dia = '06:00',
                                informar_layout_reprocesso = 1
 WHERE codigo_empresa = 1;
)SQL";

class TaraSql : public ImpressaoEtiquetasTela {
 protected:
  static void SetUpTestSuite() {
    ImpressaoEtiquetasTela::SetUpTestSuite();
    tdb().exec(QString::fromUtf8(kSemente));
  }
  double tara(std::optional<int> pecas, const rtl::Variant& item, const char* codigo, const char* coluna) {
    db::Query q(banco());
    q.setSQL(labelling::SqlTara());
    labelling::LigaTara(q, pecas, item, QString::fromLatin1(codigo));
    q.Open();
    EXPECT_FALSE(q.Eof());
    return q.FieldByName(QLatin1String(coluna)).AsFloat();
  }
};

// The packaging's gross weight for the pieces, or the order item's tares.
TEST_F(TaraSql, PartesDaTara) {
  EXPECT_DOUBLE_EQ(tara(std::nullopt, rtl::Variant(), "12345", "TARA_TOTAL"), 0.8);
  EXPECT_DOUBLE_EQ(tara(std::nullopt, rtl::Variant(), "12345", "PESO_EMBALAGEM"), 0.5);
  EXPECT_DOUBLE_EQ(tara(std::nullopt, rtl::Variant(), "12345", "PESO_EMBALAGEM_PLASTICA"), 0.05);
  EXPECT_DOUBLE_EQ(tara(std::nullopt, rtl::Variant(), "12345", "UTILIZA_EMBALAGEM_PLASTICA"), 1);
  EXPECT_DOUBLE_EQ(tara(std::nullopt, rtl::Variant(), "12345", "TARA_EMBALAGEM_PRG"), 0);
  // 0.1 kg per piece: 6 pieces by default, 2 when the edit says so.
  EXPECT_NEAR(tara(std::nullopt, rtl::Variant(), "12346", "TARA_TOTAL"), 1.4, 1e-9);
  EXPECT_NEAR(tara(2, rtl::Variant(), "12346", "TARA_TOTAL"), 1.0, 1e-9);
  // Item tares 1.2 and 0.3: 1.5 whatever the packaging weighs; the order tare
  // stands for the packaging.
  EXPECT_NEAR(tara(std::nullopt, rtl::Variant(11.0), "12346", "TARA_EMBALAGEM_PRG"), 1.5, 1e-9);
  EXPECT_NEAR(tara(std::nullopt, rtl::Variant(11.0), "12346", "PESO_EMBALAGEM"), 0.3, 1e-9);
  EXPECT_NEAR(tara(std::nullopt, rtl::Variant(11.0), "12346", "TARA_EMBALAGEM"), 1.2, 1e-9);
  // Without the item's packaging tare: the gross weight less the packaging.
  EXPECT_NEAR(tara(std::nullopt, rtl::Variant(), "12346", "TARA_EMBALAGEM"), 0.9, 1e-9);
  // An item of another product counts nothing.
  EXPECT_DOUBLE_EQ(tara(std::nullopt, rtl::Variant(11.0), "12345", "TARA_EMBALAGEM_PRG"), 0);
}

TEST_F(TaraSql, DireitosEPesoLiquido) {
  const labelling::DireitosFuncionario d = labelling::LeDireitosFuncionario(banco(), QStringLiteral("oper1"));
  EXPECT_TRUE(d.existe);
  EXPECT_DOUBLE_EQ(d.utilizaPesoPadrao, 1);
  EXPECT_DOUBLE_EQ(d.permiteAlterarDataImpressa, 0);
  EXPECT_FALSE(labelling::LeDireitosFuncionario(banco(), QStringLiteral("NINGUEM")).existe);
  EXPECT_EQ(labelling::LePesoLiquidoProduto(banco(), QStringLiteral("12345")), 9.5);
  EXPECT_FALSE(labelling::LePesoLiquidoProduto(banco(), QStringLiteral("12347")).has_value());
  EXPECT_FALSE(labelling::LePesoLiquidoProduto(banco(), QStringLiteral("99999")).has_value());
  EXPECT_FALSE(labelling::LePesoLiquidoProduto(banco(), QStringLiteral("ABC")).has_value());
}

TEST_F(TaraSql, LoteDoUsuarioEDefinitivo) {
  db::Query q(banco());
  q.setSQL(labelling::SqlValidaLote());
  labelling::LigaValidaLote(q, 3, QStringLiteral("OPER1"));
  q.Open();
  EXPECT_FALSE(q.IsEmpty());
  q.Close();
  labelling::LigaValidaLote(q, 4, QStringLiteral("OPER1"));
  q.Open();
  EXPECT_TRUE(q.IsEmpty());
  // The order's item of the product keeps the lot; other items do not.
  labelling::LoteDefinitivoNoItem(banco(), 210, rtl::Variant(901.0), 4);
  EXPECT_EQ(valor(QStringLiteral("SELECT id_parametro_lote FROM kovar_pcp.item_tabela_pcp WHERE id_item_tabela_pcp = 11")),
            QStringLiteral("4"));
  EXPECT_EQ(valor(QStringLiteral("SELECT coalesce(id_parametro_lote, 0) FROM kovar_pcp.item_tabela_pcp "
                                 "WHERE id_item_tabela_pcp = 12")),
            QStringLiteral("0"));
  exec(QStringLiteral("UPDATE kovar_pcp.item_tabela_pcp SET id_parametro_lote = NULL"));
}

// ---- on the screen

class TaraTela : public TaraSql {
 protected:
  TF_ImpressaoEtiquetas* abreTela() {
    TF_ImpressaoEtiquetas* t = abre();
    t->AjustaSeparadoresDecimais();  // as the screen's creation leaves them
    t->Origem = QStringLiteral("P");
    t->Operacao = QStringLiteral("PR");
    // The set-up's parameter query, as the show step leaves it open.
    t->Q_Parametros->setSQL(
        QStringLiteral("SELECT * FROM kovar_pcp.parametros WHERE codigo_empresa = :codigo_empresa"));
    t->Q_Parametros->ParamByName(QStringLiteral("codigo_empresa")).setAsFloat(1);
    t->Q_Parametros->Open();
    return t;
  }
  // The login's line row with the print-date switch of the line.
  void linha(int permiteAlterarData) {
    exec(QStringLiteral("UPDATE kovar_pcp.linha_producao SET permite_alt_dt_impres_sd_prd = %1 WHERE id_linha_producao = 21")
             .arg(permiteAlterarData));
    linha21();
  }
  void produto(TF_ImpressaoEtiquetas* t, const char* codigo, double ordem = 0, const rtl::Variant& item = {}) {
    t->AbreDetalhesProduto(rtl::Variant(ordem), item, QString::fromLatin1(codigo));
    ASSERT_FALSE(t->Q_DetalhesProduto->IsEmpty()) << codigo;
  }
};

TEST_F(TaraTela, TaraComFilmeCarretilhaGancheiraERecipiente) {
  TF_ImpressaoEtiquetas* t = abreTela();
  produto(t, "12345");
  t->Atualiza_Tara();
  EXPECT_NEAR(t->p_tara, 0.35, 1e-9);
  EXPECT_EQ(t->lblTara->text(), QStringLiteral("0.350"));
  EXPECT_DOUBLE_EQ(t->peso_embalagem_externa, 0.5);
  EXPECT_DOUBLE_EQ(t->peso_embalagem_agregado, 0.05);
  EXPECT_DOUBLE_EQ(t->taraAgregada, 0.5);
  EXPECT_DOUBLE_EQ(t->vUtilizaEmbalagemPlastica, 1);
  EXPECT_EQ(t->lblCarretilha->text(), QStringLiteral("0.000"));
  EXPECT_DOUBLE_EQ(t->F_Tara->NumEdit2->Value(), 0.5);  // the tare holder keeps the packaging

  // On a trolley: the company's trolley tare and the product's own hook tare;
  // the container adds its tare.
  produto(t, "12348");
  t->vTaraTotalRecipiente = 11;
  t->Atualiza_Tara();
  EXPECT_DOUBLE_EQ(t->p_pesoCarretilha, 2.5);
  EXPECT_DOUBLE_EQ(t->p_pesoGancheira, 2);
  EXPECT_NEAR(t->p_tara, 0.8 + 2.5 + 2 + 11, 1e-9);
  EXPECT_EQ(t->lblCarretilha->text(), QStringLiteral("2.500"));
  EXPECT_EQ(t->lblGancheira->text(), QStringLiteral("2.000"));
  EXPECT_EQ(t->lblTara->text(), QStringLiteral("16.300"));

  // Without product details nothing but the container is left.
  t->Q_DetalhesProduto->Close();
  t->Atualiza_Tara();
  EXPECT_DOUBLE_EQ(t->p_tara, 0);
  EXPECT_DOUBLE_EQ(t->p_pesoCarretilha, 0);
  EXPECT_EQ(t->lblTara->text(), QStringLiteral("0.000"));
}

TEST_F(TaraTela, TaraNegativaRecusada) {
  TF_ImpressaoEtiquetas* t = abreTela();
  produto(t, "12349");
  ui::seam::Scope scope;
  EXPECT_THROW(t->Atualiza_Tara(), rtl::EAbort);
  ASSERT_EQ(scope.shown().size(), 1u);
  EXPECT_EQ(scope.shown()[0].text,
            QStringLiteral("O valor da tara não pode ser menor que zero! Verifique no cadastro do produto os pesos "
                           "das embalagens e taras cadastradas!"));
  EXPECT_LT(t->p_tara, 0);
}

TEST_F(TaraTela, PesoPadraoDoProduto) {
  TF_ImpressaoEtiquetas* t = abreTela();
  t->Edit2->setEnabled(true);
  produto(t, "12345");
  ui::seam::Scope scope;
  t->ConfiguraPesoPadrao(true);
  EXPECT_TRUE(scope.shown().empty());
  EXPECT_TRUE(t->CheckBox5->isChecked());
  EXPECT_FALSE(t->CheckBox2->isChecked());
  EXPECT_FALSE(t->CheckBox2->isEnabled());
  EXPECT_TRUE(t->CheckBox1->isEnabled());
  EXPECT_FALSE(t->cbPesoPadraoVariavel->isVisibleTo(t));
  // Net 9.5 and the 0.35 tare.
  EXPECT_TRUE(t->ndtPesoPadrao->isVisibleTo(t));
  EXPECT_NEAR(t->ndtPesoPadrao->Value(), 9.85, 1e-9);
  EXPECT_EQ(t->lblPesoBruto->text(), QStringLiteral("9.850"));
  EXPECT_EQ(t->lblPesoLiq->text(), QStringLiteral("9.500"));
  EXPECT_FALSE(t->BitBtn3->isEnabled());
  EXPECT_FALSE(t->b_Liga->isEnabled());

  // The operator's weight: 10 kg net; the gross shown with the whole box.
  t->ndtPesoPadraoEnter();
  t->ndtPesoPadrao->setValue(10.35);
  t->ndtPesoPadraoExit();
  EXPECT_NEAR(t->Peso_Gravar, 10, 1e-9);
  EXPECT_EQ(t->lblPesoBruto->text(), QStringLiteral("10.800"));
  EXPECT_EQ(t->lblPesoLiq->text(), QStringLiteral("10.000"));
  EXPECT_TRUE(t->BitBtn3->isEnabled());
  EXPECT_TRUE(t->LedConfirma->Active());
  t->ndtPesoPadrao->setValue(0);
  t->ndtPesoPadraoExit();
  EXPECT_FALSE(t->BitBtn3->isEnabled());

  // Off again: the scale weighs.
  t->CheckBox5->setChecked(false);
  EXPECT_FALSE(t->ndtPesoPadrao->isVisibleTo(t));
  EXPECT_EQ(t->lblPesoBruto->text(), QStringLiteral("0.000"));
  EXPECT_TRUE(t->b_Liga->isEnabled());
  EXPECT_TRUE(t->CheckBox2->isEnabled());
  EXPECT_TRUE(t->pesagemAtiva);

  // A product without standard weight.
  produto(t, "12348");
  t->ConfiguraPesoPadrao(true);
  EXPECT_FALSE(t->CheckBox5->isChecked());
  EXPECT_FALSE(t->CheckBox5->isEnabled());
  EXPECT_FALSE(t->CheckBox1->isEnabled());
}

// A net weight that cannot be read would make the standard weight the tare
// alone: the standard weight is refused.
TEST_F(TaraTela, PesoLiquidoIlegivelRecusaOPesoPadrao) {
  TF_ImpressaoEtiquetas* t = abreTela();
  produto(t, "12347");
  ui::seam::Scope scope;
  t->ConfiguraPesoPadrao(true);
  ASSERT_EQ(scope.shown().size(), 1u);
  EXPECT_EQ(scope.shown()[0].text,
            QStringLiteral("Não foi possível ler o peso líquido do produto! O peso padrão não pode ser usado para "
                           "este produto."));
  EXPECT_EQ(scope.shown()[0].fontSize, 15);
  EXPECT_FALSE(t->CheckBox5->isChecked());
  EXPECT_FALSE(t->ndtPesoPadrao->isVisibleTo(t));
  EXPECT_EQ(t->lblPesoBruto->text(), QStringLiteral("0.000"));
  EXPECT_FALSE(t->BitBtn3->isEnabled());
  EXPECT_DOUBLE_EQ(t->BuscaPesoLiquidoProduto(QStringLiteral("12347")), 0);
  EXPECT_DOUBLE_EQ(t->BuscaPesoLiquidoProduto(QStringLiteral("12345")), 9.5);
}

rtl::DateTime Dia(const QDateTime& d) { return rtl::fromQDate(d.date()); }

// A day that starts at 06:00: a box at 05:30 belongs to yesterday.
TEST_F(TaraTela, DiaDeProducaoComInicioDoDia) {
  const QDateTime cedo(QDate(2026, 3, 10), QTime(5, 30));
  ui::seam::TestClock relogio(cedo);
  TF_ImpressaoEtiquetas* t = abreTela();
  produto(t, "12345");
  t->AtualizaDataProducao();
  EXPECT_EQ(t->data_producao.toDateTime(), Dia(cedo.addDays(-1)));
  EXPECT_EQ(t->TolvekDateTimeEdit1->Date(), Dia(cedo.addDays(-1)));
  EXPECT_EQ(t->p_data, Dia(cedo.addDays(-1)));
  relogio.advance(60 * 60 * 1000);  // 06:30
  t->AtualizaDataProducao();
  EXPECT_EQ(t->p_data, Dia(cedo));
  // The line does not let the print date change: the switches are hidden.
  EXPECT_FALSE(t->Checkbox_Data->isVisibleTo(t));
  EXPECT_FALSE(t->cbDataFixa->isEnabled());
  t->cbDataFixa->setChecked(true);
  t->AtualizaDataProducao();
  EXPECT_FALSE(t->cbDataFixa->isChecked());

  // Where the line lets it change, a fixed date stays the next day.
  linha(1);
  t->AtualizaDataProducao();
  EXPECT_TRUE(t->Checkbox_Data->isVisibleTo(t));
  t->cbDataFixa->setChecked(true);
  relogio.advance(24 * 60 * 60 * 1000);
  t->AtualizaDataProducao();
  EXPECT_EQ(t->p_data, Dia(cedo));
  EXPECT_EQ(t->data_producao.toDateTime(), Dia(cedo.addDays(1)));
  // The order item's label date when not fixed.
  t->cbDataFixa->setChecked(false);
  exec(QStringLiteral("UPDATE kovar_pcp.item_tabela_pcp SET data_etiqueta = '2026-03-01' WHERE id_item_tabela_pcp = 11"));
  produto(t, "12346", 210, rtl::Variant(11.0));
  t->AtualizaDataProducao();
  EXPECT_EQ(t->p_data, rtl::EncodeDate(2026, 3, 1));
  exec(QStringLiteral("UPDATE kovar_pcp.item_tabela_pcp SET data_etiqueta = NULL WHERE id_item_tabela_pcp = 11"));
}

TEST_F(TaraTela, DataDeImpressaoFuturaRecusada) {
  ui::seam::TestClock relogio(QDateTime(QDate(2026, 3, 10), QTime(10, 0)));
  TF_ImpressaoEtiquetas* t = abreTela();
  t->TolvekDateTimeEdit1->setDate(rtl::EncodeDate(2026, 3, 11));
  ui::seam::Scope scope;
  EXPECT_THROW(t->TolvekDateTimeEdit1Exit(), rtl::EAbort);
  ASSERT_EQ(scope.shown().size(), 1u);
  EXPECT_EQ(scope.shown()[0].text, QStringLiteral(" Data Não Pode Ser Maior Que A Atual !"));
  EXPECT_EQ(t->TolvekDateTimeEdit1->Date(), rtl::EncodeDate(2026, 3, 10));
  // Today and earlier days pass; leaving arms the weighing again.
  t->pesagemAtiva = false;
  EXPECT_TRUE(t->TolvekDateTimeEdit1Exit());
  EXPECT_TRUE(t->pesagemAtiva);
  t->TolvekDateTimeEdit1->setDate(rtl::EncodeDate(2026, 3, 1));
  EXPECT_TRUE(t->TolvekDateTimeEdit1Exit());
  EXPECT_EQ(scope.shown().size(), 1u);
  // A change disarms it.
  t->TolvekDateTimeEdit1->setDate(rtl::EncodeDate(2026, 3, 2));
  EXPECT_FALSE(t->pesagemAtiva);
}

TEST_F(TaraTela, PermissaoDeAlterarADataImpressa) {
  exec(QStringLiteral("UPDATE kovar_rh.funcionario SET permite_alterar_data_impressa = 1"));
  TF_ImpressaoEtiquetas* t = abreTela();
  linha(1);
  produto(t, "12346", 210, rtl::Variant(11.0));
  t->ConfiguraDataImpressao();
  EXPECT_TRUE(t->permite_alterar_data_impressa);
  EXPECT_TRUE(t->Checkbox_Data->isEnabled());
  EXPECT_TRUE(t->Checkbox_Data->isChecked());
  EXPECT_TRUE(t->TolvekDateTimeEdit1->isEnabled());
  EXPECT_TRUE(t->cbDataFixa->isEnabled());
  EXPECT_FALSE(t->gbRastreabilidadePc->isVisibleTo(t));
  // The order item's label date, the slaughter date rule: no change.
  t->data_etiqueta_informada_op = true;
  t->ConfiguraDataImpressao();
  EXPECT_FALSE(t->Checkbox_Data->isEnabled());
  EXPECT_FALSE(t->Checkbox_Data->isChecked());
  EXPECT_FALSE(t->TolvekDateTimeEdit1->isEnabled());
  t->data_etiqueta_informada_op = false;
  exec(QStringLiteral("UPDATE kovar_pcp.item_tabela_pcp SET data_abate = '2026-02-20' WHERE id_item_tabela_pcp = 11"));
  produto(t, "12346", 210, rtl::Variant(11.0));
  t->DataProducaoDataAbate = true;
  t->ConfiguraDataImpressao();
  EXPECT_FALSE(t->Checkbox_Data->isEnabled());
  EXPECT_EQ(t->TolvekDateTimeEdit1->Date(), rtl::EncodeDate(2026, 2, 20));
  exec(QStringLiteral("UPDATE kovar_pcp.item_tabela_pcp SET data_abate = NULL WHERE id_item_tabela_pcp = 11"));
  t->DataProducaoDataAbate = false;
  // A portioned barcode brings its own date, fixed.
  t->leituraEtiquetaPorcionado = true;
  t->etiquetaPorcionado.dataProducao = rtl::EncodeDate(2026, 3, 3);
  t->ConfiguraDataImpressao();
  EXPECT_FALSE(t->Checkbox_Data->isEnabled());
  EXPECT_EQ(t->TolvekDateTimeEdit1->Date(), rtl::EncodeDate(2026, 3, 3));
  EXPECT_FALSE(t->TolvekDateTimeEdit1->isEnabled());
  EXPECT_TRUE(t->cbDataFixa->isChecked());
  t->leituraEtiquetaPorcionado = false;
  // Piece control: the counters of the order item.
  exec(QStringLiteral("INSERT INTO kovar_pcp.lote_entrada (id_lote_entrada, sequencial_produto, id_tabela_pcp, "
                      "id_item_tabela_pcp, quantidade, producao) VALUES (500, 901, 210, 11, 6, 1)"));
  t->utilizaControlePC = true;
  t->ConfiguraDataImpressao();
  EXPECT_TRUE(t->gbRastreabilidadePc->isVisibleTo(t));
  EXPECT_EQ(t->lblPcProduzidas->text(), QStringLiteral("6"));
  EXPECT_EQ(t->lblPcRestante->text(), QStringLiteral("-6"));
  // The line forbids it: off whatever the user may.
  linha(0);
  t->ConfiguraDataImpressao();
  EXPECT_FALSE(t->Checkbox_Data->isEnabled());
  exec(QStringLiteral("DELETE FROM kovar_pcp.lote_entrada WHERE id_lote_entrada = 500"));
  exec(QStringLiteral("UPDATE kovar_rh.funcionario SET permite_alterar_data_impressa = 0"));
}

TEST_F(TaraTela, LayoutDaCaixa) {
  TF_ImpressaoEtiquetas* t = abreTela();
  ui::seam::Scope scope;
  // The item's layout, or its reprocess layout when reprocessing.
  produto(t, "12346", 210, rtl::Variant(11.0));
  EXPECT_DOUBLE_EQ(t->BuscaLayoutImpressao(), 7);
  t->Operacao = QStringLiteral("RP");
  EXPECT_DOUBLE_EQ(t->BuscaLayoutImpressao(), 8);
  // The operator's choice.
  t->layout_padrao = false;
  t->layout_impressao = 42;
  EXPECT_DOUBLE_EQ(t->BuscaLayoutImpressao(), 42);
  EXPECT_TRUE(scope.shown().empty());
  // Reprints take the material's layout; an inactive one is told and kept.
  t->layout_padrao = true;
  t->Operacao = QStringLiteral("RE");
  EXPECT_DOUBLE_EQ(t->BuscaLayoutImpressao(), 5);
  ASSERT_EQ(scope.shown().size(), 1u);
  EXPECT_EQ(scope.shown()[0].text,
            QStringLiteral("Layout (5) encontra-se Inativo! Alterar o layout no Produto Origem para prosseguir com a "
                           "copia!"));
  // An item without a layout falls back to the material's.
  t->Operacao = QStringLiteral("PR");
  produto(t, "12345", 210, rtl::Variant(12.0));
  EXPECT_DOUBLE_EQ(t->BuscaLayoutImpressao(), 5);
  EXPECT_EQ(scope.shown().size(), 2u);
}

class LoteTela : public TaraTela {
 protected:
  void TearDown() override {
    exec(QStringLiteral("UPDATE kovar_rh.funcionario SET permite_alterar_lote_imp_eqta = 1"));
    TaraTela::TearDown();
  }
  // The lot dialog as the operator answers it: the lot typed, "Alterar
  // Definitivo" as given, OK (or Cancel).
  void dialogo(const char* numero, bool definitivo = false, bool ok = true) {
    ui::seam::answerForm(QStringLiteral("F_ImpressaoEtiquetasAlteraLote"), [=, this](ui::Form& f) {
      ++dialogos_;
      auto& d = static_cast<TF_ImpressaoEtiquetasAlteraLote&>(f);
      d.Edit1->setText(QString::fromLatin1(numero));
      d.CheckBox1->setChecked(definitivo);
      (ok ? d.SpeedButton2 : d.SpeedButton1)->click();
    });
  }
  int dialogos_ = 0;
};

TEST_F(LoteTela, SemPermissao) {
  exec(QStringLiteral("UPDATE kovar_rh.funcionario SET permite_alterar_lote_imp_eqta = 0"));
  TF_ImpressaoEtiquetas* t = abreTela();
  ui::seam::Scope scope;
  dialogo("33");
  t->B_LoteClick(t->B_Lote);
  ASSERT_EQ(scope.shown().size(), 1u);
  EXPECT_EQ(scope.shown()[0].text, QStringLiteral("O usuário \"OPER1\" não possui permissão para alterar o lote!"));
  EXPECT_EQ(scope.shown()[0].fontSize, 13);
  EXPECT_EQ(dialogos_, 0);
  EXPECT_FALSE(t->gerandoCaixaEmLoteEspecificadoPeloUsuario);
}

// A lot the user may not use keeps the dialog up (its own refusal); given
// up, the screen's lot stays and the weighing is armed again.
TEST_F(LoteTela, LoteRecusadoECancelado) {
  TF_ImpressaoEtiquetas* t = abreTela();
  t->parametro_lote = 9;
  ui::seam::Scope scope;
  ui::seam::answerForm(QStringLiteral("F_ImpressaoEtiquetasAlteraLote"), [this](ui::Form& f) {
    ++dialogos_;
    auto& d = static_cast<TF_ImpressaoEtiquetasAlteraLote&>(f);
    d.Edit1->setText(QStringLiteral("44"));
    d.SpeedButton2->click();  // refused: stays up
    d.SpeedButton1->click();
  });
  t->pesagemAtiva = false;
  t->B_LoteClick(t->B_Lote);
  EXPECT_EQ(dialogos_, 1);
  QStringList textos;
  for (const auto& m : scope.shown()) textos << m.text;
  EXPECT_TRUE(textos.contains(QStringLiteral("Lote inválido ou não permitido para o usuário!")))
      << textos.join(QLatin1Char('|')).toStdString();
  EXPECT_DOUBLE_EQ(t->parametro_lote, 9);
  EXPECT_TRUE(t->pesagemAtiva);
  EXPECT_FALSE(t->gerandoCaixaEmLoteEspecificadoPeloUsuario);
  EXPECT_EQ(t->B_Lote->text(), QStringLiteral("<Alt+F9>&Lote"));
}

TEST_F(LoteTela, LoteDoOperadorEVolta) {
  TF_ImpressaoEtiquetas* t = abreTela();
  ui::seam::Scope scope;
  dialogo("33");
  t->B_LoteClick(t->B_Lote);
  EXPECT_TRUE(t->gerandoCaixaEmLoteEspecificadoPeloUsuario);
  EXPECT_EQ(t->B_Lote->text(), QStringLiteral("<F9>&Voltar Lote"));
  EXPECT_EQ(t->Label22->text(), QStringLiteral("33"));
  EXPECT_DOUBLE_EQ(t->parametro_lote, 3);
  // Pressed again: back to the order's lot, no dialog.
  t->B_LoteClick(t->B_Lote);
  EXPECT_FALSE(t->gerandoCaixaEmLoteEspecificadoPeloUsuario);
  EXPECT_EQ(t->B_Lote->text(), QStringLiteral("<F9>&Lote"));
  EXPECT_EQ(dialogos_, 1);
  // A disabled button does nothing.
  t->B_Lote->setEnabled(false);
  t->B_LoteClick(t->B_Lote);
  EXPECT_EQ(dialogos_, 1);
}

TEST_F(LoteTela, LoteDefinitivoSemOrdem) {
  TF_ImpressaoEtiquetas* t = abreTela();
  ui::seam::Scope scope;
  dialogo("33", true);
  t->B_LoteClick(t->B_Lote);
  QStringList textos;
  for (const auto& m : scope.shown()) textos << m.text;
  EXPECT_TRUE(textos.contains(QStringLiteral(
      "O Lote não pode ser definitivo porque ainda não foi localizada a Ordem de Produção!")));
  EXPECT_FALSE(t->gerandoCaixaEmLoteEspecificadoPeloUsuario);
}

TEST_F(TaraTela, PecasSemProduto) {
  TF_ImpressaoEtiquetas* t = abreTela();
  ui::seam::Scope scope;
  t->TolvekSpinEdit1Enter();
  ASSERT_EQ(scope.shown().size(), 1u);
  EXPECT_EQ(scope.shown()[0].text, QStringLiteral("Operação não permitida!\rInforme o produto que será produzido."));
  EXPECT_EQ(scope.shown()[0].fontSize, 15);
  // A change disarms the weighing and brings the details back.
  produto(t, "12345");
  t->Q_DetalhesProduto->Close();
  t->pesagemAtiva = true;
  t->TolvekSpinEdit1->setValue(4);
  EXPECT_FALSE(t->pesagemAtiva);
  EXPECT_TRUE(t->Q_DetalhesProduto->Active());
}

}  // namespace
