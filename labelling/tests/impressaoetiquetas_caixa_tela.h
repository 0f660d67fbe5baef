#pragma once
// The label screen ready to confirm boxes: its TOLEDO scale on a
// pseudo-terminal (the simulator), a printer sink behind the login's port,
// a product of an order with its lot and a ZPL box label, as the login and
// the product entry leave the screen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <QTimer>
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
#include "ui/dbgrid.h"

// The library's label lock held by the test until it lets go (or ends):
// the label jobs asked for meanwhile wait their turn.
struct TravaEtiquetas {
  TFixCriticalSection& t = TFixCriticalSection::Instancia();
  TFixCriticalSection::Ticket senha = t.TirarSenha();
  bool presa = true;
  TravaEtiquetas() { t.Aguardar(senha); }
  void solta() {
    if (presa) t.Liberar(senha);
    presa = false;
  }
  ~TravaEtiquetas() { solta(); }
};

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
-- The station's scale is this TOLEDO one.
DELETE FROM kovar_pcp.parametro_balanca_item WHERE id_parametro_balanca_item = 1;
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
-- Its box weighs 0.5 kg empty: the tare the screen works out.
INSERT INTO kovar_ven.embalagem (id_embalagem, descricao, peso) VALUES (95, 'CAIXA PICANHA', 0.5);
INSERT INTO kovar_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_material, peso_liquido,
                               dias_validade, imprimir_etiqueta_producao, id_embalagem)
VALUES (950, 3001, 'PICANHA CX', 600, 10, 30, 1, 95);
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
  // print date today, the tare worked out from its packaging, the station's
  // TOLEDO chosen and weighing armed with automatic weighing.
  TF_ImpressaoEtiquetas* pronta() {
    TF_ImpressaoEtiquetas* t = abre();
    login_->v_origem = QStringLiteral("D");
    producaoNaOrdem410(t);
    t->tipo_movimento = 61;
    t->v_especieMovimento = QStringLiteral("PRD");
    t->Q_Parametros->setSQL(
        QStringLiteral("SELECT * FROM kovar_pcp.parametros WHERE codigo_empresa = :codigo_empresa"));
    t->AbreParametros();
    t->Edit2->setText(QStringLiteral("3001"));
    t->Label5->setText(QStringLiteral("PICANHA CX"));
    t->codigo_produto_new = QStringLiteral("3001");
    t->id_item_tabela_pcp_new = t->id_item_tabela_pcp_old = QStringLiteral("41");
    t->vIdTabelaPcP = 410;
    t->Label22->setText(QStringLiteral("10"));
    t->parametro_lote = 7;
    t->TolvekSpinEdit1->setValue(1);
    t->TolvekDateTimeEdit1->setDate(rtl::DateTime{rtl::Trunc(DataHoraServidor().days)});
    produto3001NaOrdem410(t);
    t->Atualiza_Tara();
    EXPECT_EQ(t->lblTara->text(), QStringLiteral("0.500"));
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

  // The raw material of order 410: slaughter lots 2001 and 2002, sequences
  // 5 and 6.
  static void lotesDaOrdem410() {
    tdb().exec(QStringLiteral(R"SQL(
INSERT INTO kovar_pec.lote_abate (id_lote_abate, numero_lote, sequencia) VALUES (81, 2001, 5), (82, 2002, 6);
INSERT INTO kovar_pcp.ordem_producao (id_ordem_producao, id_tabela_pcp, id_linha_producao) VALUES (90, 410, 21);
INSERT INTO kovar_pcp.ordem_producao_lote (id_ordem_producao_lote, id_ordem_producao, id_lote_abate)
VALUES (11, 90, 81), (12, 90, 82);
)SQL"));
  }

  // The visible cells of a grid, row by row.
  template <class Grade>
  static QStringList linhas(Grade* g) {
    QStringList r;
    for (int row = 0; row < g->model()->rowCount(); ++row) {
      QStringList l;
      for (int c = 0; c < g->model()->columnCount(); ++c)
        if (!g->isColumnHidden(c)) l << g->model()->data(g->model()->index(row, c)).toString();
      r << l.join(u'|');
    }
    return r;
  }

  static int caixas() { return valor(QStringLiteral("SELECT count(*) FROM kovar_pcp.lote_entrada")).toInt(); }

  scalesim::SimulatorThread sim_;
  QString porta_;
  printersink::PrinterSink sink_;
  int lidos_ = 0;
  ui::seam::Scope scope_;  // every message of a test is answered and kept
};
