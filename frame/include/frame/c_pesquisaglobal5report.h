#pragma once
// TF_PesquisaGlobal5Report: the look-up dialog with an active-row filter and
// multiple selection. The caller fills parametrosPesquisa and calls Open; the
// configuration returns to its defaults after every use.
//
//   F_PesquisaGlobal5Report->parametrosPesquisa.Sql = "SELECT 0 SEL, CODIGO, NOME, ATIVO FROM ...";
//   F_PesquisaGlobal5Report->parametrosPesquisa.utilizaMultiplasSelecao = true;
//   std::unique_ptr<QStringList> codigos = F_PesquisaGlobal5Report->Open();  // nullptr on cancel
#include <QColor>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "frame/c_pesquisaglobal5.h"

class QCheckBox;

struct TParametrosPesquisa {
  QString Sql;
  // 1-based; with multiple selection the column one further to the right is taken.
  rtl::Variant ResultField = 1;
  rtl::Variant DefaultField = 2;
  rtl::Variant DefaultOperator = 3;
  // A 0/1 column marking active rows; empty: "ATIVO" when the SQL mentions it.
  QString nomeCampoAtivo;
  pgStyle Style = pgWordSearch;
  // Rows are ticked through a 0/1 column SEL of the caller's SQL.
  bool utilizaMultiplasSelecao = false;
};

class TF_PesquisaGlobal5Report : public TF_PesquisaGlobal5 {
  Q_OBJECT
 public:
  explicit TF_PesquisaGlobal5Report(QWidget* owner = nullptr);
  ~TF_PesquisaGlobal5Report() override;

  TParametrosPesquisa parametrosPesquisa;

  // The text of the result column of the chosen row, or of every ticked row
  // (of the only row when there is one); nullptr on cancel. Errors of the
  // caller's SQL reach the caller; the dialog is not shown then.
  std::unique_ptr<QStringList> Open();

  // The dialog's own query (made on the first Open).
  db::Query* Query() const { return query_.get(); }
  // The active column as the query names it; empty when none is known.
  const QString& CampoAtivo() const { return campoAtivo_; }
  // Multiple selection in the running use.
  bool MultiplaSelecao() const { return atual_.utilizaMultiplasSelecao; }

  static const QStringList& Comparacoes();  // ComboBox2, in order

  QCheckBox* CheckAtivos;
  QCheckBox* CheckInativos;
  QFrame* PanelSelecao;
  QToolButton* B_MarcaTodos;
  QToolButton* B_DesmarcaTodos;
  QToolButton* B_InverteSelecao;

  // Ticks of the rows (recNo 1-based), with multiple selection.
  bool Marcado(int recNo) const;
  void Marca(int recNo, bool marcado);
  void MarcaTodos(bool marcado);
  void InverteSelecao();

  // How a grid row (0-based) is drawn.
  struct Cores {
    QColor texto;
    QColor fundo;  // invalid: the grid's own
  };
  Cores CoresLinha(int row) const;

  // The search: word and active filter; neither "Ativos" nor "Inativos"
  // ticked gives a message and keeps the rows.
  void B_LocalizaClick(QObject* Sender) override;
  void DBGrid1TitleClick(int Column) override;  // no sort here
  void DBGrid1DblClick(QObject* Sender) override;

 protected:
  void PesquisaConcluida(int achados) override;

 private:
  db::Query& query();
  QStringList sqlBase(const QString& linhaWhere) const;
  void pesquisa(bool confirmaUnica);
  void carregaMarcas();
  int colunaSel() const;
  TParametrosPesquisa atual_;
  QString campoAtivo_;
  QString campoAtivoServidor_;  // as the server spelled it, for the condition
  std::vector<char> marcas_;
  bool confirmaUnica_ = true;
  std::unique_ptr<db::Query> query_;
  QPointer<TDataModule_Library> dados_;
};

extern TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report;
