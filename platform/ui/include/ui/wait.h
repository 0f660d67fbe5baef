#pragma once
// The pauses inside handlers (Sleep(TempoEspera) and the like), as an
// event-loop wait: while the handler waits the screen keeps painting, timers
// run and the label thread's synchronized calls are served; the handler's own
// later steps run after the wait, in their order. A device packet that
// arrives meanwhile is held back and runs after the waiting handler
// (packets keep their arrival order). Keys, clicks and timers may still run
// other handlers of the screen during the wait, the waiting one included:
// a handler that must not run twice checks the screen's busy flag.
// While a ui::seam::TestClock runs, the wait takes its time on that clock
// (the timers due meanwhile fire) and returns at once. Off the GUI thread it
// is a plain sleep.
namespace ui {

void Sleep(int ms);

}  // namespace ui
