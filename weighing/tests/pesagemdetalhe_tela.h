#pragma once
// The weighing screens' test set-up on the database: a company, a station
// without ports, the weighing parameters and layouts, a Tendal line (10) and
// a boning line (21); and the screen opened as its entry screen opens it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QTemporaryDir>
#include <functional>
#include <type_traits>
#include <vector>

#include "rtl/exceptions.h"
#include "testsupport/env_guard.h"
#include "testsupport/frame_db_suite.h"
#include "testsupport/stationmapfile.h"
#include "ui/application.h"
#include "ui/form.h"
#include "ui/seam.h"
#include "weighing/u_pesagemdetalhe.h"
#include "weighing/u_pesagemgancheira.h"
#include "weighing/u_quarteio.h"

class PesagemDetalheTela : public FrameDbSuite {
 protected:
  // The rows every screen needs to open without a warning.
  static void SemeiaTelas() {
    tdb().exec(QStringLiteral(R"SQL(
INSERT INTO kovar.config_kovar (id_config_kovar, versao_controle_estoque) VALUES (1, 2);
INSERT INTO kovar_fis.empresa (codigo_empresa, razao_social, sif) VALUES (1, 'EMPRESA 1', '4321');
INSERT INTO kovar.usuario_empresa (usuario, codigo_empresa) VALUES ('OPER1', 1);
INSERT INTO kovar_mat.almoxarifado (codigo_almoxarifado, descricao, codigo_empresa) VALUES (1, 'ALMOX 1', 1);
INSERT INTO kovar_mat.camara (id_camara, codigo_camara, descricao, numero_camara, tipo_camara)
VALUES (1, 1, 'PRODUCAO', 1, 'P');
INSERT INTO kovar_mat.endereco_almoxarifado (id_endereco_almoxarifado, descricao, codigo_almoxarifado, id_camara,
                                             ativo, busca)
VALUES (5, 'PISO PRODUCAO', 1, 1, 1, 'A');
INSERT INTO kovar_pcp.linha_producao (id_linha_producao, descricao, codigo_empresa, codigo_fabrica, tipo_processo,
                                      ativa, codigo_almoxarifado_producao, id_endereco_almoxarifado,
                                      dias_limite_data_abate, desativar_controle_pc_produz)
VALUES (10, 'A TENDAL', 1, '01', 'T', 1, 1, 5, 30, 1), (21, 'D DESOSSA', 1, '01', 'D', 1, 1, 5, 30, 1);
INSERT INTO kovar_pcp.usuario_linha_producao (id_linha_producao, usuario) VALUES (10, 'OPER1'), (21, 'OPER1');
-- A station without scale port and with a keyboard reader: nothing to connect.
INSERT INTO kovar_pcp.parametro_balanca (id_parametro_balanca, codigo_empresa, estacao, balanca, tipo_leitor,
                                         terminal_sem_porta_serial)
VALUES (1, 1, 'ESTACAO01', 'GENERICA', 'L', 1);
INSERT INTO kovar_ven.layout_exp (id_layout_exp, descricao, ativo, id_idioma)
VALUES (1, 'QUARTEIO', 1, 3), (2, 'GANCHEIRA', 1, NULL);
INSERT INTO kovar_mat.tipo_movimentacao (codigo_tipo_movimentacao, descricao, especie_relacionada)
VALUES (51, 'ENTRADA QUARTEIO', 'QRT'), (52, 'SAIDA QUARTEIO', NULL);
INSERT INTO kovar_pcp.parametros (id_parametros, codigo_empresa, layout_quarteio, layout_gancheira,
                                  tipo_mov_quarteio_entrada, tipo_mov_quarteio_saida, limite_peso_minimo_quarteio,
                                  tara_carretilha, tara_gancheira, utiliza_bloq_mot_desclas_quart)
VALUES (1, 1, 1, 2, 51, 52, 50, 0.7, 2.5, 0);
INSERT INTO kovar_pcp.parametro_numero_etiqueta (codigo_empresa, imprime_empresa) VALUES (1, 0);
)SQL"));
  }

  void SetUp() override {
    FrameDbSuite::SetUp();
    exec(QStringLiteral("CALL pkg_kovar.set_empresa(1)"));
    mapa_.set(QString());
  }

  void TearDown() override {
    fechaTelas();
    FrameDbSuite::TearDown();
  }

  // The screen and its entry screen go.
  void fechaTelas() {
    fecha();
    delete F_Quarteio;
    delete F_PesagemGancheira;
  }

  // The screen created as its entry screen creates it and shown, the entry
  // on the line (Tendal 10 or boning 21) with its order active; what the
  // set-up showed is kept in mostradas_.
  template <class T, class Global>
  T* cria(Global*& global, int linha = 0, int ordem = 0) {
    constexpr bool corteMenor = std::is_base_of_v<TF_PesagemGancheiraDetalheCorteMenor, T>;
    constexpr bool quarteio = std::is_base_of_v<TF_QuarteioDetalhe, T>;
    if (linha == 0) linha = corteMenor ? 21 : 10;
    if (ordem == 0) ordem = corteMenor ? 210 : 100;
    // Whatever the set-up shows ends at once and is kept.
    ui::seam::Scope scope;
    TF_EntradaPesagem* e = nullptr;
    if (quarteio) {
      ui::Application::instance().CreateForm(F_Quarteio);
      e = F_Quarteio;
    } else {
      ui::Application::instance().CreateForm(F_PesagemGancheira);
      e = F_PesagemGancheira;
    }
    e->show();
    QApplication::processEvents();
    e->cmbLinha->setKeyValue(linha);
    e->B_LocalizaClick(e->B_Localiza);
    e->id_tabela_pcp = ordem;
    e->id_familia = 1;
    e->ativa = true;
    preparaEntrada(e);
    if (corteMenor) ui::seam::answerForm(QStringLiteral("F_PesagemGancheiraImpressora"), ui::mrOk);
    auto* nova = new T(e);
    global = nova;
    tela_ = nova;
    nova->FormCreate();
    nova->show();
    QApplication::processEvents();
    mostradas_ = scope.shown();
    return nova;
  }

  // What a suite sets on the entry screen before the screen is created.
  virtual void preparaEntrada(TF_EntradaPesagem*) {}

  // The screen as its entry screen opens it, with the weighing open (F1)
  // and, in Q and G, a carcass label of piece type 1 and species 1 read.
  template <class T, class Global>
  T* abre(Global*& global) {
    constexpr bool corteMenor = std::is_base_of_v<TF_PesagemGancheiraDetalheCorteMenor, T>;
    T* t = cria<T>(global);
    std::vector<ui::seam::Shown> shown = mostradas_;
    {
      ui::seam::Scope scope;
      t->btnAbrirPesagemClick(t->btnAbrirPesagem);
      for (const auto& m : scope.shown()) shown.push_back(m);
    }
    mostradas_.clear();
    for (const auto& m : shown)
      if (m.name != QLatin1String("F_PesagemGancheiraImpressora"))
        ADD_FAILURE() << "set-up showed " << m.text.toStdString();
    EXPECT_EQ(t->btnAbrirPesagem->text(), TF_PesagemDetalhe::CaptionEncerrar());
    if (!corteMenor) {
      t->Q_DadosEtiqueta->setSQL(
          QStringLiteral("SELECT 1 TIPO, 1 ID_ESPECIE, 0 SEQUENCIAL_PRODUTO_CARCACA FROM DUAL"));
      t->Q_DadosEtiqueta->Open();
      t->edtManualID->setText(QStringLiteral("R000000000000111"));
    }
    t->edtProduto->setReadOnly(false);
    t->btnProduto->setEnabled(true);
    return t;
  }

  void fecha() {
    if (!tela_) return;
    tela_->close();
    delete tela_.data();
    F_QuarteioDetalhe = nullptr;
    F_PesagemGancheiraDetalhe = nullptr;
    F_PesagemGancheiraDetalheCorteMenor = nullptr;
  }

  // Types texto into a field and leaves it, as the operator does (entra is
  // the field's enter handler); what it showed on the way is kept in
  // mostradas_. False when the field kept the focus.
  bool digitaEm(QLineEdit* campo, const std::function<void()>& entra, const QString& texto) {
    campo->setFocus();
    QApplication::processEvents();
    entra();
    campo->setText(texto);
    ui::seam::Scope scope;
    bool saiu = false;
    try {
      saiu = ui::runOnExit(campo);
    } catch (const rtl::EAbort&) {
      saiu = false;
      abortou_ = true;
    }
    mostradas_ = scope.shown();
    return saiu;
  }

  // The product field.
  bool digita(TF_PesagemDetalhe* t, const QString& codigo) {
    return digitaEm(
        t->edtProduto, [t] { t->edtProdutoEnter(); }, codigo);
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
  QPointer<TF_PesagemDetalhe> tela_;
  std::vector<ui::seam::Shown> mostradas_;
  bool abortou_ = false;
};
