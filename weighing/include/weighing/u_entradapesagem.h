#pragma once
// What the two weighing entry screens share: the working date, the line, the
// station's scale row, the day's totals and the search for the line's active
// production order before a weighing screen opens. TF_Quarteio (quartering)
// and TF_PesagemGancheira (hook racks, boning lines) say where they differ.
//
// The weighing screens and their dialogs read the public fields and queries
// through the entry screen's global instance (F_Quarteio, F_PesagemGancheira).
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QString>
#include <QToolButton>
#include <memory>

#include "frame/c_form5.h"
#include "rtl/variant.h"
#include "ui/dateedit.h"
#include "ui/dbgrid.h"
#include "ui/lookupcombo.h"

namespace db {
class Query;
}

class TF_EntradaPesagem : public TF_Consult_Form5 {
  Q_OBJECT
 public:
  explicit TF_EntradaPesagem(QWidget* owner, bool gancheira);
  ~TF_EntradaPesagem() override;

  // The active production order of the line found by Pesagem (0: none) and
  // its family.
  int id_tabela_pcp = 0;
  bool ativa = false;
  int id_familia = 0;
  QString codigo_familia;
  QString descricao_familia;
  QString descricao_grupos;

  // Copies of the station's scale row taken by Localizar.
  QString Balanca;  // upper case
  QString caracter_estab;
  QString caracter_zerada;
  int sleep = 0;
  int tamanho_string = 0;
  int inicio_string = 0;
  int fim_string = 0;
  int numero_decimais = 0;
  bool parametro_balanca = false;

  ui::DateEdit* edtDataMovimento;
  ui::LookupCombo* cmbLinha;  // over Q_Linha: its current row is the line
  QLabel* lblDataMovimento;
  QLabel* lblLinha;
  ui::DBGrid* DBGrid1;  // the day's totals (Q_Quarteio)
  QToolButton* btnPesagem;
  QMenu* PopupMenu1;  // the grid's pop-up
  QAction* Localizar1;
  QAction* Pesagem1;

  db::Query* Q_Linha;
  db::Query* Q_LinhaPadrao;
  db::Query* Q_Parametros;
  db::Query* Q_Parametro_Balanca;
  db::Query* Q_Quarteio;
  db::Query* Q_DireitosUsuarioEstorno;
  db::Query* Q_Empresa;  // declared, never opened

  void FormCreate() override;
  void B_LocalizaClick(QObject* Sender) override;
  virtual void btnPesagemClick(QObject* Sender);

  // The texts of the messages, for the screens and their tests.
  static QString TextoVersaoEstoque();
  static QString TextoSemBalanca(const QString& estacao);

  // Reopens Q_Parametros for the company (the weighing screens too, when
  // they find it closed).
  void AbreParametros(const rtl::Variant& codigo_empresa);

  // Whether FormCreate refused the screen (it closes once shown).
  bool Recusada() const { return recusada_; }

 protected:
  void FormShow() override;

  // The line's column (the current row of Q_Linha); Null without a line.
  rtl::Variant Linha(const QString& coluna) const;
  // The empty working date refusal: the message, ativa := False, the focus
  // back on the date and a silent abort.
  void RecusaSemData(const QString& inicio);
  QString nomeTerminal;

  // Sets the queries' texts from the screen's own; its constructor calls it.
  void MontaQueries();

  // Where the screens differ.
  virtual QString SqlQuarteio() const = 0;
  // The company of Q_Parametros at FormShow.
  virtual rtl::Variant EmpresaParametrosShow() = 0;
  virtual void AbreGrf() = 0;
  // Finds the line's active order into the public fields; false and the
  // message when there is none.
  virtual bool BuscaOrdemAtiva() = 0;
  virtual void AbrePesagem() = 0;

  // Runs the active order query q (its first row wins): copies the order
  // and its family into the public fields; false when there is no row.
  bool CopiaOrdem(db::Query& q);
  static QString SqlGrupos();

 public:
  // The queries' texts (process 'T', and 'D' on the hook screen).
  static QString SqlLinha(bool gancheira);
  static QString SqlLinhaPadrao(bool gancheira);
  static QString SqlParametros(bool gancheira);

 private:
  void layoutTela();
  bool gancheira_;
  bool recusada_ = false;
  std::unique_ptr<db::Query> qLinha_, qLinhaPadrao_, qParametros_, qParametroBalanca_, qQuarteio_, qDireitos_,
      qEmpresa_;
};
