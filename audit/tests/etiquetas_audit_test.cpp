// The label module's screens as the operator sees them, on a 1024x768
// station: the login, the label screen at its entry, with a product found,
// with every panel it can show, after a box, each message form with the
// screens' long texts, and every dialog of its function keys. Each window is audited
// control by control and saved as a PNG (audit/screens in the build folder).
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "audit/screenaudit.h"
#include "frame/u_erro.h"
#include "frame/u_mensagem.h"
#include "frame/u_mensagem_padrao.h"
#include "impressaoetiquetas_caixa_tela.h"
#include "impressaoetiquetas_linha.h"
#include "labelling/u_impressaoetiquetas.h"
#include "labelling/u_impressaoetiquetasaldoproducao.h"
#include "labelling/u_impressaoetiquetasdetalhe.h"
#include "labelling/u_leiturapreetiqueta.h"
#include "rtl/exceptions.h"
#include "ui/application.h"
#include "ui/seam.h"

namespace {

class AuditoriaEtiquetas : public EntradaNaLinha {
 protected:
  void SetUp() override {
    EntradaNaLinha::SetUp();
    // Every form shown modally is audited, then ended.
    ui::seam::watchShown([this](ui::Form& f) { auditor_.window(estado_ + u'-' + f.objectName(), &f); });
  }
  void TearDown() override {
    ui::seam::watchShown({});
    for (const auto& f : auditor_.faults()) ADD_FAILURE() << f.text().toStdString();
    EntradaNaLinha::TearDown();
  }

  // The key on the focused control, as the operator presses it.
  void tecla(TF_ImpressaoEtiquetas* t, const QString& estado, int key,
             Qt::KeyboardModifiers mod = Qt::NoModifier) {
    estado_ = estado;
    ui::seam::Scope scope;
    QWidget* foco = QApplication::focusWidget();
    QTest::keyClick(foco && t->isAncestorOf(foco) ? foco : static_cast<QWidget*>(t), Qt::Key(key), mod);
    QApplication::processEvents();
    auditor_.screen(estado);
  }

