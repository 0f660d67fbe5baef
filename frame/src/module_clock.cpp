// The module's own test clock, behind the KovarModuleClock test hook: each
// module carries its own copy of the toolkit, so a clock a test runs in its
// own process never reaches the module's timers or its Now().
#include <QDateTime>
#include <QStringList>
#include <memory>

#include "frame/module_frame.h"
#include "rtl/datetime.h"
#include "ui/testclock.h"
#include "ui/timer.h"

namespace frame {

namespace {

struct ModuleTestClock {
  std::unique_ptr<ui::seam::TestClock> clock;
  std::unique_ptr<ui::Timer> probe;  // a timer of the module's own, counting its shots
  int shots = 0;
};

ModuleTestClock& moduleClock() {
  static ModuleTestClock c;
  return c;
}

QString erro(const QString& texto) { return QStringLiteral("error: ") + texto; }

}  // namespace

QString ModuleClock(const QString& command) {
  const QStringList words = command.split(u' ', Qt::SkipEmptyParts);
  const QString verb = words.value(0);
  bool ok = true;
  const qint64 n = words.size() > 1 ? words.at(1).toLongLong(&ok) : 0;
  if (!ok || words.size() > 2) return erro(QStringLiteral("bad argument in \"%1\"").arg(command));
  auto& c = moduleClock();
  if (verb == u"start") {
    c.clock.reset();
    c.clock = std::make_unique<ui::seam::TestClock>(words.size() > 1 ? QDateTime::fromMSecsSinceEpoch(n)
                                                                     : QDateTime());
    return QStringLiteral("ok");
  }
  if (verb == u"advance") {
    if (!c.clock) return erro(QStringLiteral("no clock running"));
    return QString::number(c.clock->advance(n));
  }
  if (verb == u"stop") {
    c.clock.reset();
    return QStringLiteral("ok");
  }
  if (verb == u"timer") {
    if (n <= 0 || n > 0x7fffffff) return erro(QStringLiteral("a timer needs an interval in ms"));
    c.shots = 0;
    c.probe = std::make_unique<ui::Timer>(nullptr, int(n));
    c.probe->setOnTimer([] { ++moduleClock().shots; });
    return QStringLiteral("ok");
  }
  if (verb == u"shots") return QString::number(c.shots);
  if (verb == u"now") return QString::number(rtl::toQDateTime(rtl::Now()).toMSecsSinceEpoch());
  return erro(QStringLiteral("unknown command \"%1\"").arg(command));
}

void EndModuleClock() {
  auto& c = moduleClock();
  c.probe.reset();
  c.clock.reset();
  c.shots = 0;
}

}  // namespace frame
