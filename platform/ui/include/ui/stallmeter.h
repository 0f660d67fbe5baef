#pragma once
// The stall meter: the longest time the GUI thread went without serving its
// event loop (our own code, statements on the GUI thread included: the
// stretch between two event deliveries or dispatcher visits, idle sleep not
// counted), for tests and benchmarks. The event-loop waits of the
// screens (ui::Sleep) serve the loop: they are no stall and are counted
// apart.
//
//   ui::StallMeter::start();     // once the application exists
//   ui::StallMeter::reset();
//   ... drive the screen ...
//   auto r = ui::StallMeter::report();  // r.longestMs, r.waits, r.waitedMs
namespace ui {

class StallMeter {
 public:
  struct Report {
    double longestMs = 0;  // longest stretch without serving the event loop
    int stalls = 0;        // visits of the event loop measured
    int waits = 0;         // event-loop waits (ui::Sleep) in the period
    double waitedMs = 0;   // their total time
    double longestWaitMs = 0;
  };
  // Begins measuring (until the application goes); again is harmless.
  // GUI thread.
  static void start();
  static bool running();
  static void reset();
  static Report report();

  // Reported by ui::Sleep.
  static void waitEnded(double ms);
};

}  // namespace ui
