#pragma once
// The host's small main window: one button per screen export of the loaded
// module and the modal flag.
#include <QCheckBox>
#include <QMainWindow>

namespace host {

class Module;

class HostWindow : public QMainWindow {
  Q_OBJECT
 public:
  explicit HostWindow(Module& module, QWidget* parent = nullptr);
  QCheckBox* modalBox() const { return modal_; }

 private:
  void openScreen(const QString& screenExport);
  Module& module_;
  QCheckBox* modal_;
};

}  // namespace host
