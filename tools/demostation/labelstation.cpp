/*
 * Drives the login and label windows by widget name and synthetic input, taking one box from login
 * to a counted label. weighBox picks the line and starts a timer before it types the password,
 * because the login then holds that call inside a modal loop. The timer's callback runs onScreen
 * from within that loop, and onScreen works the controls in order, reaching the devices through
 * the Hands callbacks. Failures come back as text, so an empty string means success.
 */
#include "labelstation.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include "readersim.h"

namespace demostation {

QWidget* findVisible(const QString& objectName) {
  QList<QWidget*> windows;
  if (QWidget* active = QApplication::activeModalWidget()) windows << active;
  if (QWidget* active = QApplication::activeWindow()) windows << active;
  // Windows already listed are skipped, so the modal and active ones stay in front. That order
  // decides between equal names: both the login and the label screen have an Edit2.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && !windows.contains(w)) windows << w;
  for (QWidget* w : std::as_const(windows)) {
    if (w->objectName() == objectName) return w;
    if (auto* c = w->findChild<QWidget*>(objectName)) return c;
  }
  return nullptr;
}

bool choose(QComboBox* combo, const QString& text) {
  if (!combo) return false;
  const int row = combo->findText(text);
  if (row < 0) return false;
  combo->setFocus();
  combo->showPopup();
  if (!combo->view()->isVisible()) return false;
  // Home makes row 0 current, so the Down presses count from a known place: for row 2 the keys are
  // Home, Down, Down, Return.
  QTest::keyClick(combo->view(), Qt::Key_Home);
  for (int i = 0; i < row; ++i) QTest::keyClick(combo->view(), Qt::Key_Down);
  QTest::keyClick(combo->view(), Qt::Key_Return);
  QCoreApplication::processEvents();
  return combo->currentText() == text;
}

namespace {

// The wait runs the event loop between checks, so timers and posted events still get through. It
// ends as soon as pred holds and gives false after ms.
bool waitFor(const std::function<bool()>& pred, int ms = 10000) { return QTest::qWaitFor(pred, ms); }

template <class T>
T* in(QWidget* screen, const char* name) {
  return screen->findChild<T*>(QString::fromLatin1(name));
}

// A key into the focused control of the screen's window.
void press(QWidget* screen, Qt::Key k) {
  // The focus widget is looked up for the whole application, so this window has to be active
  // first. Without a focus widget no key is sent, and the caller's next wait reports it.
  QApplication::setActiveWindow(screen);
  if (QWidget* f = QApplication::focusWidget()) QTest::keyClick(f, k);
  QCoreApplication::processEvents();
}

// The label screen's part: production, the scale, the product, the pieces
// and one box.
QString onScreen(QWidget* screen, const Box& box, const Hands& hands) {
  auto* production = in<QAbstractButton>(screen, "B_Producao");
  auto* product = in<QLineEdit>(screen, "Edit2");
  auto* description = in<QLabel>(screen, "Label5");
  auto* pieces = in<QWidget>(screen, "TolvekSpinEdit1");
  auto* confirm = in<QAbstractButton>(screen, "BitBtn3");
  auto* gross = in<QLabel>(screen, "lblPesoBruto");
  // The scale combo is not tested here because choose() answers false for a null one.
  if (!production || !product || !description || !pieces || !confirm || !gross) return QStringLiteral("no label screen");
  // F1 (a harness may have pressed it as the screen came up).
  if (production->isEnabled()) production->click();
  if (!waitFor([&] { return product->isEnabled(); })) return QStringLiteral("production did not start");
  if (!choose(in<QComboBox>(screen, "cmbBalanca"), box.scale)) return QStringLiteral("no scale ") + box.scale;
  if (!hands.scan(box.gtin)) return QStringLiteral("the reader took no code");
  if (!waitFor([&] { return !description->text().isEmpty(); }))
    return QStringLiteral("no product for ") + box.gtin;
  // Enter to the pieces and Enter there: leaving them checks the pieces and
  // arms the weighing.
  QApplication::setActiveWindow(screen);
  product->setFocus();
  if (!waitFor([&] { return product->hasFocus(); })) return QStringLiteral("the product field took no focus");
  press(screen, Qt::Key_Return);
  if (!waitFor([&] { return pieces->hasFocus(); })) return QStringLiteral("the pieces field took no focus");
  press(screen, Qt::Key_Return);
  // Counted before the load, so that earlier labels don't pass for this one: with 3 there already,
  // the last wait ends at 4.
  const int before = hands.labels();
  hands.load(box.kg);
  if (!waitFor([&] { return confirm->isEnabled(); }))
    return QStringLiteral("the box was never read (gross ") + gross->text() + u')';
  confirm->click();
  // The label job runs its screen steps on this thread: the loop runs while
  // waiting.
  if (!waitFor([&] { return hands.labels() > before; })) return QStringLiteral("no label at the printer");
  return {};
}

}  // namespace

QString weighBox(const Box& box, const Hands& hands, const std::function<void(QWidget* screen)>& more) {
  if (!choose(qobject_cast<QComboBox*>(findVisible(QStringLiteral("DBLookupComboBox2"))), box.line))
    return QStringLiteral("no line ") + box.line;
  auto* password = qobject_cast<QLineEdit*>(findVisible(QStringLiteral("Edit2")));
  if (!password) return QStringLiteral("no login");
  QApplication::setActiveWindow(password->window());
  password->setFocus();
  if (!waitFor([&] { return password->hasFocus(); })) return QStringLiteral("the password field took no focus");
  // The login shows the label screen modally: the road goes on from its loop.
  QString result = QStringLiteral("the label screen never came up");
  QTimer up;
  up.setInterval(20);
  QObject::connect(&up, &QTimer::timeout, &up, [&] {
    QWidget* screen = findVisible(QStringLiteral("F_ImpressaoEtiquetas"));
    if (!screen || !screen->isVisible() || QApplication::activeModalWidget() != screen) return;
    // Stopped before the walk, whose waits run the event loop: a tick 20 ms later would otherwise
    // start a second walk inside the first.
    up.stop();
    result = onScreen(screen, box, hands);
    if (result.isEmpty() && more) more(screen);
    // Closing the screen ends its modal loop, on failure too, so that the typing below can return.
    if (screen->isVisible()) screen->close();
  });
  up.start();
  readersim::KeyboardReader keys;
  // The callback fills result while this call is running. If it never found the screen, result
  // keeps its first text.
  if (!keys.type(box.password, true)) return QStringLiteral("no control took the password");
  return result;
}

}  // namespace demostation
