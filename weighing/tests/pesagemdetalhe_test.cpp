// The three weighing screens' set-up against the database, a scale and a
// barcode reader on pseudo-terminals: the warnings of the set-up, the ports
// connected, the open / close switch (F1), reader packets, the clearing
// routine, the printer port file and the function keys of each screen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "db/database.h"
#include "devices/datapacket.h"
#include "devices/serialport.h"
#include "frame/u_kovar.h"
#include "pesagemdetalhe_tela.h"
#include "readersim.h"
#include "rtl/format.h"
#include "scalesim.h"
#include "system/inifile.h"
#include "system/paths.h"
#include "testsupport/env_guard.h"
#include "testsupport/errors.h"
#include "testsupport/frame_db_suite.h"
#include "testsupport/stationmapfile.h"
#include "ui/application.h"
#include "ui/seam.h"
#include "weighing/u_pesagemdetalhe.h"
#include "weighing/u_pesagemgancheira.h"
#include "weighing/u_pesagemimpressora.h"
#include "weighing/u_quarteio.h"

// Stands outside the anonymous namespace because googletest finds a printer by the namespace of
// the argument's type, and QString is a global type. With it a failed comparison shows the text in
// quotes, accents kept as UTF-8.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// A screen whose handlers of other concerns only record that they ran, and
// where the focus was then.
template <class Base>
class Gravador : public Base {
 public:
  using Base::Base;
  // One entry per handler call, in call order, as "handler@focused object". Opening a screen can
  // already add entries, so tests clear the list before pressing keys.
  QStringList chamadas;
  // The focus is read at the moment of the call, which lets a test tell whether a key moved the
  // focus before or after running its handler. With no focused widget the entry ends at the "@".
  void anota(const char* nome) {
    QWidget* foco = this->focusWidget();
    chamadas << QString::fromLatin1(nome) + QStringLiteral("@") + (foco ? foco->objectName() : QString());
  }
  // These overrides do not call the base handler, so a key press leaves just its entry in
  // chamadas: no weighing is confirmed or reversed and no label is printed. A test that needs the
  // real effect must open the plain screen class instead.
  void btnConfirmaClick(QObject*) override { anota("btnConfirmaClick"); }
  void btnEstornoClick(QObject*) override { anota("btnEstornoClick"); }
  void btnUltimaEtiquetaClick(QObject*) override { anota("btnUltimaEtiquetaClick"); }
  void btnGancheiraClick(QObject*) override { anota("btnGancheiraClick"); }
  void btnEtiquetaPalletClick(QObject*) override { anota("btnEtiquetaPalletClick"); }
  void btnSegundaViaGarraoClick(QObject*) override { anota("btnSegundaViaGarraoClick"); }
  void btnSegundaViaClick(QObject*) override { anota("btnSegundaViaClick"); }
  void chkGancheiraClick(QObject*) override { anota("chkGancheiraClick"); }
  // The carcass label's own tests read it; here leaving its field reads nothing.
  bool edtManualIDExit(QObject*) override { return true; }
};

using GQ = Gravador<TF_QuarteioDetalhe>;
using GG = Gravador<TF_PesagemGancheiraDetalhe>;
using GC = Gravador<TF_PesagemGancheiraDetalheCorteMenor>;

