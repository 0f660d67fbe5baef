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

 protected:
  bool event(QEvent* e) override;

 private:
  // Wide enough for the whole caption in the window manager's title bar.
  void fitTitle();
  void openScreen(const QString& screenExport);
  Module& module_;
  QCheckBox* modal_;
};

}  // namespace host
