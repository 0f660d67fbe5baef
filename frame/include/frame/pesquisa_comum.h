#pragma once
// The condition of a word search on one column, shared by the look-up
// dialogs: the column comes from the dialog's own list, the comparison from
// its fixed list, and the word only ever travels as the bound value.
#include <QString>

namespace frame {

enum class CaixaPesquisa { Maiusculas, Minusculas, Identico };

struct CondicaoPesquisa {
  QString texto;  // "<column expression> <comparison> <marker>", for a WHERE line
  QString valor;  // what to bind to the marker's parameter
};

// campo: the field name as the engine shows it; comparacao: one of
// TF_PesquisaGlobal5::Comparacoes() (rtl::Exception otherwise); parametro:
// the bind parameter's name. The server's UPPER/LOWER fold both sides alike;
// a non-text column is compared as its text where a case function or a
// pattern needs it.
CondicaoPesquisa MontaCondicaoPesquisa(const QString& campo, const QString& comparacao, CaixaPesquisa caixa,
                                       const QString& palavra, const QString& parametro);

}  // namespace frame
