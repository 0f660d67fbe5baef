/*
 * Varies TF_PesquisaGlobal5 for callers that expect another order of comparisons and want to
 * confirm even a single match: the search itself is the base's, and only the comparison list, the
 * ROWID column and the step after a search differ.
 */
#include "frame/c_pesquisaglobal2.h"

#include <QComboBox>

#include "db/database.h"

TF_PesquisaGlobal2* F_PesquisaGlobal2 = nullptr;

const QStringList& TF_PesquisaGlobal2::Comparacoes() {
  static const QStringList lista{
      QStringLiteral("Contendo"), QStringLiteral("Iniciado"), QStringLiteral("Finalizado"),
      QStringLiteral("="),        QStringLiteral("<"),        QStringLiteral("<="),
      QStringLiteral(">"),        QStringLiteral(">="),       QStringLiteral("<>")};
  return lista;
}

// This dialog's grid shows ROWID.
TF_PesquisaGlobal2::TF_PesquisaGlobal2(QWidget* owner) : TF_PesquisaGlobal5(owner, ColunaRowId::Mostrada) {
  setObjectName(QStringLiteral("F_PesquisaGlobal2"));
  // The base constructor has already filled the box with its own list. DefaultOperator counts in
  // the list added here, so 1 means "Contendo" and not "Iniciado".
  ComboBox2->clear();
  ComboBox2->addItems(Comparacoes());
}

rtl::Variant TF_PesquisaGlobal2::Open(const QString& SQL, int ResultField, int DefaultField,
                                      int DefaultOperator, pgStyle Style) {
  return TF_PesquisaGlobal5::Open(SQL, ResultField, DefaultField, DefaultOperator, Style, QString());
}

// One row found stays in the dialog, as any other count.
void TF_PesquisaGlobal2::PesquisaConcluida(int achados) {
  if (achados > 1) Query()->First();
  DBGrid1->refresh();
}