// Fixture that joins a screen to a simulated scale and reader. The rows are seeded once for the
// suite, while the pseudo-terminals, the port map and the station folder are new for each test.
// SetUp maps COM3 and COM2 to the terminals, then the test creates a screen, which connects to
// them by the station's row. The rows outlive a test, so whatever a test changes in them has to be
// put back in TearDown.
class PesagemDetalhe : public PesagemDetalheTela {
 protected:
  // Runs once, before the suite's first test. The base call comes first because it prepares the
  // database, and SemeiaTelas comes before the script below because that script rewrites its rows.
  static void SetUpTestSuite() {
    FrameDbSuite::SetUpTestSuite();
    SemeiaTelas();
    tdb().exec(QStringLiteral(R"SQL(
INSERT INTO kovar_mat.camara (id_camara, codigo_camara, descricao, numero_camara, tipo_camara)
VALUES (2, 2, 'ESTOCAGEM', 2, 'E');
INSERT INTO kovar_mat.endereco_almoxarifado (id_endereco_almoxarifado, descricao, codigo_almoxarifado, id_camara,
                                             ativo, busca)
VALUES (6, 'ESTOCAGEM 01', 1, 2, 1, 'B'), (7, 'PISO ANTIGO', 1, 1, 0, 'C');
UPDATE kovar_pcp.linha_producao SET desativar_controle_pc_produz = 0;
INSERT INTO kovar_pcp.linha_producao (id_linha_producao, descricao, codigo_empresa, codigo_fabrica, tipo_processo,
                                      ativa, codigo_almoxarifado_producao, id_endereco_almoxarifado,
                                      dias_limite_data_abate, desativar_controle_pc_produz)
VALUES (11, 'B TENDAL SEM ALMOXARIFADO', 1, '01', 'T', 1, NULL, NULL, 30, 0),
       (12, 'C TENDAL ENDERECO INATIVO', 1, '01', 'T', 1, 1, 7, 30, 0);
INSERT INTO kovar_pcp.usuario_linha_producao (id_linha_producao, usuario) VALUES (11, 'OPER1'), (12, 'OPER1');
INSERT INTO kovar_pcp.balanca (id_balanca, nome_modelo_balanca, rotina) VALUES (1, 'GENERICA', 'G');
-- The scale on COM3 and a serial reader on COM2.
UPDATE kovar_pcp.parametro_balanca
   SET porta = 'COM3', bits_segundos = 9600, bits_dados = 8, bits_parada = 1, paridade = 'ppNenhum',
       controle_fluxo = 'cfNenhum', tipo_leitor = 'S', porta_leitor = 'COM2', string_inicio_leitor = chr(2),
       string_fim_leitor = chr(13) || chr(10), bits_segundos_leitor = 9600, bits_dados_leitor = 8,
       bits_parada_leitor = 1, paridade_leitor = 'ppNenhum', controle_fluxo_leitor = 'cfNenhum',
       terminal_sem_porta_serial = 0;
INSERT INTO kovar_pcp.parametro_balanca_item (id_parametro_balanca_item, id_parametro_balanca, id_balanca, padrao,
                                              descricao_balanca, comunicacao, porta, detectar_porta_serial,
                                              inicio_string, fim_string, caracter_estab, caracter_zerada,
                                              posicoes_peso, posicoes_estab, tamanho_string, numero_decimais,
                                              utiliza_estabilizacao_balanca, quantidade_verificacao_peso)
VALUES (1, 1, 1, 1, 'BALANCA COM3', 'S', 'COM3', 0, 2, 3, 'E', 'I', 4, 5, 6, 3, 1, 7);
UPDATE kovar_ven.layout_exp SET id_idioma = NULL;
INSERT INTO kovar_ven.layout_exp (id_layout_exp, descricao, ativo) VALUES (3, 'INATIVO', 0);
UPDATE kovar_pcp.parametros SET imprime_etiq_estoque_quartos = 1, desmontar_gancheira_automatic = 1,
                                tara_carretilha = NULL, tara_gancheira = NULL, utiliza_bloq_mot_desclas_quart = NULL;
UPDATE kovar_pcp.parametro_numero_etiqueta SET formato_numero_caixa = '0000000';
INSERT INTO kovar_pcp.familia (id_familia, descricao, codigo_familia) VALUES (1, 'QUARTOS', 'F01');
INSERT INTO kovar_pcp.tabela_pcp (id_tabela_pcp, descricao, codigo_empresa, id_linha_producao, situacao, origem,
                                  prioridade, id_familia)
VALUES (100, 'TENDAL', 1, 10, 'A', 'T', 1, 1), (210, 'DESOSSA', 1, 21, 'A', 'P', 1, 1);
)SQL"));
  }

  // The base SetUp empties the port map, so the map can be filled only after it.
  void SetUp() override {
    PesagemDetalheTela::SetUp();
    const QString balanca = escala_.startPty([](scalesim::ScaleSimulator& s) { s.setInterval(50); });
    const QString leitor = leitor_.startPty();
    // A fatal failure here makes googletest skip the test body, though TearDown still runs.
    // Without these checks an empty device name would go into the map and fail later in a less
    // clear way.
    ASSERT_FALSE(balanca.isEmpty());
    ASSERT_FALSE(leitor.isEmpty());
    // The port names must match porta and porta_leitor in the station's row: COM3 is the scale,
    // COM2 the reader.
    mapa_.set(QStringLiteral("COM3=%1\nCOM2=%2\n").arg(balanca, leitor));
  }

  // The screens go first, while the database and both simulators are still there.
  // FrameDbSuite::TearDown is then called directly, since the step that PesagemDetalheTela adds,
  // fechaTelas, has been done.
  void TearDown() override {
    fechaTelas();
    // Puts back the values that AvisosDaPreparacao and LimiteDePesoMinimoNaoPositivo overwrite. A
    // test that changes another column must add it here, or later tests would open their screens
    // with warnings or other settings.
    exec(
        QStringLiteral("UPDATE kovar_pcp.parametros SET layout_quarteio = 1, layout_gancheira = 2, "
                       "tipo_mov_quarteio_entrada = 51, tipo_mov_quarteio_saida = 52, "
                       "limite_peso_minimo_quarteio = 50"));
    // SemPortaSerialNenhumaBalancaAbre sets the station to have no serial port, and the other
    // tests expect the scale to connect.
    exec(QStringLiteral(
        "UPDATE kovar_pcp.parametro_balanca SET tipo_leitor = 'S', terminal_sem_porta_serial = 0"));
    FrameDbSuite::TearDown();
  }

  // The screen created and shown (modeless) as its entry screen does it.
  template <class T, class Global>
  T* abre(Global*& global, int linha = 10) {
    return cria<T>(global, linha, linha == 21 ? 210 : 100);
  }

  // Sends the key to the widget that has the focus inside the screen, as a keyboard would, so the
  // screen has to catch it from there. With nothing focused the screen itself gets it.
  static void tecla(QWidget* tela, int key, Qt::KeyboardModifiers m = Qt::NoModifier) {
    QWidget* alvo = tela->focusWidget() ? tela->focusWidget() : tela;
    QTest::keyClick(alvo, Qt::Key(key), m);
  }

  // Lies in the folder that KOVAR_STATION_DIR names. The folder belongs to the fixture object, so
  // each test starts without this file.
  QString iniPorta() const { return pasta_.filePath(QStringLiteral("PORTIMPRESSORA.INI")); }

  // The far ends of COM3 and COM2. They live as long as the fixture object, thus beyond TearDown,
  // which closes the screens while the simulators still answer.
  scalesim::SimulatorThread escala_;
  readersim::ReaderSimulator leitor_;
};

// Opens the three screens in turn on a complete configuration and checks that each seeded value
// reached its field. Each block ends with fecha(), which frees the ports for the next screen.
TEST_F(PesagemDetalhe, CadaTelaAbreComBalancaELeitorConectadosSemAvisos) {
  {
    auto* q = abre<GQ>(F_QuarteioDetalhe);
    EXPECT_TRUE(textos().isEmpty()) << textos().join(u'|').toStdString();
    EXPECT_EQ(q->objectName(), QStringLiteral("F_QuarteioDetalhe"));
    EXPECT_TRUE(q->ComPortBalanca->connected());
    EXPECT_TRUE(q->ComPortLeitor->connected());
    EXPECT_EQ(q->nomeTerminal, QStringLiteral("ESTACAO01"));
    EXPECT_EQ(q->id_endereco_almox, 5);
    EXPECT_EQ(q->codigo_almox, 1);
    EXPECT_EQ(q->tipo_movimento_entrada, 51);
    EXPECT_EQ(q->especie_movimento, QStringLiteral("QRT"));
    EXPECT_EQ(q->tipo_movimento_saida, 52);
    EXPECT_EQ(q->id_layout, 1);
    EXPECT_TRUE(q->ProcessoEtiqueta);
    EXPECT_FALSE(q->ProcessoEtiquetaProduto);
    EXPECT_EQ(q->U.IdLinhaProducao, 10);
    EXPECT_EQ(q->txtOrdemProducao->text(), QStringLiteral("100"));
    EXPECT_EQ(q->cbxEnderecamento->KeyValue().toDouble(), 5);
    // Only production chambers' active addresses are offered.
    EXPECT_EQ(q->cbxEnderecamento->count(), 1);
    EXPECT_EQ(q->btnAbrirPesagem->text(), QStringLiteral("F1-&Abrir Pesagem"));
    EXPECT_FALSE(q->Pesando);
    EXPECT_FALSE(q->Nova_Pesagem);  // the clearing routine at the end
    EXPECT_FALSE(q->erro);
    EXPECT_FALSE(q->btnConfirma->isEnabled());
    EXPECT_FALSE(q->LedConfirma->Active());
    EXPECT_TRUE(q->btnImpressora->isEnabled());
    EXPECT_EQ(q->Q_ParametroNumeroEtiqueta->FieldByName(QStringLiteral("SIF")).AsString(),
              QStringLiteral("4321"));
    // The station's frame layout reached the parser, and the framing.
    EXPECT_EQ(q->objBalanca->FPosicaoInicioPeso, 4);
    // The numbers come from the station's scale item: weight position 4, stability position 5,
    // weight length 6, 3 decimals and 7 repeated readings.
    EXPECT_EQ(q->objBalanca->FPosicaoCaracterEstabilizacao, 5);
    EXPECT_EQ(q->objBalanca->FTamanhoPeso, 6);
    EXPECT_EQ(q->objBalanca->FCasasDecimaisPeso, 3);
    EXPECT_EQ(q->objBalanca->FQuantidadeVerificacoesPeso, 7);
    EXPECT_EQ(q->ComDataPacketBalanca->startString(), QString(QChar(2)));
    EXPECT_EQ(q->ComDataPacketBalanca->stopString(), QString(QChar(3)));
    fecha();
    // Closing the screen also has to take its printer dialog along and reset the dialog's global
    // pointer.
    EXPECT_EQ(F_QuarteioImpressora, nullptr);
  }
  {
    auto* g = abre<GG>(F_PesagemGancheiraDetalhe);
    EXPECT_TRUE(textos().isEmpty()) << textos().join(u'|').toStdString();
    EXPECT_TRUE(g->ComPortBalanca->connected());
    EXPECT_TRUE(g->ComPortLeitor->connected());
    // The hook-rack screen takes layout_gancheira, 2, where the quartering screen took
    // layout_quarteio, 1.
    EXPECT_EQ(g->id_layout, 2);
    EXPECT_EQ(g->U.DesmontarGancheiraAutomatica, 1);
    EXPECT_EQ(g->lblContador->text(), QStringLiteral("0"));
    EXPECT_EQ(g->txtTerminal->text(), QStringLiteral("ESTACAO01"));
    EXPECT_EQ(g->nome_Terminal, QStringLiteral("ESTACAO01"));
    // Unlike in the quartering screen, the flag is still set, because G's clearing routine leaves
    // the weighing state alone.
    EXPECT_TRUE(g->Nova_Pesagem);
    EXPECT_FALSE(g->LedConfirma->isEnabled());
    EXPECT_TRUE(g->Q_Pallet->Active());
    EXPECT_TRUE(g->Q_PesagemGancheira->Active());
    // A serial reader: no typed labels.
    EXPECT_FALSE(g->chkManual->isChecked());
    EXPECT_FALSE(g->chkManual->isEnabled());
    fecha();
  }
  {
    auto* c = abre<GC>(F_PesagemGancheiraDetalheCorteMenor, 21);
    // Fatal on purpose, since the next line reads the first entry. cria() has prepared the OK
    // answer to this dialog.
    ASSERT_EQ(mostradas_.size(), 1u) << "only the printer dialog";
    EXPECT_EQ(mostradas_[0].name, QStringLiteral("F_PesagemGancheiraImpressora"));
    EXPECT_TRUE(c->ComPortBalanca->connected());
    EXPECT_TRUE(c->ComPortLeitor->connected());
    EXPECT_EQ(c->edtOrdemProducao->text(), QStringLiteral("210"));
    EXPECT_TRUE(c->edtOrdemProducao->isReadOnly());
    EXPECT_TRUE(c->edtProduto->isReadOnly());
    EXPECT_FALSE(c->btnGancheira->isEnabled());
    EXPECT_TRUE(c->ProcessoEtiqueta);
    // Addresses 5 and 6 count here, the second in a storage chamber; address 7 is inactive and
    // stays out. The quartering screen lists just address 5.
    EXPECT_EQ(c->cbxEnderecamento->count(), 2) << "every active address of the warehouse";
    // Checks for one entry instead of the whole list, as other handlers may also run during
    // set-up. The part after "@" shows that the focus was already in the product field.
    EXPECT_TRUE(c->chamadas.contains(QStringLiteral("chkGancheiraClick@edtProduto")));
    fecha();
  }
}

// Walks through faulty configurations one after the other and compares the messages, in order,
// with what the set-up showed. The updates to the parameters build on each other, so the expected
// messages of a step depend on the steps before it.
TEST_F(PesagemDetalhe, AvisosDaPreparacao) {
  const QString almox = TF_PesagemDetalhe::TextoSemAlmoxarifadoProducao();
  const QString endereco = TF_PesagemDetalhe::TextoSemEndereco();
  EXPECT_EQ(
      almox,
      QStringLiteral("É necessário informar o Almoxarifado de Produção no Cadastro de Linha de Produção! "));
  EXPECT_EQ(
      endereco,
      QStringLiteral("É necessário informar o Endereço do Almoxarifado no Cadastro de Linha de Produção! "));

  abre<GQ>(F_QuarteioDetalhe, 11);
  EXPECT_EQ(textos(), (QStringList{almox, endereco}));
  for (const auto& m : mostradas_) EXPECT_EQ(m.kind, QStringLiteral("MessageDlg"));
  fecha();
  // fecha() removes just the weighing screen. The entry screen is deleted by hand so that the next
  // step starts from a new one on another line.
  delete F_Quarteio;

  abre<GQ>(F_QuarteioDetalhe, 12);
  EXPECT_EQ(textos(), QStringList{QStringLiteral("Endereço do Almoxarifado Inválido")});
  EXPECT_EQ(F_QuarteioDetalhe->codigo_almox, 0);
  fecha();
  delete F_Quarteio;

  // Prepares two cases at once: Q finds no layout at all, while G finds layout 3, which exists but
  // is inactive. The movement types are missing for both.
  exec(
      QStringLiteral("UPDATE kovar_pcp.parametros SET tipo_mov_quarteio_entrada = NULL, "
                     "tipo_mov_quarteio_saida = NULL, layout_quarteio = NULL, layout_gancheira = 3"));
  abre<GQ>(F_QuarteioDetalhe);
  EXPECT_EQ(
      textos(),
      (QStringList{QStringLiteral("É necessário informar o Tipo de Movimento de Entrada do Quarteio no "
                                  "Cadastro de Parâmetros de Produção! "),
                   QStringLiteral("É necessário informar o Tipos de Movimento de Saída do Quarteio no "
                                  "Cadastro de Parâmetros de Produção! "),
                   QStringLiteral("É necessário configurar o Layout de Etiqueta do Quarteio no Cadastro de "
                                  "Parâmetros de Produção! ")}));
  EXPECT_EQ(F_QuarteioDetalhe->tipo_movimento_entrada, 0);
  EXPECT_EQ(F_QuarteioDetalhe->id_layout, 0);
  fecha();

  abre<GG>(F_PesagemGancheiraDetalhe);
  // Two messages for the movement types come before the one about the layout, which is why index 2
  // is read. The fatal check keeps that index in range.
  ASSERT_EQ(mostradas_.size(), 3u);
  EXPECT_EQ(mostradas_[2].text, QStringLiteral("O Layout (3) encontra-se inativo! Por favor, verifique! "));
  EXPECT_EQ(F_PesagemGancheiraDetalhe->id_layout, 0);
  fecha();
  delete F_PesagemGancheira;

  // Swaps the layout cases, so that now the rack layout is missing and the quartering layout is
  // the inactive one.
  exec(QStringLiteral("UPDATE kovar_pcp.parametros SET layout_gancheira = NULL, layout_quarteio = 3"));
  abre<GC>(F_PesagemGancheiraDetalheCorteMenor, 21);
  // The movement types are still NULL and the printer dialog is recorded too, so the list holds
  // more than this message and is searched instead of compared.
  EXPECT_TRUE(textos().contains(QStringLiteral(
      "É necessário configurar o Layout de Etiqueta da Gancheira no Cadastro de Parâmetros de Produção! ")));
  fecha();
  delete F_PesagemGancheira;

  abre<GQ>(F_QuarteioDetalhe);
  EXPECT_TRUE(textos().contains(QStringLiteral("O Layout (3) encontra-se inativo! Por favor, verifique! ")));
}

// A minimum weight limit of zero or below brings up a warning while the screen still opens. The
// two values show both sides of the rule: exactly 0 and the negative -2.5.
TEST_F(PesagemDetalhe, LimiteDePesoMinimoNaoPositivo) {
  exec(QStringLiteral("UPDATE kovar_pcp.parametros SET limite_peso_minimo_quarteio = 0"));
  // The limit is shown with two decimals, so 0 reads "0.00 %" and -2.5 further down reads "-2.50
  // %". The two sentences are parted by a lone carriage return, which the comparison includes.
  const QString texto =
      QStringLiteral(
          "Limite de Peso Mínimo muito baixo (0.00 %) informado nos Parâmetros de "
          "Produção(Pesagem Quarteio)!") +
      QChar(13) + QStringLiteral("A abertura de Novas Pesagens pode demorar mais tempo com valores baixos.");
  auto* g = abre<GG>(F_PesagemGancheiraDetalhe);
  ASSERT_EQ(mostradas_.size(), 1u);
  // This warning has its own message form with a larger font, unlike the set-up warnings, which
  // come as "MessageDlg".
  EXPECT_EQ(mostradas_[0].kind, QStringLiteral("TF_Mensagem"));
  EXPECT_EQ(mostradas_[0].text, texto);
  EXPECT_EQ(mostradas_[0].fontSize, 18);
  // The clearing routine of the set-up's later steps clears the flag again:
  // the message is a warning.
  EXPECT_FALSE(g->erro);
  fecha();
  delete F_PesagemGancheira;

  exec(QStringLiteral("UPDATE kovar_pcp.parametros SET limite_peso_minimo_quarteio = -2.5"));
  auto* q = abre<GQ>(F_QuarteioDetalhe);
  ASSERT_EQ(mostradas_.size(), 1u);
  EXPECT_TRUE(mostradas_[0].text.startsWith(QStringLiteral("Limite de Peso Mínimo muito baixo (-2.50 %)")));
  EXPECT_FALSE(q->erro);
}

// Presses F1 to open and again to close, and checks captions, colours, labels and flags after each
// press. Q is tested in two rounds; C then shows what opening adds there, a new rack and the order
// field.
TEST_F(PesagemDetalhe, F1AbreEFechaAPesagem) {
  auto* q = abre<GQ>(F_QuarteioDetalhe);
  auto* g = static_cast<TF_PesagemDetalhe*>(q);
  // The second round proves that closing restores a state from which the weighing can be opened
  // again.
  for (int volta = 0; volta < 2; ++volta) {
    tecla(q, Qt::Key_F1);
    EXPECT_EQ(g->btnAbrirPesagem->text(), QStringLiteral("F1-E&ncerrar Pesagem"));
    EXPECT_EQ(g->btnAbrirPesagem->palette().color(QPalette::ButtonText), QColor(255, 0, 0));
    EXPECT_TRUE(g->Nova_Pesagem);
    EXPECT_FALSE(g->Pesando) << "packets flow only after a product or a label";
    EXPECT_TRUE(g->lblPesagemDesativada->isHidden());
    EXPECT_EQ(g->lblTara->text(), QStringLiteral("Tara"));
    EXPECT_EQ(g->lblPesoLiquido->text(), QStringLiteral("Líquido"));
    EXPECT_EQ(g->txtPesoBruto->text(), QStringLiteral("0.000"));
    EXPECT_TRUE(g->chkPesagemAuto->isEnabled());
    EXPECT_TRUE(g->edtTara->isEnabled());
    EXPECT_EQ(q->focusWidget(), g->edtManualID);

    // Set by hand, because no product or label was read that would start it. The check after the
    // next F1 then shows that closing really stops the weighing.
    g->Pesando = true;
    tecla(q, Qt::Key_F1);
    EXPECT_EQ(g->btnAbrirPesagem->text(), QStringLiteral("F1-&Abrir Pesagem"));
    EXPECT_EQ(g->btnAbrirPesagem->palette().color(QPalette::ButtonText), QColor(0, 128, 0));
    EXPECT_FALSE(g->Nova_Pesagem);
    EXPECT_FALSE(g->Pesando);
    EXPECT_FALSE(g->lblPesagemDesativada->isHidden());
    EXPECT_EQ(g->lblPesagemDesativada->text(), QStringLiteral("Pesagem Desativada"));
    EXPECT_TRUE(g->lblPesoBruto->text().isEmpty());
    EXPECT_TRUE(g->txtPesoLiquido->text().isEmpty());
  }
  // A disabled button does nothing.
  g->btnAbrirPesagem->setEnabled(false);
  tecla(q, Qt::Key_F1);
  EXPECT_EQ(g->btnAbrirPesagem->text(), QStringLiteral("F1-&Abrir Pesagem"));
  fecha();
  delete F_Quarteio;

  auto* c = abre<GC>(F_PesagemGancheiraDetalheCorteMenor, 21);
  // Takes a number from the rack sequence itself, so the rack that F1 opens must get the following
  // one: if this returns 40, id_pallet becomes 41. Nothing else may draw from the sequence in
  // between.
  const double antes = ProximoSequencial(QStringLiteral("KOVAR_PCP.SQ_PALLET"));
  // Drops the chkGancheiraClick entry of the set-up, so that the list checked below holds only
  // what F1 caused.
  c->chamadas.clear();
  c->chkGancheira->setChecked(false);  // one rack per piece
  tecla(c, Qt::Key_F1);
  EXPECT_EQ(c->lblTara->text(), QStringLiteral("Tara Gancheira"));
  EXPECT_EQ(c->lblPesoLiquido->text(), QStringLiteral("Peso Peça"));
  EXPECT_FALSE(c->edtProduto->isReadOnly());
  EXPECT_FALSE(c->edtOrdemProducao->isReadOnly());
  EXPECT_FALSE(c->btnGancheira->isEnabled());
  EXPECT_EQ(c->id_pallet, antes + 1) << "a new rack without rack mode";
  EXPECT_TRUE(c->IniciandoNovoPallet);
  EXPECT_TRUE(c->pesandoNovoPallet);
  // The handler ran although btnGancheira is disabled, so the screen calls it directly and not
  // through a click on the button.
  EXPECT_EQ(c->chamadas, QStringList{QStringLiteral("btnGancheiraClick@edtProduto")});
  EXPECT_TRUE(c->btnOrdemProducao->isEnabled());
  tecla(c, Qt::Key_F1);
  EXPECT_TRUE(c->edtProduto->isReadOnly());
  EXPECT_TRUE(c->edtOrdemProducao->isReadOnly());
  EXPECT_FALSE(c->btnProduto->isEnabled());
  EXPECT_FALSE(c->btnOrdemProducao->isEnabled());
  EXPECT_FALSE(c->btnGancheira->isEnabled());
}

// A label typed by hand is upper case, as the reader sends it.
TEST_F(PesagemDetalhe, AEtiquetaDigitadaFicaEmMaiusculas) {
  // F1 opens the weighing and F6 switches to typed labels; with a serial reader the label field is
  // not typed into before that.
  auto* q = abre<GQ>(F_QuarteioDetalhe);
  auto* g = static_cast<TF_PesagemDetalhe*>(q);
  tecla(q, Qt::Key_F1);
  tecla(q, Qt::Key_F6);  // typed by hand
  ASSERT_TRUE(g->chkManual->isChecked());
  ASSERT_FALSE(g->edtManualID->isReadOnly());
  QApplication::setActiveWindow(q);
  // QApplication::focusWidget() returns null while no window of the application is active, so the
  // check below needs the activation to have finished.
  ASSERT_TRUE(QTest::qWaitForWindowActive(q));
  g->edtManualID->setFocus();
  QApplication::processEvents();
  ASSERT_EQ(QApplication::focusWidget(), g->edtManualID);
  QTest::keyClicks(g->edtManualID, QStringLiteral("r00012a"));
  EXPECT_EQ(g->edtManualID->text(), QStringLiteral("R00012A"));
  // The text has seven characters, so the cursor stands at its end. A conversion that replaced the
  // text and lost the cursor would put later letters in the wrong place.
  EXPECT_EQ(g->edtManualID->cursorPosition(), 7);
}

// Sends two packets through the simulated reader. Blanks are trimmed to nothing and must leave
// focus, message line and CodBarra as they were; " ABC123 " is trimmed to "ABC123" and must change
// all three.
TEST_F(PesagemDetalhe, PacoteDoLeitorSoDeBrancosNaoFazNada) {
  auto* q = abre<GQ>(F_QuarteioDetalhe);
  q->edtTara->setEnabled(true);
  q->edtTara->setFocus();
  // A marker text: if it is still there after the blank packet, the message line was not touched.
  q->lblMensagem->setText(QStringLiteral("lido"));
  // The bytes travel through a pseudo-terminal and arrive later, in the event loop. Counting
  // packets tells the test when one was really handled, which matters most where nothing is
  // supposed to change. The count goes on, so the second packet waits for 2.
  QSignalSpy pacotes(q->ComDataPacketLeitor, &devices::DataPacket::packet);
  ASSERT_TRUE(leitor_.scan(QStringLiteral("   ")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return pacotes.count() == 1; }));
  QApplication::processEvents();
  EXPECT_EQ(q->focusWidget(), q->edtTara);
  EXPECT_EQ(q->lblMensagem->text(), QStringLiteral("lido"));
  EXPECT_TRUE(q->CodBarra.isEmpty());

