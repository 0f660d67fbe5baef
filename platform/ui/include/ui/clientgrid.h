#pragma once
// The views of a ClientDataSet: a grid whose current row is the dataset's
// cursor both ways (the row being inserted shows as a row), and data-aware
// edits that show a field of the current row and write what is typed into
// it (typing puts the dataset into edit).
#include <QAbstractTableModel>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>

#include "ui/clientdataset.h"

namespace ui {

class ClientModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit ClientModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}
  void setDataSet(ClientDataSet* ds);
  ClientDataSet* dataSet() const { return ds_; }
  // The fields shown (all when empty), in this order, with their titles.
  void setColumns(const QStringList& fields, const QStringList& titles = {});
  int fieldOfColumn(int column) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;

 private:
  QPointer<ClientDataSet> ds_;
  QStringList columns_, titles_;
};

class ClientGrid : public QTableView {
  Q_OBJECT
 public:
  explicit ClientGrid(QWidget* parent = nullptr);
  void setDataSource(ClientDataSet* ds);
  ClientDataSet* DataSource() const { return model_->dataSet(); }
  ClientModel* clientModel() const { return model_; }

 private:
  void followCursor();
  ClientModel* model_;
  bool moving_ = false;
};

class DBEdit : public QLineEdit {
  Q_OBJECT
 public:
  explicit DBEdit(QWidget* parent = nullptr);
  void setDataSource(ClientDataSet* ds, const QString& field);
  ClientDataSet* DataSource() const { return ds_; }
  QString DataField() const { return field_; }

 protected:
  // Read-only (no data, or locked by the screen) it looks so: grey.
  void changeEvent(QEvent* e) override;

 private:
  void showField();
  QPointer<ClientDataSet> ds_;
  QString field_;
  bool writing_ = false;
};

}  // namespace ui
