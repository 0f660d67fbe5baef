/*
 * Builds and runs the searches of dialogs that have a word box, a field list and a result grid.
 * The condition comes back as SQL text plus a separate value, so the typed word travels as a
 * parameter. QueryDoDialogo supplies the query bound to the grid, and ReabreOuRestaura opens it
 * with new SQL or puts the former result back. MontaMenuPesquisa must run before
 * LigaAcoesPesquisa, which connects the actions it made to the same handlers as the buttons.
 */
#include "frame/pesquisa_comum.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

#include "db/database.h"
#include "frame/c_pesquisaglobal5.h"
#include "frame/datamodule_library.h"
#include "rtl/exceptions.h"
#include "ui/dbgrid.h"
#include "ui/form.h"
#include "ui/guard.h"

namespace frame {

// With Maiusculas, a LIKE comparison and the parameter "p", the left side is UPPER(CAST(column AS
// text)) and the right side is built around UPPER(:p). Folding both sides the same way makes
// letter case irrelevant.
CondicaoPesquisa MontaCondicaoPesquisa(const QString& campo, const QString& comparacao, CaixaPesquisa caixa,
                                       const QString& palavra, const QString& parametro) {
  const QString coluna = ui::quotedIdentifier(campo);
  const QString marcador = QLatin1Char(':') + parametro;
  // Throws for an unknown comparison before anything is built.
  const QString valor = TF_PesquisaGlobal5::ValorPredicado(comparacao, palavra);
  // Asked with an empty operand, since just the leading operator matters here. LIKE works on text,
  // so even an exact search has to cast the column then; other operators keep its own type.
  const bool padrao = TF_PesquisaGlobal5::Predicado(comparacao, QString()).startsWith(QLatin1String("LIKE"));
  QString expressao;
  QString lado = marcador;
  if (caixa == CaixaPesquisa::Identico) {
    expressao = padrao ? QStringLiteral("CAST(") + coluna + QStringLiteral(" AS text)") : coluna;
  } else {
    const QString funcao =
        caixa == CaixaPesquisa::Maiusculas ? QStringLiteral("UPPER") : QStringLiteral("LOWER");
    expressao = funcao + QStringLiteral("(CAST(") + coluna + QStringLiteral(" AS text))");
    lado = funcao + QLatin1Char('(') + marcador + QLatin1Char(')');
  }
  return {expressao + QLatin1Char(' ') + TF_PesquisaGlobal5::Predicado(comparacao, lado), valor};
}

void CarregaCampos(QComboBox* campos, const db::Query& q) {
  campos->clear();
  for (int i = 0; i < q.FieldCount(); ++i) campos->addItem(q.fieldName(i), q.serverFieldName(i));
}

QString CampoEscolhido(const QComboBox* campos) { return campos->currentData().toString(); }

// The reference holds until a later call rebuilds the query. A data module destroyed and made
// again counts as new even at the same address, because the QPointer was cleared in between.
db::Query& QueryDoDialogo(std::unique_ptr<db::Query>& query, QPointer<TDataModule_Library>& dados,
                          ui::DBGrid* grid) {
  if (!DataModule_Library) throw rtl::Exception(QStringLiteral("Database not connected"));
  if (!query || dados != DataModule_Library) {
    // The grid lets go first: the assignment below destroys the query it was showing.
    grid->setDataSource(nullptr);
    query = std::make_unique<db::Query>(DataModule_Library->Database1);
    dados = DataModule_Library;
    grid->setDataSource(query.get());
  }
  return *query;
}

// A failed search leaves the dialog as it was, with SQL, parameter value and row restored where
// possible, and its error still reaches the caller.
void ReabreOuRestaura(db::Query& q, const QStringList& sql, const QString& parametro, const QString& valor) {
  const QStringList sqlAntes = q.SQL();
  const bool ativaAntes = q.Active();
  const int linhaAntes = q.RecNo();
  const db::Param* p = q.FindParam(parametro);
  const rtl::Variant valorAntes = p ? p->value() : rtl::Variant::null();
  q.Close();
  q.SQL() = sql;
  // Looked up again because the SQL has changed; a statement without this parameter simply opens
  // with no value set.
  if (db::Param* novo = q.FindParam(parametro)) novo->setAsString(valor);
  try {
    q.Open();
  } catch (...) {
    q.Close();
    q.SQL() = sqlAntes;
    if (db::Param* antes = q.FindParam(parametro)) antes->setValue(valorAntes);
    if (ativaAntes) {
      try {
        q.Open();
        if (linhaAntes > 0) q.setRecNo(linhaAntes);
      } catch (...) {
        // The search's own error is the one the operator reads.
      }
    }
    // The inner handler has ended by now, so this rethrows the error of the new search, not one
    // from the restore.
    throw;
  }
}

MenuPesquisa MontaMenuPesquisa(ui::Form* form, std::function<void()> enter) {
  MenuPesquisa m{};
  m.PopupMenu1 = new QMenu(form);
  m.PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  const auto item = [&m](const char* nome, const QString& texto, int tecla) {
    QAction* a = m.PopupMenu1->addAction(texto);
    a->setObjectName(QString::fromLatin1(nome));
    a->setShortcut(QKeySequence(tecla));
    a->setShortcutContext(Qt::WidgetShortcut);  // the form's key map runs it
    return a;
  };
  m.Localizar1 = item("Localizar1", QStringLiteral("&Localizar"), Qt::Key_F3);
  m.OK1 = item("OK1", QStringLiteral("OK"), Qt::Key_Return);
  m.Cancela1 = item("Cancela1", QStringLiteral("Cancela"), Qt::Key_Escape);
  QAction* localizar = m.Localizar1;
  QAction* cancela = m.Cancela1;
  form->keys().add(Qt::Key_F3, [localizar] {
    if (localizar->isEnabled()) localizar->trigger();
  });
  // Both Enter keys call the function given, not OK1, so that it can choose between searching and
  // confirming, as EnterPesquisa does.
  form->keys().add(Qt::Key_Return, enter);
  form->keys().add(Qt::Key_Enter, enter);
  form->keys().add(Qt::Key_Escape, [cancela] { cancela->trigger(); });
  return m;
}

// Each handler receives the control that fired, so one function can serve a button and its menu
// item. The handlers are copied into the connections; an empty one would throw when its control is
// used.
void LigaAcoesPesquisa(ui::Form* form, QToolButton* ok, QToolButton* cancela, QToolButton* localiza,
                       const MenuPesquisa& menu, const AcoesPesquisa& acoes) {
  const auto liga = [form](auto* controle, auto sinal, const std::function<void(QObject*)>& acao) {
    ui::on(controle, sinal, form, [controle, acao] { acao(controle); });
  };
  liga(ok, &QToolButton::clicked, acoes.ok);
  liga(cancela, &QToolButton::clicked, acoes.cancela);
  liga(localiza, &QToolButton::clicked, acoes.localiza);
  liga(menu.Localizar1, &QAction::triggered, acoes.localiza);
  liga(menu.OK1, &QAction::triggered, acoes.ok);
  liga(menu.Cancela1, &QAction::triggered, acoes.cancela);
}

void FocoInicialPesquisa(ui::Form* form, QWidget* painel, QLineEdit* palavra, QWidget* grade) {
  // Relative to the form, so the answer is right even while the form itself is not yet on screen.
  if (painel->isVisibleTo(form)) {
    palavra->setFocus();
    palavra->selectAll();
  } else {
    grade->setFocus();
  }
}

// The first Enter in the word box searches and moves to the grid; the next one, now outside the
// box, confirms. If the search throws, the focus stays on the word.
void EnterPesquisa(ui::Form* form, QWidget* painel, QLineEdit* palavra, QWidget* grade,
                   const std::function<void()>& localiza, QAction* ok) {
  if (QApplication::focusWidget() == palavra && painel->isVisibleTo(form)) {
    localiza();
    grade->setFocus();
    return;
  }
  ok->trigger();
}

}  // namespace frame