  // A code moves on to the next control and clears the message line.
  ASSERT_TRUE(leitor_.scan(QStringLiteral(" ABC123 ")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return pacotes.count() == 2; }));
  QApplication::processEvents();
  EXPECT_EQ(q->CodBarra, QStringLiteral("ABC123"));
  EXPECT_NE(q->focusWidget(), q->edtTara);
  EXPECT_TRUE(q->lblMensagem->text().isEmpty());
}

// A "P" code whose product part is not a number ends the packet with the
// conversion error, in the error dialog; the product field never sees it.
TEST_F(PesagemDetalhe, CodigoDeProdutoQueNaoENumeroTerminaNoErroDeConversao) {
  auto* q = abre<GQ>(F_QuarteioDetalhe);
  QSignalSpy pacotes(q->ComDataPacketLeitor, &devices::DataPacket::packet);
  {
    // Both collectors must exist before the scan, since the packet is handled inside the wait
    // below and the error appears there.
    Errors erros;
    ui::seam::Scope scope;
    ASSERT_TRUE(leitor_.scan(QStringLiteral("PX' OR 1=1--")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return pacotes.count() == 1; }));
    QApplication::processEvents();
    // The conversion gets the text after the first two characters, "' OR 1=1--", and the error
    // puts it in quotes of its own, hence the doubled quote at the start.
    EXPECT_EQ(erros.seen, QStringList{QStringLiteral("'' OR 1=1--' is not a valid integer value")});
  }
  EXPECT_TRUE(q->edtProduto->text().isEmpty());
  // The query is still closed, so the conversion failed before any product lookup.
  EXPECT_FALSE(q->Q_Produto->Active());

  // Ten digits are the product's code, leading zeros dropped.
  {
    Errors erros;
    ui::seam::Scope scope;
    // After "PX" come the ten digits 0000012345, which as a number are 12345.
    ASSERT_TRUE(leitor_.scan(QStringLiteral("PX0000012345")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return pacotes.count() == 2; }));
    QApplication::processEvents();
    EXPECT_TRUE(erros.seen.isEmpty()) << erros.seen.join(u'|').toStdString();
  }
  EXPECT_EQ(q->edtProduto->text(), QStringLiteral("12345"));
}

