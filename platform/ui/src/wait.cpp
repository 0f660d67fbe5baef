#include "ui/wait.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include "system/handlerwait.h"
#include "ui/stallmeter.h"

namespace ui {

void Sleep(int ms) {
  if (ms <= 0) return;
  sys::HandlerWait held;  // device packets wait for this handler
  QElapsedTimer clock;
  clock.start();
  QEventLoop loop;
  QTimer end;
  end.setSingleShot(true);
  end.setTimerType(Qt::PreciseTimer);
  QObject::connect(&end, &QTimer::timeout, &loop, &QEventLoop::quit);
  // Never shorter than asked: a timer may end a little early.
  for (qint64 left = ms; left > 0; left = ms - clock.elapsed()) {
    end.start(int(left));
    loop.exec();
  }
  StallMeter::waitEnded(double(clock.nsecsElapsed()) / 1e6);
}

}  // namespace ui
