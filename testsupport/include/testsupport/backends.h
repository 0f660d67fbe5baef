#pragma once
// The server's backends as a test watches them, for faults that need a
// session still at work at the server (a statement given up by its client).
#include <QString>
#include <chrono>
#include <thread>

#include "db/database.h"

namespace testsupport {

// The pid of a backend of role running a statement whose text is LIKE
// pattern, looked for on d outside any transaction (each look a fresh
// reading of the server's list) for up to waitMs; empty when none showed.
QString backendAtWork(db::Database& d, const QString& role, const QString& pattern, int waitMs = 5000);
// Whether the server still lists the backend.
bool backendListed(db::Database& d, const QString& pid);
// The pid of a backend of role whose commit waits for the synchronous
// standby, looked for as backendAtWork does; empty when none showed.
QString backendWaitingForStandby(db::Database& d, const QString& role, int waitMs = 5000);

class TestDatabase;
// The cluster of tdb with a synchronous standby named that is not there
// (every commit that wrote waits for it, as on a plant whose standby is
// gone), or with none named again (the waiting commits go on); returns once
// the server commits so. The test clusters commit without waiting: this
// sets synchronous_commit on for good, which a session takes at its next
// statements (a suite calls it before its station's session works).
void synchronousStandbyGone(const TestDatabase& tdb, bool gone);

// The standby back at a moment, from a thread of its own; join (or the
// end of the object) waits for it.
class StandbyBackAt {
 public:
  StandbyBackAt(const TestDatabase& tdb, std::chrono::steady_clock::time_point at);
  ~StandbyBackAt();
  StandbyBackAt(const StandbyBackAt&) = delete;
  StandbyBackAt& operator=(const StandbyBackAt&) = delete;
  void join();

 private:
  std::thread thread_;
};

}  // namespace testsupport