// G's rack and its piece count stand together in the group "Pallet"; the
// rack label's button says what it does.
TEST_F(PesagemDetalhe, ORackDaGancheiraNoGrupoPalletEADicaDaEtiquetaPallet) {
  // Checks the parents of the widgets and not just their texts, so moving the rack or its counter
  // out of the group makes the test fail.
  auto* g = abre<GG>(F_PesagemGancheiraDetalhe);
  EXPECT_EQ(g->btnEtiquetaPallet->toolTip(), QStringLiteral("Imprimir Etiqueta Pallet"));
  auto* grupo = qobject_cast<QGroupBox*>(g->lblPallet->parentWidget());
  ASSERT_NE(grupo, nullptr);
  EXPECT_EQ(grupo->title(), QStringLiteral("Pallet"));
  EXPECT_EQ(g->lblContador->parentWidget(), grupo);
  // isVisibleTo asks whether the group would show when the screen does, so the answer does not
  // depend on the screen's own state.
  EXPECT_TRUE(grupo->isVisibleTo(g));
  EXPECT_EQ(g->lblContador->text(), QStringLiteral("0"));
}

// Follows the printer port through the station's INI file, where each screen has a section under
// its own name. Opening reads the value and closing writes it back, so the test alternates between
// screens and fresh loads of the file.
TEST_F(PesagemDetalhe, PortaDaImpressoraNoArquivoDaEstacao) {
  // No key: the combo keeps its design text, and saves it back.
  auto* q = abre<GQ>(F_QuarteioDetalhe);
  EXPECT_EQ(q->TextoPortaImpressora(), QStringLiteral("cmbPortaImpressora"));
  fecha();
  // Loaded again after fecha(), because the value is written when the screen closes and an object
  // loaded earlier would not show it.
  auto ini = sys::IniFile::load(iniPorta());
  ASSERT_TRUE(ini);
  EXPECT_EQ(ini->value(QStringLiteral("F_QuarteioDetalhe"), QStringLiteral("PORTIMPRESSORA")),
            QStringLiteral("cmbPortaImpressora"));
  delete F_Quarteio;

  // G picks the first port when the value is blank.
  {
    // Starts from the file as saved and changes two sections: a blank for G, to trigger its
    // default, and LPT2 for Q, which has to survive the saving done by G.
    sys::IniFile f = *sys::IniFile::load(iniPorta());
    f.setValue(QStringLiteral("F_PesagemGancheiraDetalhe"), QStringLiteral("PORTIMPRESSORA"),
               QStringLiteral(" "));
    f.setValue(QStringLiteral("F_QuarteioDetalhe"), QStringLiteral("PORTIMPRESSORA"), QStringLiteral("LPT2"));
    ASSERT_TRUE(f.save(iniPorta()));
  }
  auto* g = abre<GG>(F_PesagemGancheiraDetalhe);
  EXPECT_EQ(g->TextoPortaImpressora(), QStringLiteral("PRN"));
  // A typed value that need not be one of the listed ports; it must be saved as it is.
  g->PortaImpressora()->setEditText(QStringLiteral("ZEBRA"));
  // The hook dialog's own exit writes a section nothing reads.
  F_PesagemGancheiraImpressora->B_SairClick(nullptr);
  fecha();
  ini = sys::IniFile::load(iniPorta());
  EXPECT_EQ(ini->value(QStringLiteral("F_PesagemGancheiraDetalhe"), QStringLiteral("PORTIMPRESSORA")),
            QStringLiteral("ZEBRA"));
  EXPECT_EQ(ini->value(QStringLiteral("F_PesagemGancheiraImpressora"), QStringLiteral("PORTIMPRESSORA")),
            QStringLiteral("ZEBRA"));
  // G's closing rewrote the file without disturbing Q's section, and the next opening of Q reads
  // LPT2 from it.
  EXPECT_EQ(ini->value(QStringLiteral("F_QuarteioDetalhe"), QStringLiteral("PORTIMPRESSORA")),
            QStringLiteral("LPT2"));

  q = abre<GQ>(F_QuarteioDetalhe);
  EXPECT_EQ(q->TextoPortaImpressora(), QStringLiteral("LPT2"));
  EXPECT_EQ(F_QuarteioImpressora->cmbPortaImpressora->count(), 8);
  EXPECT_EQ(F_QuarteioImpressora->windowTitle(), QStringLiteral("Impressora"));
}