  QString estado_;
  // Every screen of the module is checked whole; the label screen opens in
  // the middle and then stands at the screen's top with the height its lot
  // panels take.
  screenaudit::Auditor auditor_{
      QStringLiteral(KOVAR_AUDIT_FOLDER),
      {{"F_ImpressaoEtiquetas", "F_ImpressaoEtiquetas", "centre", "placed at the top by the screen"},
       // With every panel at once (a state no line gives) the screen stands
       // as tall as the station's and the process products' list loses the
       // last 3 px of its border.
       {"F_ImpressaoEtiquetas", "ctrlProdutos", "outside", "every panel at once on a 768-line screen"},
       // The label's weights cleared are written "0.0", as the dialog clears them.
       {"F_ImpressaoEtiquetasDetalhe", "Label14", "format", "the cleared weight's own text"},
       {"F_ImpressaoEtiquetasDetalhe", "Label15", "format", "the cleared weight's own text"},
       {"F_ImpressaoEtiquetasDetalhe", "Label16", "format", "the cleared weight's own text"}}};
};

TEST_F(AuditoriaEtiquetas, TheLoginAndTheLabelScreenAtItsEntry) {
  estado_ = QStringLiteral("etiquetas-entrada");
  TF_ImpressaoEtiquetas* t = abreNaLinha();
  login_->show();
  QApplication::processEvents();
  auditor_.window(QStringLiteral("etiquetas-login"), login_.data());
  login_->hide();
  t->activateWindow();
  auditor_.window(estado_, t);
}

TEST_F(AuditoriaEtiquetas, TheLabelScreenWithAProductAndWithEveryPanel) {
  TF_ImpressaoEtiquetas* t = abreNaLinha();
  estado_ = QStringLiteral("etiquetas-produto");
  entra(t, QStringLiteral("12345"));
  auditor_.window(estado_, t);
  // Every panel the screen can show at once: the pallet, the lot panels, the
  // notice of a weighing done, the stop button, a process line's products
  // and the container of a product weighed in one.
  estado_ = QStringLiteral("etiquetas-paineis");
  exec(
      QStringLiteral("UPDATE kovar_ven.produto SET utiliza_recipiente_industrial = 1, tara_vara = 0.2 "
                     "WHERE codigo_produto = 12345"));
  t->ConfiguraRecipienteIndustrial(QStringLiteral("12345"));
  exec(QStringLiteral(
      "UPDATE kovar_ven.produto SET utiliza_recipiente_industrial = 0 WHERE codigo_produto = 12345"));
  for (QWidget* p :
       {static_cast<QWidget*>(t->PnlPallet), static_cast<QWidget*>(t->pnlLoteAbate),
        static_cast<QWidget*>(t->pnlResumoLote), static_cast<QWidget*>(t->pnlEtiquetaExpedida),
        static_cast<QWidget*>(t->pnlParar), static_cast<QWidget*>(t->pnlDataAbate),
        static_cast<QWidget*>(t->pnlEtiqueta), static_cast<QWidget*>(t->pnlProcesso),
        static_cast<QWidget*>(t->pnlProdutosProcessos), static_cast<QWidget*>(t->gbRastreabilidadePc)})
    p->show();
  QApplication::processEvents();
  ASSERT_TRUE(t->pnlTaraRecipienteIndustrial->isVisible());
  auditor_.window(estado_, t);
}

TEST_F(AuditoriaEtiquetas, TheMessageFormsWithTheScreensLongTexts) {
  TF_ImpressaoEtiquetas* t = abreNaLinha();
  ui::seam::Scope scope;
  estado_ = QStringLiteral("mensagem-tela");
  t->MensagemTelaVariante(
      QStringLiteral(
          "Lote não cadastrado nos lotes de produção para este produto. Verifique o cadastro do lote "
          "e o produto informado antes de continuar a produção."),
      20, QString(), false);
  estado_ = QStringLiteral("mensagem-tela-pergunta");
  t->MensagemTelaVariante(
      QString(), 13, QStringLiteral("Operação não permitida!\rInforme o produto que será produzido."), true);
  estado_ = QStringLiteral("mensagem-recusa-24");
  MostrarMensagemTela(t,
                      QStringLiteral("Peso inválido!\rDeve estar entre 10,000 e 30,000 Kg para este produto, "
                                     "verifique a balança e pese a caixa novamente."),
                      24);
  estado_ = QStringLiteral("mensagem-linhas");
  MostrarMensagemTelaLinhas(t, QStringLiteral("Etiqueta Inexistente !\rLeia a etiqueta novamente."), 24, 24);
  estado_ = QStringLiteral("mensagem-padrao");
  MostrarMensagemPadrao(QStringLiteral("Processo em andamento !!!\r\rAguarde o encerramento"), 25, false);
  estado_ = QStringLiteral("mensagem-padrao-teto");
  MostrarMensagemPadrao(
      QStringLiteral("A quantidade máxima de etiquetas múltiplas não pode exceder o valor de 10!"
                     "\rEste parâmetro está definido na guia Etiquetas."),
      15, false);
  estado_ = QStringLiteral("mensagem-erro");
  if (!F_Erro) ui::Application::instance().CreateForm(F_Erro);
  F_Erro->Translate(std::make_exception_ptr(rtl::Exception(
      QStringLiteral("Não é possível iniciar a pesagem! \rNão existe Ordem de Produção ativa  para a "
                     "linha D DESOSSA.\r Informe o Local de Produção nos Parâmetros para continuar !"))));
  EXPECT_GE(scope.shown().size(), 7u);
}

// Each function key at the entry and with a product: its dialog, or the
// message that refuses it.
TEST_F(AuditoriaEtiquetas, EveryFunctionKeysDialog) {
  TF_ImpressaoEtiquetas* t = abreNaLinha();
  struct Tecla {
    const char* nome;
    int key;
    Qt::KeyboardModifiers mod;
  };
  const Tecla teclas[] = {
      {"F1", Qt::Key_F1, Qt::NoModifier},       {"F2", Qt::Key_F2, Qt::NoModifier},
      {"F3", Qt::Key_F3, Qt::NoModifier},       {"F4", Qt::Key_F4, Qt::NoModifier},
      {"F5", Qt::Key_F5, Qt::NoModifier},       {"F6", Qt::Key_F6, Qt::NoModifier},
      {"F7", Qt::Key_F7, Qt::NoModifier},       {"F8", Qt::Key_F8, Qt::NoModifier},
      {"F9", Qt::Key_F9, Qt::NoModifier},       {"F10", Qt::Key_F10, Qt::NoModifier},
      {"F11", Qt::Key_F11, Qt::NoModifier},     {"F12", Qt::Key_F12, Qt::NoModifier},
      {"AltF6", Qt::Key_F6, Qt::AltModifier},   {"AltF9", Qt::Key_F9, Qt::AltModifier},
      {"AltF11", Qt::Key_F11, Qt::AltModifier},
  };
  for (const bool produto : {false, true}) {
    if (produto) entra(t, QStringLiteral("12345"));
    for (const auto& k : teclas)
      tecla(t, QStringLiteral("etiquetas-%1-%2").arg(produto ? "produto" : "entrada", k.nome), k.key, k.mod);
  }
  EXPECT_GE(auditor_.states().size(), 30);
}

// The dialogs the screen opens in the middle of the screen: the label
// number, the production balance and the pre-label reading.
TEST_F(AuditoriaEtiquetas, TheDialogsCentredOnTheScreen) {
  // The balance's order is produced for a customer's contract.
  tdb().exec(QStringLiteral(R"SQL(
INSERT INTO kovar_fin.cliente (codigo_cliente, razao_social) VALUES (77, 'FRIGORIFICO EXPORTADOR DO SUL');
INSERT INTO kovar_pcp.contrato (id_contrato, descricao, codigo_cliente) VALUES (5, 'EXPORTACAO CHILE', 77);
UPDATE kovar_pcp.tabela_pcp SET id_contrato = 5 WHERE id_tabela_pcp = 301;
)SQL"));
  TF_ImpressaoEtiquetas* t = abreNaLinha();
  entra(t, QStringLiteral("12345"));
  ASSERT_TRUE(t->B_SaldoProducao->isEnabled());
  t->B_SaldoProducao->click();
  QApplication::processEvents();
  ASSERT_TRUE(t->F_SaldoProducao && t->F_SaldoProducao->isVisible());
  TF_ImpressaoEtiquetaSaldoProducao* saldo = t->F_SaldoProducao;
  auditor_.window(QStringLiteral("saldo-producao"), saldo);
  // Its first values grow it: centred again once its size is final.
  const int largura = saldo->width();
  ASSERT_TRUE(QTest::qWaitFor([saldo] { return !saldo->lblCliente->text().isEmpty(); }, 5000));
  auditor_.window(QStringLiteral("saldo-producao-valores"), saldo);
  EXPECT_GT(saldo->width(), largura);
  saldo->hide();
  TF_ImpressaoEtiquetasDetalhe numero(t);
  TF_LeituraPreEtiqueta preEtiqueta(t);
  for (ui::Form* f : std::initializer_list<ui::Form*>{&numero, &preEtiqueta}) {
    EXPECT_EQ(f->position(), ui::Form::Position::ScreenCenter) << f->objectName().toStdString();
    f->show();
    QApplication::processEvents();
    auditor_.window(f->objectName(), f);
    f->hide();
  }
  EXPECT_EQ(t->F_SaldoProducao->position(), ui::Form::Position::ScreenCenter);
}

// The label screen after a box, as the operator sees it before the next
// one: the print date's caption still beside its date edit, in its panel.
class AuditoriaCaixa : public ConfirmacaoCaixa {
 protected:
  void TearDown() override {
    for (const auto& f : auditor_.faults()) ADD_FAILURE() << f.text().toStdString();
    ConfirmacaoCaixa::TearDown();
  }
  screenaudit::Auditor auditor_{
      QStringLiteral(KOVAR_AUDIT_FOLDER),
      {{"F_ImpressaoEtiquetas", "F_ImpressaoEtiquetas", "centre", "placed at the top by the screen"}}};
};

TEST_F(AuditoriaCaixa, TheLabelScreenAfterABox) {
  // A line that lets the operator change the print date: its check boxes show.
  exec(QStringLiteral(
      "UPDATE kovar_pcp.linha_producao SET permite_alt_dt_impres_sd_prd = 1 WHERE id_linha_producao = 21"));
  TF_ImpressaoEtiquetas* t = pronta();
  t->CheckBox2->setChecked(false);
  pesa(12.5);
  ASSERT_TRUE(t->BitBtn3->isEnabled());
  QWidget* foco = QApplication::focusWidget();
  QTest::keyClick(foco && t->isAncestorOf(foco) ? foco : static_cast<QWidget*>(t), Qt::Key_F5);
  QApplication::processEvents();
  fimDosJobs();
  ASSERT_EQ(caixas(), 1);
  EXPECT_TRUE(t->lblDataImpressao->isVisible());
  EXPECT_TRUE(t->cbDataFixa->isVisible());
  auditor_.window(QStringLiteral("etiquetas-depois-da-caixa"), t);
}

}  // namespace
