// The pallet address query against the database: every open allocated
// address with both boxes 0, by product and by pallet, an unknown product,
// the two searches (cancelled or confirmed) and the form's keys.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>

#include "testsupport/frame_db_suite.h"
#include "db/database.h"
#include "frame/shared_forms.h"
#include "ui/application.h"
#include "ui/seam.h"
#include "weighing/u_consultapallet.h"

namespace {

QStringList enderecos(TF_ConsultaPallet* f) {
  QStringList v;
  auto* m = f->DBGrid1->model();
  for (int r = 0; r < m->rowCount(); ++r) v << m->index(r, 0).data().toString();
  v.sort();
  return v;
}

class ConsultaPallet : public FrameDbSuite {
 protected:
  static void SetUpTestSuite() {
    FrameDbSuite::SetUpTestSuite();
    tdb().exec(QStringLiteral(
        "INSERT INTO kovar_ven.produto (sequencial_produto, codigo_produto, descricao) VALUES "
        "  (1, 500, 'PICANHA'), (2, 600, 'ALCATRA'), (3, 700, 'SEM PALLET');"
        "INSERT INTO kovar_mat.endereco_almoxarifado (id_endereco_almoxarifado, descricao, alocado) VALUES "
        "  (1, 'A-01', 1), (2, 'A-02', 1), (3, 'B-01', 0), (4, 'A-03', 1), (5, 'A-04', 1);"
        "INSERT INTO kovar_pcp.pallet (id_pallet, sequencial_produto, situacao, id_endereco_almoxarifado) "
        "VALUES "
        "  (100, 1, 'C', 1), (101, 2, 'I', 2), (102, 1, 'F', 4), (103, 1, 'C', 3), (104, 1, 'I', 5);"));
  }

  void SetUp() override {
    FrameDbSuite::SetUp();
    ui::Application::instance().CreateForm(F_ConsultaPallet);
    ASSERT_NE(F_ConsultaPallet, nullptr);
    F_ConsultaPallet->show();
    QApplication::setActiveWindow(F_ConsultaPallet);
    ASSERT_TRUE(QTest::qWaitForWindowActive(F_ConsultaPallet));
  }
  void TearDown() override {
    delete F_ConsultaPallet;
    EXPECT_EQ(F_ConsultaPallet, nullptr);
    FrameDbSuite::TearDown();
  }

  // Types a value into a box and leaves it with Enter.
  static void informa(TNumEdit* caixa, const QString& valor) {
    caixa->setFocus();
    caixa->selectAll();
    QTest::keyClicks(caixa, valor);
    QTest::keyClick(caixa, Qt::Key_Return);
  }
};

}  // namespace

TEST_F(ConsultaPallet, TheFormHasItsCaptionsAndControls) {
  TF_ConsultaPallet* f = F_ConsultaPallet;
  EXPECT_EQ(f->windowTitle(), QStringLiteral("Consulta Pallet"));
  EXPECT_EQ(f->B_Sair->text(), QStringLiteral("F2-&Sair"));
  EXPECT_EQ(f->NumEdit1->Decimals(), 0);
  EXPECT_EQ(f->NumEdit2->Decimals(), 0);
  EXPECT_EQ(f->Label3->text(), QStringLiteral("<Todos>"));
  // The boxes' values travel as binds.
  EXPECT_TRUE(TF_ConsultaPallet::SqlPallet().contains(
      QStringLiteral("(:PRODUTO = 0 OR P.CODIGO_PRODUTO = :PRODUTO)")));
  EXPECT_TRUE(
      TF_ConsultaPallet::SqlPallet().contains(QStringLiteral("(:PALLET = 0 OR PA.ID_PALLET = :PALLET)")));
}