// The function keys, row by row.
TEST_F(PesagemDetalhe, TeclasDoQuarteio) {
  // One long sequence on a single screen: the focus left by one key is the starting point of the
  // next, so steps cannot be reordered without changing the names after "@".
  auto* q = abre<GQ>(F_QuarteioDetalhe);
  q->chamadas.clear();
  tecla(q, Qt::Key_F2);
  EXPECT_EQ(q->focusWidget(), q->chkManual);
  tecla(q, Qt::Key_F3);
  EXPECT_EQ(q->focusWidget(), q->edtProduto);
  tecla(q, Qt::Key_F2, Qt::ControlModifier);
  tecla(q, Qt::Key_F3, Qt::ControlModifier);
  // The plain F2 and F3 before had put the focus on chkManual and then on edtProduto. The first
  // entry still names chkManual...
  EXPECT_EQ(q->chamadas, (QStringList{QStringLiteral("btnEstornoClick@chkManual"),
                                      QStringLiteral("btnUltimaEtiquetaClick@edtProduto")}));
  q->chamadas.clear();
  tecla(q, Qt::Key_F4);
  EXPECT_EQ(q->focusWidget(), q->cbxEnderecamento);
  // A disabled widget cannot take the focus, so the tare field is enabled before F8 is tried.
  q->edtTara->setEnabled(true);
  tecla(q, Qt::Key_F8);
  EXPECT_EQ(q->focusWidget(), q->edtTara);
  // F5 only with the confirm button enabled.
  tecla(q, Qt::Key_F5);
  EXPECT_TRUE(q->chamadas.isEmpty());
  q->btnConfirma->setEnabled(true);
  tecla(q, Qt::Key_F5);
  EXPECT_EQ(q->chamadas, QStringList{QStringLiteral("btnConfirmaClick@edtTara")});
  q->chamadas.clear();
  // F6 toggles the manual label entry.
  const bool manual = q->chkManual->isChecked();
  tecla(q, Qt::Key_F6);
  EXPECT_EQ(q->chkManual->isChecked(), !manual);
  EXPECT_FALSE(q->ComPortLeitor->connected()) << "typed labels: the serial reader is closed";
  EXPECT_EQ(q->focusWidget(), q->edtManualID);
  tecla(q, Qt::Key_F6);
  EXPECT_EQ(q->chkManual->isChecked(), manual);
  EXPECT_TRUE(q->ComPortLeitor->connected());
  // F7 and F9 are no keys of Q.
  tecla(q, Qt::Key_F9);
  EXPECT_TRUE(q->chamadas.isEmpty());
  // F10 only with its button visible, F11 only with its button enabled.
  q->MostraBotao(q->btnSegundaViaGarrao, false);
  tecla(q, Qt::Key_F10);
  EXPECT_TRUE(q->chamadas.isEmpty());
  q->MostraBotao(q->btnSegundaViaGarrao, true);
  // Visible but disabled, and F10 still runs: visibility alone decides for this key. F11 below is
  // the opposite case, where the enabled state decides.
  q->btnSegundaViaGarrao->setEnabled(false);
  tecla(q, Qt::Key_F10);
  EXPECT_EQ(q->chamadas.size(), 1);
  q->chamadas.clear();
  q->btnSegundaVia->setEnabled(false);
  tecla(q, Qt::Key_F11);
  EXPECT_TRUE(q->chamadas.isEmpty()) << "disabled but visible: nothing";
  q->btnSegundaVia->setEnabled(true);
  tecla(q, Qt::Key_F11);
  EXPECT_EQ(q->chamadas.size(), 1);
  q->chamadas.clear();
  // Ctrl+F2 and Ctrl+F3 run whatever their buttons' state.
  q->btnEstorno->setEnabled(false);
  q->btnUltimaEtiqueta->setEnabled(false);
  tecla(q, Qt::Key_F2, Qt::ControlModifier);
  tecla(q, Qt::Key_F3, Qt::ControlModifier);
  EXPECT_EQ(q->chamadas.size(), 2);
}

