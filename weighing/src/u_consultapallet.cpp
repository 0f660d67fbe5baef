/*
 * Shows the addresses that hold pallets, filtered by pallet and by product. The two number boxes
 * hold the filters, with 0 meaning no filter, and leaving either box runs the query again with
 * both values. The search buttons and F3 only fill a box, so a picked value reaches the grid
 * through that box's exit handler. The query belongs to the form and the grid merely displays it,
 * which sets the order of clean-up.
 */
#include "weighing/u_consultapallet.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QVBoxLayout>
#include <cmath>

#include "db/database.h"
#include "frame/c_pesquisaglobal5.h"
#include "frame/u_kovar.h"
#include "ui/guard.h"
#include "ui/label.h"

TF_ConsultaPallet* F_ConsultaPallet = nullptr;

// Each filter is switched off by its own zero: PALLET 0 and PRODUTO 15 give the addresses of
// product 15 on any pallet. There is one row per pallet, so an address holding two matching
// pallets appears twice.
QString TF_ConsultaPallet::SqlPallet() {
  return QStringLiteral(
      "SELECT E.DESCRICAO AS \"ENDEREÇO\"\n"
      "  FROM KOVAR_PCP.PALLET PA\n"
      "  JOIN KOVAR_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = PA.SEQUENCIAL_PRODUTO\n"
      "  JOIN KOVAR_MAT.ENDERECO_ALMOXARIFADO E ON E.ID_ENDERECO_ALMOXARIFADO = PA.ID_ENDERECO_ALMOXARIFADO\n"
      " WHERE E.ALOCADO = 1\n"
      "   AND PA.SITUACAO IN ('C', 'I')\n"
      "   AND (:PRODUTO = 0 OR P.CODIGO_PRODUTO = :PRODUTO)\n"
      "   AND (:PALLET = 0 OR PA.ID_PALLET = :PALLET)");
}

TF_ConsultaPallet::TF_ConsultaPallet(QWidget* owner) : TF_Single_Form5(owner) {
  setObjectName(QStringLiteral("F_ConsultaPallet"));
  setWindowTitle(QStringLiteral("Consulta Pallet"));
  resize(420, 360);
  B_Sair->setText(QStringLiteral("F2-&Sair"));

  auto* corpo = new QVBoxLayout(clientArea());
  auto* caixas = new QGridLayout;
  const auto caixa = [this](const char* nome) {
    auto* e = new TNumEdit(clientArea());
    e->setObjectName(QString::fromLatin1(nome));
    e->setDecimals(0);
    e->setShowSeparator(false);
    e->setValue(0);
    return e;
  };
  const auto botao = [this](const char* nome) {
    auto* b = new QToolButton(clientArea());
    b->setObjectName(QString::fromLatin1(nome));
    b->setText(QStringLiteral("..."));
    // Without focus of their own, the buttons do not take it from the box being edited when
    // clicked.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
  };
  Label1 = new ui::Label(QStringLiteral("Pallet"), clientArea());
  Label1->setObjectName(QStringLiteral("Label1"));
  Label2 = new ui::Label(QStringLiteral("Produto"), clientArea());
  Label2->setObjectName(QStringLiteral("Label2"));
  NumEdit1 = caixa("NumEdit1");
  NumEdit2 = caixa("NumEdit2");
  b_pallet = botao("b_pallet");
  b_produto = botao("b_produto");
  Label3 = new ui::Label(QStringLiteral("<Todos>"), clientArea());
  Label3->setObjectName(QStringLiteral("Label3"));
  caixas->addWidget(Label1, 0, 0);
  caixas->addWidget(NumEdit1, 0, 1);
  caixas->addWidget(b_pallet, 0, 2);
  caixas->addWidget(Label2, 1, 0);
  caixas->addWidget(NumEdit2, 1, 1);
  caixas->addWidget(b_produto, 1, 2);
  caixas->addWidget(Label3, 1, 3);
  caixas->setColumnStretch(3, 1);
  corpo->addLayout(caixas);
  DBGrid1 = new ui::DBGrid(clientArea());
  DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
  DBGrid1->horizontalHeader()->setStretchLastSection(true);
  corpo->addWidget(DBGrid1, 1);
  setTabOrder(NumEdit1, NumEdit2);
  setTabOrder(NumEdit2, DBGrid1);

  // The form owns the query through q_; Q_Pallet is a plain pointer to the same object. Only the
  // SQL is set here, and the first opening waits for a box to be left.
  q_ = std::make_unique<db::Query>(BancoDaBiblioteca());
  Q_Pallet = q_.get();
  Q_Pallet->setSQL(SqlPallet());
  DBGrid1->setDataSource(Q_Pallet);

  NumEdit1->OnExit = [this] { return NumEdit1Exit(); };
  NumEdit2->OnExit = [this] { return NumEdit2Exit(); };
  ui::on(b_pallet, &QToolButton::clicked, this, [this] { b_palletClick(b_pallet); });
  ui::on(b_produto, &QToolButton::clicked, this, [this] { b_produtoClick(b_produto); });
  keys().add(Qt::Key_F2, [this] { B_Sair->click(); });
  keys().add(Qt::Key_F3, [this] {
    // The focus is read once, before a search that moves it, so one F3 opens at most one search.
    QWidget* foco = focusWidget();
    if (foco == NumEdit1) b_palletClick(NumEdit1);
    if (foco == NumEdit2) b_produtoClick(NumEdit2);
  });
}

