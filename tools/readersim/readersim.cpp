/*
 * Imitates a barcode scan in two ways. The serial reader frames the code and hands it to the scale
 * simulator's line; the typing reader sends Qt key events straight to the focused widget. Typing
 * alternates sendKey() with pause() and looks the focus up afresh for every key, so a handler run
 * by one key decides where the next one lands.
 */
#include "readersim.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

#include "ui/testclock.h"

namespace readersim {

ReaderSimulator::ReaderSimulator(QByteArray start, QByteArray stop)
    : start_(std::move(start)), stop_(std::move(stop)) {}

QString ReaderSimulator::startPty() { return line_.startPty(); }

quint16 ReaderSimulator::startTcp(quint16 port) { return line_.startTcp(port); }

bool ReaderSimulator::scan(const QString& code) { return line_.send(packet(code)); }

namespace {

int keyOf(QChar c) {
  if (c.isDigit()) return Qt::Key_0 + c.digitValue();
  if (c.isLetter() && c.unicode() < 128) return Qt::Key_A + (c.toUpper().unicode() - u'A');
  if (c == u' ') return Qt::Key_Space;
  return Qt::Key_unknown;  // the text still carries it
}

bool sendKey(int key, const QString& text) {
  QWidget* w = QApplication::focusWidget();
  if (!w) return false;
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QApplication::sendEvent(w, &press);
  // The press may have moved the focus or closed the control.
  if (QWidget* now = QApplication::focusWidget()) {
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(now, &release);
  }
  return true;
}

}  // namespace

// The order matters: a pause function set by the caller wins over a running TestClock, and real
// waiting comes last.
void KeyboardReader::pause() const {
  if (pauseWith_) {
    pauseWith_(msPerKey_);
    return;
  }
  if (ui::seam::TestClock* clock = ui::seam::TestClock::current()) {
    clock->advance(msPerKey_);
    return;
  }
  QEventLoop loop;
  QTimer::singleShot(msPerKey_, &loop, &QEventLoop::quit);
  loop.exec();
}

bool KeyboardReader::type(const QString& code, bool enter) const {
  for (qsizetype i = 0; i < code.size(); ++i) {
    if (i > 0) pause();
    // False can come part-way, with the earlier characters already delivered.
    if (!sendKey(keyOf(code[i]), QString(code[i]))) return false;
  }
  if (!enter) return true;
  if (!code.isEmpty()) pause();
  return sendKey(Qt::Key_Return, QStringLiteral("\r"));
}

}  // namespace readersim