TEST_F(PesagemDetalhe, TeclasDaGancheiraEDosCortesMenores) {
  // G and C share several keys with Q but give some another meaning: F6 is the rack button here,
  // not the manual entry. The recorders show which handler ran and with which focus.
  auto* g = abre<GG>(F_PesagemGancheiraDetalhe);
  g->chamadas.clear();
  g->edtTara->setEnabled(true);
  tecla(g, Qt::Key_F8);
  // F7 has to move the focus, so the test first makes sure that it is somewhere else.
  ASSERT_EQ(g->focusWidget(), g->edtTara);
  tecla(g, Qt::Key_F7);
  EXPECT_EQ(g->focusWidget(), g->edtManualID);
  // Both buttons are disabled beforehand, and the two entries show that F6 and F9 run regardless
  // of that.
  g->btnGancheira->setEnabled(false);
  g->btnEtiquetaPallet->setEnabled(false);
  tecla(g, Qt::Key_F6);
  tecla(g, Qt::Key_F9);
  EXPECT_EQ(g->chamadas, (QStringList{QStringLiteral("btnGancheiraClick@edtManualID"),
                                      QStringLiteral("btnEtiquetaPalletClick@edtManualID")}));
  g->chamadas.clear();
  // F11 only with its button visible, whatever its enabled state.
  g->MostraBotao(g->btnSegundaVia, true);
  // Disabled and visible, F11 runs; hidden, it does not, and the size stays 1. In Q the same key
  // follows the enabled state.
  g->btnSegundaVia->setEnabled(false);
  tecla(g, Qt::Key_F11);
  EXPECT_EQ(g->chamadas.size(), 1);
  g->MostraBotao(g->btnSegundaVia, false);
  tecla(g, Qt::Key_F11);
  EXPECT_EQ(g->chamadas.size(), 1);
  g->chamadas.clear();
  // G's chkManual is disabled with a serial reader: F2 leaves the focus.
  tecla(g, Qt::Key_F2, Qt::ControlModifier);
  // The entry names edtManualID, so the focus had not moved when the reversal ran.
  EXPECT_EQ(g->chamadas, QStringList{QStringLiteral("btnEstornoClick@edtManualID")});
  fecha();
  delete F_PesagemGancheira;

  auto* c = abre<GC>(F_PesagemGancheiraDetalheCorteMenor, 21);
  c->chamadas.clear();
  c->edtTara->setEnabled(true);
  tecla(c, Qt::Key_F8);
  // C: the reversal first, then the focus on the order field.
  tecla(c, Qt::Key_F2, Qt::ControlModifier);
  // The entry still names the tare field, while the focus checked next is the order field: the
  // handler ran before the focus moved.
  EXPECT_EQ(c->chamadas, QStringList{QStringLiteral("btnEstornoClick@edtTara")});
  EXPECT_EQ(c->focusWidget(), c->edtOrdemProducao);
  c->chamadas.clear();
  tecla(c, Qt::Key_F7);
  EXPECT_EQ(c->focusWidget(), c->edtOrdemProducao) << "F7 is no key of C";
  tecla(c, Qt::Key_F6);
  tecla(c, Qt::Key_F9);
  EXPECT_EQ(c->chamadas.size(), 2);
}

