#pragma once
// How long a caller whose operator waits stands a statement's reply.
#include <chrono>
#include <functional>

#include "db/database.h"

namespace db {

// Bounds the wait for the reply of each statement this thread runs while it
// lives (a COMMIT among them) below the handle's reply timeout, with the
// same failure when it passes, and tells of a slow reply: once a statement
// has waited noticeMs, notice runs once, on this thread, inside the wait
// (the statement still under way: it must not use the database). The bound
// is what a caller whose operator waits can stand; a notice needs a bound
// (this one or the handle's). Scopes nest. Whole: the bound is for all the
// scope's waits together (a connection made again among them: connecting,
// its session prepared), each statement's ending at the scope's end at the
// latest. The wait for the handle itself, while another thread's statement
// holds the shared connection, is told by notice as part of the
// statement's wait and bounded: by the bound and the 5 s that the other
// statement, should it be given up at the same bound, takes to have its
// backend ended (past them the statement is not sent, and fails). The
// statement's own bound counts from its sending. ended,
// when given, runs once a statement that notice told of is over, on this
// thread, the handle free again.
class KOVARDB_EXPORT ReplyWait {
 public:
  enum class Span { EachStatement, Whole };
  ReplyWait(int boundMs, int noticeMs = 0, std::function<void()> notice = {}, Span span = Span::EachStatement,
            std::function<void()> ended = {});
  ~ReplyWait();
  ReplyWait(const ReplyWait&) = delete;
  ReplyWait& operator=(const ReplyWait&) = delete;

 private:
  std::function<void()> notice_;
  std::function<void()> ended_;
  int previousBoundMs_;
  int previousNoticeMs_;
  const std::function<void()>* previousNotice_;
  const std::function<void()>* previousEnded_;
  std::chrono::steady_clock::time_point previousEnd_;
};

}  // namespace db
