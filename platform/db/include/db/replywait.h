#pragma once
// How long a caller whose operator waits stands a statement's reply.
#include <functional>

#include "db/database.h"

namespace db {

// Bounds the wait for the reply of each statement this thread runs while it
// lives (a COMMIT among them) below the handle's reply timeout, with the
// same failure when it passes, and tells of a slow reply: once a statement
// has waited noticeMs, notice runs once, on this thread, inside the wait
// (the statement still under way: it must not use the database). The bound
// is what a caller whose operator waits can stand; a notice needs a bound
// (this one or the handle's). Scopes nest.
class KOVARDB_EXPORT ReplyWait {
 public:
  ReplyWait(int boundMs, int noticeMs = 0, std::function<void()> notice = {});
  ~ReplyWait();
  ReplyWait(const ReplyWait&) = delete;
  ReplyWait& operator=(const ReplyWait&) = delete;

 private:
  std::function<void()> notice_;
  int previousBoundMs_;
  int previousNoticeMs_;
  const std::function<void()>* previousNotice_;
};

}  // namespace db
