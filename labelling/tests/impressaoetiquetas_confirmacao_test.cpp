// The label screen's box confirmation with its scale on a pseudo-terminal
// (the TOLEDO simulator), the label thread and a printer sink: a stable
// frame records the box with its columns and prints its label; a weight out
// of the lot's range refused by the label thread; a print date out of the
// production window warned and nothing printed; a box of several pieces
// labelled per piece; a confirmation while a job runs waits its turn.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <memory>

#include "db/database.h"
#include "devices/datapacket.h"
#include "devices/serialport.h"
#include "frame/u_kovar.h"
#include "impressaoetiquetas_tela.h"
#include "labelling/u_impressaoetiquetas_consultas.h"
#include "models.h"
#include "peripherals/u_geraetiquetatesteira.h"
#include "printersink.h"
#include "scalesim.h"
#include "system/handlerwait.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

class ConfirmacaoCaixa : public ImpressaoEtiquetasTela {
 protected:
  static void SetUpTestSuite() {
    ImpressaoEtiquetasTela::SetUpTestSuite();
    // A TOLEDO scale on COM3; a ZPL box label that prints the box's number
    // and weight as recorded; a product of order 410, lot 10.
    tdb().exec(QStringLiteral(R"SQL(
INSERT INTO kovar_pcp.balanca (id_balanca, nome_modelo_balanca, rotina) VALUES (2, 'TOLEDO', 'M');
UPDATE kovar_pcp.parametro_balanca SET terminal_sem_porta_serial = 0, balanca = 'TOLEDO',
       resolucao_impressora_zebra = '1' WHERE id_parametro_balanca = 1;
INSERT INTO kovar_pcp.parametro_balanca_item (id_parametro_balanca_item, id_parametro_balanca, id_balanca, padrao,
       descricao_balanca, comunicacao, porta, detectar_porta_serial, sleep, caracter_estab, caracter_zerada,
       utiliza_estabilizacao_balanca, tamanho_buffer, tamanho_string, numero_decimais, inicio_string, fim_string,
       posicoes_peso, posicoes_estab, quantidade_verificacao_peso, bits_segundos, bits_dados, bits_parada,
       protocolo_captura_peso, comando_leitura_balanca)
VALUES (1, 1, 2, 1, 'TOLEDO 1', 'S', 'COM3', 0, 0, 'E', 'I', 1, 0, 0, 2, 2, 3, 0, 0, 3, 9600, 8, 1, 0, 0);
-- Layout 0 is the material's, so the product's layout look-up finds it
-- whichever way it goes.
INSERT INTO kovar_ven.layout_exp (id_layout_exp, descricao, ativo, novo_layout, sql, layout_etiqueta)
VALUES (0, 'CAIXA', 1, 1,
        'SELECT numero_caixa CAIXA, to_char(peso, ''FM990.000'') PESO, to_char(quantidade, ''FM990'') PECAS '
        'FROM kovar_pcp.lote_entrada WHERE numero_caixa = :NUMERO_CAIXA',
        '^XA^FD<<CAIXA>>^FS^FD<<PESO>>^FS^FD<<PECAS>>^FS^XZ');
INSERT INTO kovar_mat.material (codigo_material, descricao, id_layout_exp) VALUES (600, 'PICANHA', 0);
INSERT INTO kovar_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_material, peso_liquido,
                               dias_validade, imprimir_etiqueta_producao)
VALUES (950, 3001, 'PICANHA CX', 600, 10, 30, 1);
INSERT INTO kovar_pcp.parametro_lote (id_parametro_lote, numero_lote, descricao, operacao, codigo_empresa, origem,
                                      valida_peso, valida_qtde_peca, retorno_materia_prima)
VALUES (7, 10, 'PRODUCAO', 'PR', 1, 'P', 0, 0, 0);
INSERT INTO kovar_pcp.parametro_lote_usuario (id_parametro_lote, usuario) VALUES (7, 'OPER1');
INSERT INTO kovar_pcp.tabela_pcp (id_tabela_pcp, descricao, codigo_empresa, id_linha_producao, situacao, origem,
                                  prioridade, operacao)
VALUES (410, 'DESOSSA', 1, 21, 'A', 'P', 1, 'P');
INSERT INTO kovar_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, situacao,
                                       quantidade_produzir, prioridade_producao, tipo_unidade_medida,
                                       id_parametro_lote, limite_minimo_peso)
VALUES (41, 410, 950, 'A', 1000, 1, 'P', 7, 1);
INSERT INTO kovar_pcp.parametros_produto_retorno (id_parametros_produto_retorno, id_parametros,
                                                  sequencial_produto, retorno_mp_etiqueta_por_peca)
VALUES (1, 1, 950, 1);
UPDATE kovar_pcp.parametros SET dias_limite_producao = 3;
-- Production control started the order (raw-material returns need it).
INSERT INTO kovar_pcp.historico_horas_tabela_pcp (id_historico_horas_tabela_pcp, id_tabela_pcp, situacao, data_inicio)
VALUES (1, 410, 'A', now());
)SQL"));
  }

  void SetUp() override {
    ImpressaoEtiquetasTela::SetUp();
    exec(QStringLiteral("DELETE FROM kovar_pcp.lote_entrada"));
    exec(QStringLiteral("UPDATE kovar_pcp.parametro_lote SET valida_peso = 0, retorno_materia_prima = 0"));
    porta_ = sim_.startPty([](scalesim::ScaleSimulator& s) {
      s.setSource(std::make_unique<scalesim::FrameSequence>(QList<QByteArray>{}, false));
    });
    ASSERT_FALSE(porta_.isEmpty());
    mapa_.set(QStringLiteral("COM3=") + porta_ + QStringLiteral("\nZEBRA=") + sink_.url() + u'\n');
  }

  void TearDown() override {
    fimDosJobs();
    sim_.stop();
    ImpressaoEtiquetasTela::TearDown();
  }

  // The screen as the login and the product entry leave it: line 21 and its
  // printer port, production mode, product 3001 of order 410 with lot 10,
  // print date today, the tare shown, the station's TOLEDO chosen and
  // weighing armed with automatic weighing.
  TF_ImpressaoEtiquetas* pronta() {
    TF_ImpressaoEtiquetas* t = abre();
    login_->v_origem = QStringLiteral("D");
    login_->Q_Linha->setSQL(
        QStringLiteral("SELECT * FROM kovar_pcp.linha_producao WHERE id_linha_producao = 21"));
    login_->Q_Linha->Open();
    login_->ComboBox1->setEditable(true);
    login_->ComboBox1->setEditText(QStringLiteral("ZEBRA"));
    t->Operacao = QStringLiteral("PR");
    t->Origem = QStringLiteral("P");
    t->nomeTerminal = QStringLiteral("ESTACAO01");
    t->tipo_movimento = 61;
    t->v_especieMovimento = QStringLiteral("PRD");
    t->Q_Parametros->setSQL(
        QStringLiteral("SELECT * FROM kovar_pcp.parametros WHERE codigo_empresa = :codigo_empresa"));
    t->AbreParametros();
    LimpaClausulaIn(9);
    InsereClausulaIn(9, rtl::Variant(410.0));
    t->Edit2->setText(QStringLiteral("3001"));
    t->Label5->setText(QStringLiteral("PICANHA CX"));
    t->codigo_produto_new = QStringLiteral("3001");
    t->id_item_tabela_pcp_new = t->id_item_tabela_pcp_old = QStringLiteral("41");
    t->vIdTabelaPcP = 410;
    t->Label22->setText(QStringLiteral("10"));
    t->parametro_lote = 7;
    t->TolvekSpinEdit1->setValue(1);
    t->TolvekDateTimeEdit1->setDate(rtl::DateTime{rtl::Trunc(DataHoraServidor().days)});
    t->Q_OrdemProducao->Close();
    labelling::LigaOrdemProducao(*t->Q_OrdemProducao, QStringLiteral("3001"));
    t->Q_OrdemProducao->Open();
    t->AbreDetalhesProduto(rtl::Variant(410.0), rtl::Variant(QStringLiteral("41")), QStringLiteral("3001"));
    EXPECT_FALSE(t->Q_DetalhesProduto->IsEmpty());
    t->lblTara->setText(QStringLiteral("0.500"));
    t->p_tara = 0.5;
    t->verifica_tara = true;
    t->qryBalanca->Close();
    t->qryBalanca->ParamByName(QStringLiteral("CODIGO_EMPRESA")).setAsInteger(1);
    t->qryBalanca->ParamByName(QStringLiteral("NOME_ESTACAO")).setAsString(QStringLiteral("ESTACAO01"));
    t->qryBalanca->Open();
    t->parametrizado = true;
    t->CriaListaBalancas();
    EXPECT_TRUE(t->cmbBalanca->setKeyValue(rtl::Variant(1.0)));
    t->cmbBalancaClick(t->cmbBalanca);
    EXPECT_TRUE(t->ComPortBalanca->connected()) << t->ComPortBalanca->errorString().toStdString();
    QObject::connect(t->ComDataPacketBalanca, &devices::DataPacket::packet, t, [this] { ++lidos_; });
    t->CheckBox2->setChecked(true);
    t->pesagemAtiva = true;
    t->Nova_Pesagem = true;
    return t;
  }

  // A TOLEDO reading; waits until the screen took it and what it started
  // (a confirmation runs inside the packet's handler) ended.
  void le(double kg, bool estavel = true) {
    const QByteArray f = scalesim::formatterForModel(QStringLiteral("TOLEDO"))->format({kg, estavel});
    const int antes = lidos_;
    sim_.configure([f](scalesim::ScaleSimulator& s) { s.send(f); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return lidos_ > antes && sys::heldBack() == 0; })) << kg;
  }

  // A box on the scale until it is accepted.
  void pesa(double kg) {
    le(kg);
    le(kg);
  }

  // Every label job ended: what reached the printer. What was shown since
  // the last look (the screen's and the jobs' messages) is in mostradas().
  std::vector<QByteArray> fimDosJobs() {
    TGeraEtiquetaTesteira::AguardarTodos();
    return sink_.jobs();
  }
  QStringList mostradas() {
    QStringList r;
    for (const auto& m : scope_.shown()) r << m.text;
    scope_.clear();
    return r;
  }

  static int caixas() { return valor(QStringLiteral("SELECT count(*) FROM kovar_pcp.lote_entrada")).toInt(); }

  scalesim::SimulatorThread sim_;
  QString porta_;
  printersink::PrinterSink sink_;
  int lidos_ = 0;
  ui::seam::Scope scope_;  // every message of a test is answered and kept
};

