#pragma once
// TF_ProcessarContabilizacaoInconsistencia: the accounting inconsistencies of
// a refused posting (KOVAR_FIS.INCONSISTENCIA_CONTABILIZACAO, this session's
// rows), in a grid with a row count in the footer, and their printable
// report "Relação Inconsistências Contabilização". Lives for one
// "CTB_ONLINE" error (TF_Erro creates, shows and releases it).
#include <QLabel>
#include <QString>
#include <QTableView>
#include <QToolButton>
#include <memory>

#include "db/database.h"
#include "frame/c_form5.h"
#include "ui/dbgrid.h"

class QPrinter;

// The grid's model: the query's rows under the columns' captions.
class TInconsistenciaModel : public ui::QueryModel {
  Q_OBJECT
 public:
  using ui::QueryModel::QueryModel;
  QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;
};

class TF_ProcessarContabilizacaoInconsistencia : public TF_Single_Form5 {
  Q_OBJECT
 public:
  explicit TF_ProcessarContabilizacaoInconsistencia(QWidget* owner = nullptr);
  ~TF_ProcessarContabilizacaoInconsistencia() override;

  std::unique_ptr<db::Query> Q_Inconsistencia;
  QTableView* cxGrid1;
  TInconsistenciaModel* cxGrid1DBTableView1;
  QLabel* lblRodape;  // the row count under "Empresa"
  QToolButton* B_Imprime;
  QString sEmpresaContabil;
  QString sPeriodoContabil;

  void FormCreate() override;
  // Opens the query and fills the grid; true when there are rows.
  bool AbreInconsistencias();
  // "&Imprime": the report on the station's printer.
  virtual void B_ImprimeClick(QObject* Sender);
  // The report on the given printer (the station's, or a PDF file).
  void ImprimeRelatorio(QPrinter& printer);

  static QString TituloRelatorio() { return QStringLiteral("Relação Inconsistências Contabilização"); }
  // The system's name in the report's footer.
  static QString NomeSistema() { return QStringLiteral("KOVAR"); }

 protected:
  void FormShow() override;
};

extern TF_ProcessarContabilizacaoInconsistencia* F_ProcessarContabilizacaoInconsistencia;