// Fills the carcass data and flags with values that differ from the cleared ones, then checks what
// each screen's clearing routine resets. Q drops the whole weighing state, while G clears the
// error and keeps the rest, so code shared by both must not rely on Pesando or Nova_Pesagem being
// false afterwards.
TEST_F(PesagemDetalhe, LimpezaDosDadosDaCarcaca) {
  auto* q = abre<GQ>(F_QuarteioDetalhe);
  q->U.IdRegistroAbate = 7;
  q->U.Banda = 2;
  q->U.HistoricoEstoque = QStringLiteral("x");
  q->U.DataAbate = rtl::Variant(45000.0);
  q->erro = q->Pesando = q->Nova_Pesagem = true;
  q->edtProduto->setText(QStringLiteral("1001"));
  q->LedConfirma->setActive(true);
  q->btnConfirma->setEnabled(true);
  // The argument decides about the product: false keeps the code 1001, true empties the field and
  // locks it.
  q->LimpaDadosCarcaca(false);
  EXPECT_EQ(q->U.IdRegistroAbate, 0);
  EXPECT_EQ(q->U.Banda, 0);
  EXPECT_TRUE(q->U.HistoricoEstoque.isEmpty());
  EXPECT_TRUE(q->U.DataAbate.isNull());
  EXPECT_FALSE(q->erro || q->Pesando || q->Nova_Pesagem);
  EXPECT_FALSE(q->LedConfirma->Active());
  EXPECT_FALSE(q->btnConfirma->isEnabled());
  EXPECT_EQ(q->edtProduto->text(), QStringLiteral("1001")) << "the product stays without the flag";
  q->LimpaDadosCarcaca(true);
  EXPECT_TRUE(q->edtProduto->text().isEmpty());
  EXPECT_TRUE(q->edtProduto->isReadOnly());
  fecha();
  delete F_Quarteio;

  // G keeps the weighing state and the product.
  auto* g = abre<GG>(F_PesagemGancheiraDetalhe);
  g->erro = g->Pesando = g->Nova_Pesagem = true;
  g->edtProduto->setText(QStringLiteral("1001"));
  g->LimpaDadosCarcaca(false);
  EXPECT_FALSE(g->erro);
  // Going on weighing pieces for the same rack needs these flags and the product, so G must not
  // lose them between carcasses.
  EXPECT_TRUE(g->Pesando);
  EXPECT_TRUE(g->Nova_Pesagem);
  EXPECT_EQ(g->edtProduto->text(), QStringLiteral("1001"));
  g->HabilitaCamposPesagem(false);
  EXPECT_TRUE(g->edtProduto->isReadOnly());
  EXPECT_FALSE(g->btnProduto->isEnabled());
  g->HabilitaCamposPesagem(true);
  EXPECT_FALSE(g->edtProduto->isReadOnly());
  EXPECT_TRUE(g->edtProduto->text().isEmpty()) << "G clears the product when it unlocks";
}