TEST_F(ConfirmacaoCaixa, QuadroEstavelGravaACaixaEImprime) {
  TF_ImpressaoEtiquetas* t = pronta();
  const qint64 proximo = valor(QStringLiteral("SELECT CASE WHEN is_called THEN last_value + 1 ELSE last_value END "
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
  EXPECT_EQ(valor(QStringLiteral(
                "SELECT concat_ws('|', sequencial_produto, peso, quantidade::int, tara_total::numeric(9,3), id_tabela_pcp, "
                "id_item_tabela_pcp, id_parametro_lote, tipo_movimento, especie_movimento, id_linha_producao, "
                "nome_terminal, codigo_sif, producao, data_impressa = current_date, "
                "data_validade = current_date + 30) FROM kovar_pcp.lote_entrada")),
            QStringLiteral("950|12.000|1|0.500|410|41|7|61|PRD|21|ESTACAO01|4321|1|t|t"));
  ASSERT_EQ(impressas.size(), 1u);
  EXPECT_EQ(QString::fromLatin1(impressas[0]).trimmed(), QStringLiteral("^XA^FD") + numero + QStringLiteral("^FS^FD12.000^FS^FD1^FS^XZ"));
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
  EXPECT_EQ(mostradas(), QStringList{QStringLiteral("Peso inválido!\rDeve estar entre 5.000 Kg e 15.000 Kg")});
  EXPECT_EQ(caixas(), 0);
  EXPECT_EQ(sink_.jobCount(), 0);
}

TEST_F(ConfirmacaoCaixa, DataDeImpressaoForaDaJanelaAvisaENaoImprime) {
  TF_ImpressaoEtiquetas* t = pronta();
  const double hoje = rtl::Trunc(DataHoraServidor().days);
  // The bounds pass; one day beyond either warns.
  t->TolvekDateTimeEdit1->setDate(rtl::DateTime{hoje - 4});
  mostradas();
  pesa(12.5);
  fimDosJobs();
  EXPECT_EQ(mostradas(),
            QStringList{QStringLiteral("Data de Impressão não permitida! \r\nSão válidas apenas datas entre ") +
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
  t->Nova_Pesagem = true;
  pesa(12.5);
  sink_.waitForJobs(1);
  fimDosJobs();
  EXPECT_EQ(mostradas(), QStringList());
  EXPECT_EQ(caixas(), 1);
  EXPECT_EQ(sink_.jobCount(), 1);
}

// A raw-material return box of 4 pieces: four labels of a quarter of the
// weight, one piece each; without the lot's return, one label of 4 pieces.
TEST_F(ConfirmacaoCaixa, CaixaDeVariasPecasPorPeca) {
  exec(QStringLiteral("UPDATE kovar_pcp.parametro_lote SET retorno_materia_prima = 1"));
  TF_ImpressaoEtiquetas* t = pronta();
  t->TolvekSpinEdit1->setValue(4);
  mostradas();
  pesa(12.5);
  sink_.waitForJobs(4);
  fimDosJobs();
  EXPECT_EQ(mostradas(), QStringList());
  EXPECT_EQ(valor(QStringLiteral("SELECT string_agg(concat_ws('/', peso, quantidade::int, tara_total::numeric(9,3)), ' ' "
                                 "ORDER BY id_lote_entrada) FROM kovar_pcp.lote_entrada")),
            QStringLiteral("3.000/1/0.125 3.000/1/0.125 3.000/1/0.125 3.000/1/0.125"));
  EXPECT_EQ(valor(QStringLiteral("SELECT count(DISTINCT numero_caixa) FROM kovar_pcp.lote_entrada")),
            QStringLiteral("4"));

  exec(QStringLiteral("DELETE FROM kovar_pcp.lote_entrada"));
  exec(QStringLiteral("UPDATE kovar_pcp.parametro_lote SET retorno_materia_prima = 0"));
  sink_.clear();
  t->TolvekSpinEdit1->setValue(4);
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
  struct Trava {
    TFixCriticalSection& t = TFixCriticalSection::Instancia();
    TFixCriticalSection::Ticket senha = t.TirarSenha();
    bool presa = true;
    Trava() { t.Aguardar(senha); }
    void solta() {
      if (presa) t.Liberar(senha);
      presa = false;
    }
    ~Trava() { solta(); }
  } trava;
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

}  // namespace
