#pragma once
// TF_PesquisaGlobal2: the look-up dialog of TF_PesquisaGlobal5 without a sort
// column in Open, with "Contendo" first among the comparisons and no
// confirmation of a search that finds one row.
//
//   rtl::Variant v = F_PesquisaGlobal2->Open(sql, 1, 2, 1, pgWordSearch);  // 1 = "Contendo"
#include <QStringList>

#include "frame/c_pesquisaglobal5.h"

class TF_PesquisaGlobal2 : public TF_PesquisaGlobal5 {
  Q_OBJECT
 public:
  explicit TF_PesquisaGlobal2(QWidget* owner = nullptr);

  rtl::Variant Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator,
                    pgStyle Style);

  // The comparisons of ComboBox2, in order (DefaultOperator counts in it).
  static const QStringList& Comparacoes();

 protected:
  void PesquisaConcluida(int achados) override;
};

extern TF_PesquisaGlobal2* F_PesquisaGlobal2;
