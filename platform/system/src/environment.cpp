/*
 * Asks the system for the host name and for variables, giving an empty text when there is none.
 */
#include "system/environment.h"

#include <unistd.h>

#include <climits>

namespace sys {

QString computerName() {
  char buf[HOST_NAME_MAX + 1] = {};
  // One byte is held back, so the zero-filled buffer stays terminated even for a cut name.
  if (gethostname(buf, sizeof buf - 1) != 0) return QString();
  QString name = QString::fromLocal8Bit(buf);
  name.truncate(name.indexOf(QLatin1Char('.')) < 0 ? name.size() : name.indexOf(QLatin1Char('.')));
  name.truncate(15);
  return name;
}

QString environmentVariable(const QString& name) {
  if (name.isEmpty() || name.contains(QLatin1Char('='))) return QString();
  return qEnvironmentVariable(name.toLocal8Bit().constData());
}

}  // namespace sys
