#pragma once
// The tool bar of the screens: buttons in a row that wraps to a further row
// when the form is narrower than its buttons, so no button is ever cut or
// hidden behind an overflow menu. Each widget has its action; the action's
// visibility shows and hides the widget, as on a tool bar.
#include <QAction>
#include <QLayout>
#include <QList>
#include <QWidget>

namespace ui {

// Items left to right, wrapping; its height follows the width.
class FlowLayout : public QLayout {
 public:
  explicit FlowLayout(QWidget* parent = nullptr);
  ~FlowLayout() override;
  void addItem(QLayoutItem* item) override;
  void insertWidget(int index, QWidget* w);
  int count() const override;
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;
  Qt::Orientations expandingDirections() const override { return {}; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSize() const override;
  void setGeometry(const QRect& rect) override;

 private:
  int place(const QRect& rect, bool apply) const;
  QList<QLayoutItem*> items_;
};

class ToolBar : public QWidget {
  Q_OBJECT
 public:
  explicit ToolBar(QWidget* parent = nullptr);
  QAction* addWidget(QWidget* w);
  // Before the widget of action before (at the end without one).
  QAction* insertWidget(QAction* before, QWidget* w);
  QWidget* widgetForAction(QAction* a) const;
  QAction* actionOf(const QWidget* w) const;
  void setWidgetVisible(QWidget* w, bool visible);

 private:
  FlowLayout* flow_;
};

}  // namespace ui