// Calls the timer's handler directly, so the five seconds need not pass. Each table row sets the
// three flags, and the handler decides what becomes of the text "x".
TEST_F(PesagemDetalhe, MensagemDaGancheiraAposOTempo) {
  auto* g = abre<GG>(F_PesagemGancheiraDetalhe);
  ASSERT_NE(g->tmMensagem, nullptr);
  EXPECT_EQ(g->tmMensagem->Interval(), 5000);
  const struct {
    bool estorno, pesando, erro;
    const char* antes;
    QString depois;
  } casos[] = {
      {false, true, false, "x", TF_PesagemDetalhe::TextoMensagemAguardando()},
      {false, true, true, "x", QString()},
      {false, false, false, "x", QString()},
      {true, true, false, "x", QStringLiteral("x")},
  };
  for (const auto& c : casos) {
    g->Estorno = c.estorno;
    g->Pesando = c.pesando;
    g->erro = c.erro;
    g->lblMensagem->setText(QString::fromLatin1(c.antes));
    g->tmMensagem->setEnabled(true);
    g->tmMensagemTimer();
    EXPECT_EQ(g->lblMensagem->text(), c.depois);
    // The timer stops itself in all four cases, the reversal included, so a message is handled
    // once and not every five seconds.
    EXPECT_FALSE(g->tmMensagem->Enabled());
  }
}

TEST_F(PesagemDetalhe, SemPortaSerialNenhumaBalancaAbre) {
  // Done before the screen is created, which is when the station's row is read. COM3 is still
  // mapped to a working terminal, so only this flag can keep the scale closed, and the serial
  // reader has to connect all the same.
  exec(QStringLiteral("UPDATE kovar_pcp.parametro_balanca SET terminal_sem_porta_serial = 1"));
  auto* q = abre<GQ>(F_QuarteioDetalhe);
  EXPECT_EQ(q->parametroPeriferico.TerminalSemPortaSerial, 1);
  EXPECT_FALSE(q->ComPortBalanca->connected());
  EXPECT_TRUE(q->ComPortLeitor->connected());
}

// The separators are global to the process, and weights are formatted and read with them. Opening
// a screen must leave the dot for decimals and the comma for thousands, so 1234.5 becomes
// "1,234.5".
TEST_F(PesagemDetalhe, SeparadoresDaBiblioteca) {
  rtl::setSeparators(u',', u'.');
  abre<GQ>(F_QuarteioDetalhe);
  EXPECT_EQ(rtl::formatSettings().decimalSeparator, u'.');
  EXPECT_EQ(rtl::formatSettings().thousandSeparator, u',');
  EXPECT_EQ(rtl::FormatFloat(QStringLiteral("##,###,##0.0"), 1234.5), QStringLiteral("1,234.5"));
}

// F9 at the hook-rack screen: the reader is let go while the rack label
// dialog reads the codes itself, and taken again when it closes.
TEST_F(PesagemDetalhe, F9DevolveOLeitorDepoisDoDialogoDaEtiquetaPallet) {
  // Uses the real screen class: the recorder would replace btnEtiquetaPalletClick and the dialog
  // would not open.
  auto* g = abre<TF_PesagemGancheiraDetalhe>(F_PesagemGancheiraDetalhe);
  ASSERT_TRUE(g->ComPortLeitor->connected());
  // Starts as true so that the check below fails if the dialog's answer function does not run.
  bool abertoNoDialogo = true;
  {
    ui::seam::Scope scope;
    // The function runs in place of the operator while the dialog is open, which is the one moment
    // when the port's state can be sampled. It then cancels the dialog, so that F9 returns.
    ui::seam::answerForm(QStringLiteral("F_PesagemGancheiraDetalheEtiquetaPallet"), [&](ui::Form& f) {
      abertoNoDialogo = g->ComPortLeitor->connected();
      f.setModalResult(ui::mrCancel);
    });
    tecla(g, Qt::Key_F9);
    // No answer left over means that the dialog really appeared and used the one prepared.
    EXPECT_EQ(scope.pendingAnswers(), 0);
  }
  EXPECT_FALSE(abertoNoDialogo);
  EXPECT_TRUE(g->ComPortLeitor->connected());
  // Codes are read again.
  QSignalSpy pacotes(g->ComDataPacketLeitor, &devices::DataPacket::packet);
  // Blanks are enough to prove the reader works again: they still count as a packet but start
  // nothing on the screen.
  ASSERT_TRUE(leitor_.scan(QStringLiteral("   ")));
  EXPECT_TRUE(pacotes.wait(5000));
}

}  // namespace
