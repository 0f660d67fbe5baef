#pragma once
// TF_ConsultaPallet: where in the warehouse a pallet stands, or the pallets
// of a product (0 in a box means any). The list refreshes when the focus
// leaves a box; F3 in a box opens its search, F2 closes.
//
//   ui::Application::instance().CreateForm(F_ConsultaPallet);
//   F_ConsultaPallet->ShowModal();
//   F_ConsultaPallet->Release();
#include <QLabel>
#include <QToolButton>
#include <memory>

#include "frame/c_form5.h"
#include "ui/dbgrid.h"
#include "ui/numedit.h"

namespace db {
class Query;
}

class TF_ConsultaPallet : public TF_Single_Form5 {
  Q_OBJECT
 public:
  explicit TF_ConsultaPallet(QWidget* owner = nullptr);
  ~TF_ConsultaPallet() override;

  TNumEdit* NumEdit1;  // pallet
  TNumEdit* NumEdit2;  // product
  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label3;  // the product's description, or "<Todos>"
  QToolButton* b_pallet;
  QToolButton* b_produto;
  ui::DBGrid* DBGrid1;
  db::Query* Q_Pallet;

  // The address query's text; :PALLET and :PRODUTO, 0 meaning any.
  static QString SqlPallet();

  bool NumEdit1Exit();
  bool NumEdit2Exit();
  void b_palletClick(QObject* Sender);
  void b_produtoClick(QObject* Sender);
  // Re-opens Q_Pallet with both boxes' values.
  void AbreEnderecos();

 private:
  std::unique_ptr<db::Query> q_;
};

extern TF_ConsultaPallet* F_ConsultaPallet;
