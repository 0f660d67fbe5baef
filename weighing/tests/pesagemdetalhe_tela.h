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

#include "peripherals/u_geraetiquetatesteira.h"
#include "pesagemdetalhe_balanca.h"
#include "pesagemdetalhe_semente.h"
#include "printersink.h"
#include "rtl/exceptions.h"
#include "scalesim.h"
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
  static void SemeiaTelas() { tdb().exec(pesagemteste::kSqlTelas); }
  // A family of hindquarters, the Tendal order 100 (line 10), the boning
  // order 210 (line 21) and a box packaging, for the product's rows.
  static void SemeiaOrdens() { tdb().exec(pesagemteste::kSqlOrdens); }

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

  // Every label job ended; what the jobs showed is kept in mostradas_.
  void aguardaEtiquetas() {
    ui::seam::Scope scope;
    TGeraEtiquetaTesteira::AguardarTodos();
    mostradas_ = scope.shown();
  }
  // Every label job ended: the labels the printer took since the last call
  // (n awaited); what the jobs showed is kept in mostradas_.
  std::vector<QByteArray> impressas(printersink::PrinterSink& impressora, int n) {
    aguardaEtiquetas();
    if (n > 0) {
      EXPECT_TRUE(impressora.waitForJobs(n));
    }
    auto jobs = impressora.jobs();
    impressora.clear();
    return jobs;
  }

  static void balancaGenerica(TF_PesagemDetalhe* t) { pesagemteste::BalancaGenerica(*t); }
  // One frame of the generic layout, read by the screen.
  static void leBalanca(TF_PesagemDetalhe* t, double kg, bool estavel = true) {
    t->LeituraGenerica(QString::fromLatin1(scalesim::GenericFormatter().format({kg, estavel})));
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
