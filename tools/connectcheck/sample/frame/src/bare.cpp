// Connections the check must find (the next two) and must let pass (the rest).
void f() {
  QObject::connect(a, &A::s, b, [this] { go(); });
  connect(a, &A::s, this,
          [=](int x) {
            go(x);
          });
  ui::on(a, &A::s, this, [this] { ok(); });
  QObject::connect(a, &A::s, &loop, &QEventLoop::quit);
  QObject::connect(a, &A::s, this, ui::guarded([this] { ok(); }));
  // connect(a, &A::s, this, [] {});
  disconnect(a, nullptr, this, nullptr);
}