TEST_F(ConsultaPallet, AddressesByPalletAndProductZeroMeaningAny) {
  TF_ConsultaPallet* f = F_ConsultaPallet;
  struct {
    const char* pallet;
    const char* produto;
    const char* descricao;
    QStringList lista;
  } casos[] = {
      // Every allocated address of the pallets in 'C' or 'I'.
      {"0", "0", "<Todos>", {"A-01", "A-02", "A-04"}},
      {"0", "500", "PICANHA", {"A-01", "A-04"}},
      {"101", "0", "<Todos>", {"A-02"}},
      {"101", "500", "PICANHA", {}},
      {"100", "500", "PICANHA", {"A-01"}},
      {"102", "0", "<Todos>", {}},  // a closed pallet
      {"0", "700", "SEM PALLET", {}},
      // A product that does not exist: no description, no address.
      {"0", "999", "", {}},
  };
  for (const auto& c : casos) {
    informa(f->NumEdit1, QString::fromLatin1(c.pallet));
    informa(f->NumEdit2, QString::fromLatin1(c.produto));
    EXPECT_EQ(f->Label3->text(), QString::fromUtf8(c.descricao)) << c.pallet << "/" << c.produto;
    EXPECT_EQ(enderecos(f), c.lista) << c.pallet << "/" << c.produto;
    EXPECT_EQ(f->DBGrid1->fieldName(0), QStringLiteral("ENDEREÇO"));
  }
  // Leaving the pallet box alone re-opens the list too.
  informa(f->NumEdit2, QStringLiteral("0"));
  informa(f->NumEdit1, QStringLiteral("104"));
  EXPECT_EQ(enderecos(f), (QStringList{"A-04"}));
}

TEST_F(ConsultaPallet, ACancelledSearchLeavesTheBoxAndAConfirmedOneFillsIt) {
  TF_ConsultaPallet* f = F_ConsultaPallet;
  informa(f->NumEdit1, QStringLiteral("101"));
  {
    ui::seam::Scope scope;
    ui::seam::answerForm(QStringLiteral("F_PesquisaGlobal5"), QStringLiteral("B_Cancela"));
    f->b_pallet->click();
    ASSERT_EQ(scope.shown().size(), 1u);
    EXPECT_EQ(f->NumEdit1->Value(), 101);
    EXPECT_EQ(f->focusWidget(), f->NumEdit1);
  }
  // The offscreen platform does not give the window back after a modal one.
  QApplication::setActiveWindow(f);
  {
    ui::seam::Scope scope;
    ui::seam::answerForm(QStringLiteral("F_PesquisaGlobal5"), QStringLiteral("B_Cancela"));
    f->NumEdit2->setFocus();
    QTest::keyClick(f->NumEdit2, Qt::Key_F3);  // the product search
    ASSERT_EQ(scope.shown().size(), 1u);
    EXPECT_EQ(f->NumEdit2->Value(), 0);
  }
  QApplication::setActiveWindow(f);
  // Confirmed: the chosen row's first column, the pallets open only.
  QStringList pallets;
  QTimer::singleShot(0, F_PesquisaGlobal5, [&] {
    TF_PesquisaGlobal5* d = F_PesquisaGlobal5;
    EXPECT_FALSE(d->Panel1->isVisible());  // single style
    auto* m = d->DBGrid1->model();
    for (int r = 0; r < m->rowCount(); ++r) pallets << m->index(r, 0).data().toString();
    const int linha = int(pallets.indexOf(QStringLiteral("104")));
    d->DBGrid1->setCurrentIndex(m->index(linha, 0));
    d->B_OK->click();
  });
  f->NumEdit1->setFocus();
  QTest::keyClick(f->NumEdit1, Qt::Key_F3);
  QApplication::setActiveWindow(f);
  pallets.sort();
  EXPECT_EQ(pallets, (QStringList{"100", "101", "103", "104"}));
  EXPECT_EQ(f->NumEdit1->Value(), 104);
  // It takes effect when the operator moves on.
  QTest::keyClick(f->NumEdit1, Qt::Key_Return);
  EXPECT_EQ(enderecos(f), (QStringList{"A-04"}));
}

TEST_F(ConsultaPallet, F2AndEscClose) {
  for (int tecla : {int(Qt::Key_F2), int(Qt::Key_Escape)}) {
    TF_ConsultaPallet* f = F_ConsultaPallet;
    f->hide();
    QTimer::singleShot(0, f, [f, tecla] {
      f->NumEdit1->setFocus();
      QTest::keyClick(f->NumEdit1, Qt::Key(tecla));
      if (f->inModalLoop() && f->ModalResult() == ui::mrNone) {
        ADD_FAILURE() << "still open after key " << tecla;
        f->setModalResult(ui::mrCancel);
      }
    });
    f->ShowModal();
    EXPECT_FALSE(f->isVisible());
  }
}
