#pragma once
// Calls from a worker thread into the GUI thread.
//
//   worker:  ui::synchronize([&] { F_Tela->lbl->setText(t); });  // runs on the GUI
//            thread, the worker blocks until it is done; its exception is
//            rethrown in the worker.
//   GUI:     ui::waitFor([&] { return done.load(); });  // waits for the worker
//            while serving its synchronize calls: no deadlock.
//
// Called on the GUI thread, synchronize runs the function at once.
#include <QObject>
#include <QPointer>
#include <functional>

class QThread;

namespace ui {

void synchronize(const std::function<void()>& f);

// A call bound to its form: runs as synchronize does while the form exists,
// and is dropped (false) when the form is gone by the time the GUI thread
// takes it. The pointer is taken on the GUI thread, with the form.
bool synchronize(const QPointer<QObject>& form, const std::function<void()>& f);

// Runs the synchronize calls waiting for the GUI thread (CheckSynchronize).
// Returns true when it ran one. GUI thread only.
bool checkSynchronize();

// On the GUI thread: serves synchronize calls until finished() is true,
// on the event loop (it paints and runs timers meanwhile; the operator's
// input and device packets wait until it ends). finished is tested after
// every call served, at every wakeWaiters and at least every 20 ms.
void waitFor(const std::function<bool()>& finished);
void waitFor(QThread* thread);

// Wakes a waitFor (a worker that set its finished flag may call it).
void wakeWaiters();

}  // namespace ui
