/*
 * Recognises a radio group by its direct children only; a null widget, another widget kind or an
 * empty box gives false.
 */
#include "controles.h"

#include <QGroupBox>
#include <QRadioButton>

namespace frame {

bool isRadioGroup(const QWidget* w) {
  if (!qobject_cast<const QGroupBox*>(w)) return false;
  const auto filhos = w->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
  if (filhos.isEmpty()) return false;
  for (const QWidget* f : filhos)
    if (!qobject_cast<const QRadioButton*>(f)) return false;
  return true;
}

}  // namespace frame
