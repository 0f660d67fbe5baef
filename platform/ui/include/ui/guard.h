#pragma once
// The event guard. Every slot, timer, key, show and close handler runs inside
// it: EAbort ends the handler silently, any other exception goes to the
// library's exception handler; nothing ever reaches Qt's event loop.
//
//   ui::guard([&] { ... });                       // run now, guarded
//   ui::on(B_Sair, &QToolButton::clicked, this, [this] { B_SairClick(B_Sair); });
//   QTimer::singleShot(0, this, ui::guarded([this] { ... }));
#include <QObject>
#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>

#include "ui/application.h"

namespace ui {

// Runs f guarded; false when it threw (EAbort included).
inline bool guard(const std::function<void()>& f) noexcept { return Application::instance().runGuarded(f); }

namespace detail {
// Calls f with the longest leading part of args that it accepts (as Qt does
// for slots that take fewer arguments than the signal).
template <std::size_t N, class F, class Tuple>
void callPrefix(F& f, Tuple& args) {
  if constexpr (N == 0) {
    f();
  } else {
    auto call = [&]<std::size_t... I>(std::index_sequence<I...>) -> decltype(auto) {
      return std::is_invocable<F&, std::tuple_element_t<I, Tuple>...>{};
    };
    if constexpr (decltype(call(std::make_index_sequence<N>{}))::value) {
      [&]<std::size_t... I>(std::index_sequence<I...>) { f(std::get<I>(args)...); }(std::make_index_sequence<N>{});
    } else {
      callPrefix<N - 1>(f, args);
    }
  }
}
}  // namespace detail

// A callable that runs f guarded with the arguments it is given (f may take
// all of them, a leading part or none).
template <class F>
auto guarded(F f) {
  return [f = std::move(f)](auto&&... args) mutable {
    Application::instance().runGuarded([&] {
      auto tuple = std::forward_as_tuple(args...);
      detail::callPrefix<sizeof...(args)>(f, tuple);
    });
  };
}

// connect() with a guarded handler; the context object ends the connection
// when it is destroyed.
template <class Sender, class Signal, class Handler>
QMetaObject::Connection on(const Sender* sender, Signal signal, const QObject* context, Handler handler,
                           Qt::ConnectionType type = Qt::AutoConnection) {
  return QObject::connect(sender, signal, context, guarded(std::move(handler)), type);
}

}  // namespace ui