// The members, and q_ with them, are destroyed before the base class deletes the child widgets.
// The grid has to let go of the query first, or it would be left pointing at a destroyed one.
TF_ConsultaPallet::~TF_ConsultaPallet() { DBGrid1->setDataSource(nullptr); }

void TF_ConsultaPallet::AbreEnderecos() {
  Q_Pallet->Close();
  Q_Pallet->ParamByName(QStringLiteral("PALLET")).setAsInteger(std::llround(NumEdit1->Value()));
  Q_Pallet->ParamByName(QStringLiteral("PRODUTO")).setAsInteger(std::llround(NumEdit2->Value()));
  try {
    Q_Pallet->Open();
  } catch (...) {
    // The old result is already closed at this point, so the grid is refreshed on failure too
    // before the error goes on to the caller.
    DBGrid1->refresh();
    throw;
  }
  DBGrid1->refresh();
}

bool TF_ConsultaPallet::NumEdit1Exit() {
  AbreEnderecos();
  return true;
}

bool TF_ConsultaPallet::NumEdit2Exit() {
  const double produto = NumEdit2->Value();
  if (produto != 0) {
    const rtl::Variant descricao =
        BuscaCampo(QStringLiteral("KOVAR_VEN.PRODUTO"), QStringLiteral("DESCRICAO"),
                   QStringLiteral("CODIGO_PRODUTO"), QString(), rtl::Variant(produto));
    Label3->setText(descricao.isEmpty() ? QString() : descricao.toString());
  } else {
    Label3->setText(QStringLiteral("<Todos>"));
  }
  AbreEnderecos();
  return true;
}

namespace {
void pesquisaPara(TNumEdit* caixa, const QString& sql) {
  caixa->setFocus();
  const rtl::Variant v = F_PesquisaGlobal5->Open(sql, 1, 2, 1, pgSingle, QString());
  // An empty variant means that nothing was picked, and the box keeps its value.
  if (!v.isEmpty()) caixa->setValue(v.toDouble());
}
}  // namespace

// Offers pallets in the same situations as SqlPallet, but does not test the address, so a picked
// pallet may still list nothing.
void TF_ConsultaPallet::b_palletClick(QObject*) {
  pesquisaPara(NumEdit1,
               QStringLiteral("SELECT ID_PALLET \"Pallet\", SITUACAO \"Situação\" FROM KOVAR_PCP.PALLET "
                              "WHERE SITUACAO IN ('C','I')"));
}

void TF_ConsultaPallet::b_produtoClick(QObject*) {
  pesquisaPara(
      NumEdit2,
      QStringLiteral("SELECT CODIGO_PRODUTO \"Produto\", DESCRICAO \"descrição\" FROM KOVAR_VEN.PRODUTO"));
}
