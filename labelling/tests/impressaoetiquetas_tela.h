#pragma once
// The label screen's test set-up on the database: a company, a boning line
// (21) open to the operator, a station without ports, the production
// parameters with their movement type; and the screen opened offscreen with
// a login as its owner, as the login opens it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QTemporaryDir>
#include <vector>

#include "frame/u_kovar.h"
#include "frame/u_verificasenha.h"
#include "labelling/u_impressaoetiquetas.h"
#include "labelling/u_impressaoetiquetas_consultas.h"
#include "labelling/u_impressaoetiquetaslogin.h"
#include "testsupport/env_guard.h"
#include "testsupport/frame_db_suite.h"
#include "testsupport/stationmapfile.h"
#include "ui/application.h"
#include "ui/seam.h"

class ImpressaoEtiquetasTela : public FrameDbSuite {
 protected:
  // The rows the screen needs to open without a warning.
  static void SemeiaTela() {
    tdb().exec(QStringLiteral(R"SQL(
INSERT INTO kovar.config_kovar (id_config_kovar, versao_controle_estoque) VALUES (1, 2);
INSERT INTO kovar_fis.empresa (codigo_empresa, razao_social, sif) VALUES (1, 'EMPRESA 1', '4321');
INSERT INTO kovar.usuario_empresa (usuario, codigo_empresa) VALUES ('OPER1', 1);
INSERT INTO kovar_mat.almoxarifado (codigo_almoxarifado, descricao, codigo_empresa) VALUES (1, 'ALMOX 1', 1);
INSERT INTO kovar_pcp.linha_producao (id_linha_producao, descricao, codigo_empresa, codigo_fabrica, tipo_processo,
                                      ativa, codigo_almoxarifado_producao)
VALUES (21, 'D DESOSSA', 1, '01', 'D', 1, 1);
INSERT INTO kovar_pcp.usuario_linha_producao (id_linha_producao, usuario) VALUES (21, 'OPER1');
-- A station without scale port and with a keyboard reader: nothing to connect.
INSERT INTO kovar_pcp.parametro_balanca (id_parametro_balanca, codigo_empresa, estacao, balanca, tipo_leitor,
                                         terminal_sem_porta_serial)
VALUES (1, 1, 'ESTACAO01', 'GENERICA', 'L', 1);
INSERT INTO kovar_pcp.balanca (id_balanca, nome_modelo_balanca, rotina) VALUES (1, 'GENERICA', 'G');
INSERT INTO kovar_pcp.parametro_balanca_item (id_parametro_balanca_item, id_parametro_balanca, id_balanca, padrao,
                                              descricao_balanca, comunicacao)
VALUES (1, 1, 1, 1, 'BALANCA 1', 'S');
INSERT INTO kovar_mat.tipo_movimentacao (codigo_tipo_movimentacao, descricao, codigo_especie, especie_relacionada)
VALUES (61, 'PRODUCAO', 'PRD', 'PRD');
INSERT INTO kovar_pcp.parametros (id_parametros, codigo_empresa, producao) VALUES (1, 1, 61);
INSERT INTO kovar_pcp.parametro_numero_etiqueta (codigo_empresa, imprime_empresa) VALUES (1, 0);
)SQL"));
  }

  static void SetUpTestSuite() {
    FrameDbSuite::SetUpTestSuite();
    SemeiaTela();
  }

  void SetUp() override {
    FrameDbSuite::SetUp();
    exec(QStringLiteral("CALL pkg_kovar.set_empresa(1)"));
    mapa_.set(QString());
  }

  void TearDown() override {
    fecha();
    FrameDbSuite::TearDown();
  }

  // The screen made and shown as the login makes and shows it (not modal,
  // so the test goes on); what the show step showed is kept in mostradas_.
  TF_ImpressaoEtiquetas* abre() {
    login_ = new TF_ImpressaoEtiquetasLogin;
    F_ImpressaoEtiquetasLogin = login_;
    sessao();
    ui::seam::Scope scope;
    auto* t = ui::create<TF_ImpressaoEtiquetas>(login_.data());
    F_ImpressaoEtiquetas = t;
    tela_ = t;
    t->show();
    QApplication::processEvents();
    mostradas_ = scope.shown();
    return t;
  }

  // The login's session as OK leaves it: the operator's boning line, its
  // origin and reversal rights.
  void sessao() {
    LimpaClausulaIn(0);
    for (const char* letra : {"D", "E", "M", "I", "T", "X"})
      InsereClausulaIn(0, rtl::Variant(QString::fromLatin1(letra)));
    login_->Q_Linha->Close();
    login_->Q_Linha->Open();
    login_->v_origem = login_->Q_Linha->FieldByName(QStringLiteral("TIPO_PROCESSO")).AsString();
    login_->Q_DireitosUsuarioEstorno->Close();
    login_->Q_DireitosUsuarioEstornoBeforeOpen();
    login_->Q_DireitosUsuarioEstorno->Open();
  }

  // The login on the boning line 21.
  void linha21() {
    login_->Q_Linha->Close();
    login_->Q_Linha->setSQL(QStringLiteral("SELECT * FROM kovar_pcp.linha_producao WHERE id_linha_producao = 21"));
    login_->Q_Linha->Open();
  }

  // Production at ESTACAO01 on line 21 with order 410 chosen, the labels to
  // the login's ZEBRA port.
  void producaoNaOrdem410(TF_ImpressaoEtiquetas* t) {
    linha21();
    login_->ComboBox1->setEditable(true);
    login_->ComboBox1->setEditText(QStringLiteral("ZEBRA"));
    t->Operacao = QStringLiteral("PR");
    t->Origem = QStringLiteral("P");
    t->nomeTerminal = QStringLiteral("ESTACAO01");
    LimpaClausulaIn(9);
    InsereClausulaIn(9, rtl::Variant(410.0));
  }

  // Product 3001 as order 410's item 41: its order row and its details.
  static void produto3001NaOrdem410(TF_ImpressaoEtiquetas* t) {
    t->Q_OrdemProducao->Close();
    labelling::LigaOrdemProducao(*t->Q_OrdemProducao, QStringLiteral("3001"));
    t->Q_OrdemProducao->Open();
    t->AbreDetalhesProduto(rtl::Variant(410.0), rtl::Variant(QStringLiteral("41")), QStringLiteral("3001"));
    EXPECT_FALSE(t->Q_DetalhesProduto->IsEmpty());
  }

  void fecha() {
    if (tela_) {
      tela_->close();
      delete tela_.data();
    }
    delete login_.data();
    F_ImpressaoEtiquetasLogin = nullptr;
  }

  // The next supervisor's login answered with the test password "segredo"
  // (no user: cancelled).
  static void RespondeSupervisor(const QString& usuario) {
    ui::seam::answerForm(QStringLiteral("TF_VerificaSenha"), [usuario](ui::Form& f) {
      auto& login = static_cast<TF_VerificaSenha&>(f);
      if (usuario.isEmpty()) {
        login.setModalResult(ui::mrCancel);
        return;
      }
      login.Usuario->setText(usuario);
      login.Senha->setText(QStringLiteral("segredo"));
      login.SpeedButton2Click(nullptr);
    });
  }

  QStringList textos() const {
    QStringList r;
    for (const auto& m : mostradas_) r << m.text;
    return r;
  }

  QTemporaryDir pasta_;
  EnvGuard cliente_{"ClientName", QByteArray("ESTACAO01")};
  EnvGuard estacao_{"KOVAR_STATION_DIR", pasta_.path().toUtf8()};
  devtest::StationMapFile mapa_;
  QPointer<TF_ImpressaoEtiquetasLogin> login_;
  QPointer<TF_ImpressaoEtiquetas> tela_;
  std::vector<ui::seam::Shown> mostradas_;
};
