#pragma once
// Printer graphics upload. TF_ImpressaoEtiquetaInternaGRF lets the operator
// choose graphics packages, pre-ticking those the layouts in use need (the
// caller lists the layouts under key 99 of KOVAR.CLAUSULA_IN);
// TF_ImpressaoEtiquetaInternaGRF_Enviar sends the chosen printer files to the
// port kept in ".\PORT.INI", one by one, and logs each file sent in
// KOVAR_PCP.ARQUIVOS_GRF_IMPRESSAO.
//
// Caller: LimpaClausulaIn(99), InsereClausulaIn(99, id) per layout, create
// the chooser into F_ImpressaoEtiquetaInternaGRF, ShowModal, clear the
// global and free it.
#include <QList>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QString>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <memory>
#include <vector>

#include "db/database.h"
#include "frame/c_form5.h"
#include "ui/dbgrid.h"

// A grid's rows with a tick and a status per row kept in memory only (the
// cached columns): never written back to the database. Only fields with a
// title are shown, under that title.
class TGradeCacheModel : public ui::QueryModel {
  Q_OBJECT
 public:
  struct Coluna {
    QString campo;
    QString titulo;
  };
  TGradeCacheModel(QObject* parent, QList<Coluna> colunas, QString campoMarca = {}, QString campoStatus = {});

  // Re-reads the open query's rows; each row's tick and status start at the
  // query's own values.
  void recarrega(db::Query* q);
  // Shows the titled fields of the model on the grid, hides the others.
  void montaGrade(QTableView* grade);

  int linhas() const { return rowCount(); }
  int marca(int linha) const;  // 0 for a row out of range
  void setMarca(int linha, int valor);
  int marcados() const;  // rows whose tick is not 0
  QString status(int linha) const;
  void setStatus(int linha, const QString& status);
  // The operator may tick rows (true by default).
  void setEditavel(bool editavel);

  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;

 private:
  void avisa(int linha, int coluna);
  QList<Coluna> colunas_;
  QString campoMarca_;
  QString campoStatus_;
  std::vector<int> marcas_;
  std::vector<QString> status_;
  bool editavel_ = true;
};

class TF_ImpressaoEtiquetaInternaGRF : public TF_Single_Form5 {
  Q_OBJECT
 public:
  explicit TF_ImpressaoEtiquetaInternaGRF(QWidget* owner = nullptr);
  ~TF_ImpressaoEtiquetaInternaGRF() override;

  QToolButton* btnConfirmar;  // "&Arquivos"
  QToolButton* btnPorta;      // "&Porta"
  QTabWidget* PageControl1;
  QWidget* TabSheet1;   // "Pacotes"
  QWidget* TabSheet2;   // "Layouts Utilizados"
  QTableView* DBGrid1;  // Q_Grf
  QTableView* DBGrid2;  // Q_Layout
  QPushButton* btnSelecionarTodos;
  QPushButton* btnDesmarcarTodos;
  QPushButton* btnInverterSelecao;

  // All packages, with the tick SELECIONADO (cached in GrfCache).
  std::unique_ptr<db::Query> Q_Grf;
  // The layouts of key 99.
  std::unique_ptr<db::Query> Q_Layout;
  // The printer files of the packages of key 1, with the tick SELECIONADO
  // and STATUS cached in GrfItemCache; the send form shows and sends them.
  std::unique_ptr<db::Query> Q_GrfItem;
  TGradeCacheModel* GrfCache;
  TGradeCacheModel* LayoutCache;
  TGradeCacheModel* GrfItemCache;

  virtual void btnConfirmarClick(QObject* Sender);
  virtual void btnPortaClick(QObject* Sender);
  void B_SairClick(QObject* Sender) override;
  void SelecionarTodosClick(QObject* Sender);
  void DesmarcarTodosClick(QObject* Sender);
  void InverterSelecaoClick(QObject* Sender);

 protected:
  void FormShow() override;

 private:
  void preMarcaPacotes();
};

class TF_ImpressaoEtiquetaInternaGRF_Enviar : public TF_Single_Form5 {
  Q_OBJECT
 public:
  // owner: the chooser whose Q_GrfItem is sent (else F_ImpressaoEtiquetaInternaGRF).
  explicit TF_ImpressaoEtiquetaInternaGRF_Enviar(QWidget* owner = nullptr);
  ~TF_ImpressaoEtiquetaInternaGRF_Enviar() override;

  QToolButton* btnConfirmar;  // "&Enviar"
  QTableView* DBGrid1;        // the chooser's Q_GrfItem
  QPlainTextEdit* Memo1;      // the send log
  QString sPorta;             // the printer port

  // Sends every ticked file; the screen keeps serving events meanwhile,
  // and neither this button nor closing the form act until it ends.
  virtual void btnConfirmarClick(QObject* Sender);
  bool Enviando() const { return enviando_; }

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  TF_ImpressaoEtiquetaInternaGRF* seletor() const;
  bool enviando_ = false;
};

extern TF_ImpressaoEtiquetaInternaGRF* F_ImpressaoEtiquetaInternaGRF;
extern TF_ImpressaoEtiquetaInternaGRF_Enviar* F_ImpressaoEtiquetaInternaGRF_Enviar;
