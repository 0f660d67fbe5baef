/*
 * Lays widgets out in rows that wrap at the available width, and wraps that layout in a tool bar
 * where each widget is paired with a QAction. One routine, place, both measures the height for a
 * width and positions the items, so the two cannot disagree. The action carries a property
 * pointing to its widget, and its visibility drives the widget's.
 */
#include "ui/toolbar.h"

#include <algorithm>

namespace ui {

FlowLayout::FlowLayout(QWidget* parent) : QLayout(parent) {}

FlowLayout::~FlowLayout() {
  while (QLayoutItem* i = takeAt(0)) delete i;
}

void FlowLayout::addItem(QLayoutItem* item) { items_.append(item); }

void FlowLayout::insertWidget(int index, QWidget* w) {
  addChildWidget(w);
  items_.insert(std::clamp(index, 0, int(items_.size())), new QWidgetItem(w));
  invalidate();
}

int FlowLayout::count() const { return int(items_.size()); }

QLayoutItem* FlowLayout::itemAt(int index) const {
  return index >= 0 && index < items_.size() ? items_[index] : nullptr;
}

// The caller owns the item it gets. Null for an index out of range is also what ends the
// destructor's loop.
QLayoutItem* FlowLayout::takeAt(int index) {
  return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

int FlowLayout::heightForWidth(int width) const { return place(QRect(0, 0, width, 0), false); }

QSize FlowLayout::sizeHint() const {
  // All in one row.
  int w = 0, h = 0;
  for (QLayoutItem* i : items_) {
    if (i->isEmpty()) continue;
    const QSize s = i->sizeHint();
    w += s.width() + (w ? spacing() : 0);
    h = std::max(h, s.height());
  }
  const QMargins m = contentsMargins();
  return QSize(w + m.left() + m.right(), h + m.top() + m.bottom());
}

// The widest button: narrower, it would be cut.
QSize FlowLayout::minimumSize() const {
  QSize s;
  for (QLayoutItem* i : items_)
    if (!i->isEmpty()) s = s.expandedTo(i->minimumSize().expandedTo(i->sizeHint()));
  const QMargins m = contentsMargins();
  return s + QSize(m.left() + m.right(), m.top() + m.bottom());
}

void FlowLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  place(rect, true);
}

// With no margins or gap, three 40x20 items in width 100 put two in the first row; the third would
// end at 120, so it wraps and the height returned is 40.
int FlowLayout::place(const QRect& rect, bool apply) const {
  const QRect r = rect.marginsRemoved(contentsMargins());
  int x = r.x(), y = r.y(), linha = 0;
  const int gap = std::max(0, spacing());
  for (QLayoutItem* i : items_) {
    if (i->isEmpty()) continue;
    const QSize s = i->sizeHint().expandedTo(i->minimumSize());
    // An item at the start of a row stays there even if it is too wide, which avoids an empty row.
    // QRect::right() is the last pixel inside, hence the + 1.
    if (x > r.x() && x + s.width() > r.right() + 1) {
      x = r.x();
      y += linha + gap;
      linha = 0;
    }
    if (apply) i->setGeometry(QRect(QPoint(x, y), s));
    x += s.width() + gap;
    linha = std::max(linha, s.height());
  }
  return y + linha - rect.y() + contentsMargins().bottom();
}

ToolBar::ToolBar(QWidget* parent) : QWidget(parent), flow_(new FlowLayout(this)) {
  flow_->setContentsMargins(0, 0, 0, 0);
  flow_->setSpacing(0);
  // Tells a parent layout that the bar's height depends on its width, as more rows are needed when
  // it is narrow.
  QSizePolicy p(QSizePolicy::Preferred, QSizePolicy::Preferred);
  p.setHeightForWidth(true);
  setSizePolicy(p);
}

QAction* ToolBar::addWidget(QWidget* w) { return insertWidget(nullptr, w); }

QAction* ToolBar::insertWidget(QAction* before, QWidget* w) {
  // Owned by the widget, so the action goes when the widget is deleted.
  auto* a = new QAction(w);
  a->setObjectName(w->objectName());
  a->setProperty("ui_toolbar_widget", QVariant::fromValue<QObject*>(w));
  // Without a `before` action that belongs to this bar, the widget goes to the end.
  const int at = before ? flow_->indexOf(widgetForAction(before)) : -1;
  flow_->insertWidget(at < 0 ? flow_->count() : at, w);
  insertAction(before, a);
  connect(a, &QAction::changed, w, [a, w] { w->setVisible(a->isVisible()); });
  return a;
}

QWidget* ToolBar::widgetForAction(QAction* a) const {
  return a && actions().contains(a)
             ? qobject_cast<QWidget*>(a->property("ui_toolbar_widget").value<QObject*>())
             : nullptr;
}

QAction* ToolBar::actionOf(const QWidget* w) const {
  for (QAction* a : actions())
    if (widgetForAction(a) == w) return a;
  return nullptr;
}

// Goes through the action because any change to it copies its visibility to the widget, which
// would undo a direct setVisible. A widget that is not in the bar is ignored.
void ToolBar::setWidgetVisible(QWidget* w, bool visible) {
  if (QAction* a = actionOf(w)) a->setVisible(visible);
}

}  // namespace ui
