#pragma once
// Device events and handlers that wait. A handler that waits inside an
// event-loop wait (the screens' pauses) keeps the GUI thread serving its
// event loop, so a device packet may arrive meanwhile. The packet must not
// run in the middle of the waiting handler: it is held back and delivered
// after that handler returned, packets in arrival order.
//
//   sys::HandlerWait wait;              // this handler waits (see ui::Sleep)
//   sys::deliver(reader, [=] { ... });  // a packet: now, or after the waits
#include <QObject>
#include <functional>

namespace sys {

class HandlerWait {
 public:
  HandlerWait();
  ~HandlerWait();
  HandlerWait(const HandlerWait&) = delete;
  HandlerWait& operator=(const HandlerWait&) = delete;
};

// True while some handler waits. GUI thread.
bool handlerWaiting();

// Runs f now when nothing waits and nothing is held back; otherwise queues it
// behind the held-back events, to run from the event loop once no handler
// waits. Dropped when context is gone by then. GUI thread.
void deliver(QObject* context, std::function<void()> f);

// Events held back now.
int heldBack();

}  // namespace sys
