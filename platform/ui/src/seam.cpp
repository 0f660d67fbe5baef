/*
 * Lets code stand in for the operator at modal forms, and keeps a record of the forms and sounds
 * that came up. Answers wait in a queue; beforeModal takes the first one that fits and opens a
 * record, afterShow schedules its delivery inside the modal loop, and afterModal stores the result
 * and drops the entry. The hooks do nothing for a form that went modal with no Scope alive. All of
 * them share one State under a mutex that is released before watchers, actions or clicks run,
 * since those may open further forms.
 */
#include "ui/seam.h"

#include <QAbstractButton>
#include <QPointer>
#include <QTimer>
#include <deque>
#include <mutex>
#include <optional>

#include "seam_internal.h"
#include "ui/form.h"
#include "ui/guard.h"

namespace ui::seam {

namespace {

struct Answer {
  QString form;  // empty: any message form
  QString button;
  int result = mrNone;
  std::function<void(Form&)> action;
};

struct Up {
  QPointer<Form> form;
  std::optional<Answer> answer;
  bool unanswered = false;  // strict scope ends it
  std::size_t record = 0;
  bool fired = false;
};

struct State {
  std::mutex m;
  int scopes = 0;
  bool strict = true;
  std::deque<Answer> answers;
  std::vector<Shown> shown;
  QStringList sounds;
  std::vector<Up> up;  // forms in their modal loop, innermost last
  std::function<void(Form&)> watcher;
};

State& state() {
  static State s;
  return s;
}

// Called with the mutex held, like upOf and fill, so the form methods used here must not call back
// into the seam: the mutex is not recursive. className() includes the namespace, so such a class
// must be queued under its qualified name.
bool matches(const Answer& a, Form* f) {
  if (a.form.isEmpty()) return f->isMessageForm();
  return a.form == QString::fromLatin1(f->metaObject()->className()) || a.form == f->objectName();
}

// Searches from the innermost form outwards. The pointer is good only while the lock is held,
// because another form going modal can move the vector's elements.
Up* upOf(Form* f) {
  auto& s = state();
  for (auto it = s.up.rbegin(); it != s.up.rend(); ++it)
    if (it->form == f) return &*it;
  return nullptr;
}

void fill(Shown& r, Form* f) {
  const auto info = f->messageInfo();
  r.kind = info.kind;
  r.name = f->objectName();
  r.caption = info.caption;
  r.text = info.text;
  r.fontSize = info.fontSize;
  r.buttons = info.buttons;
}

}  // namespace

Scope::Scope(bool strict) {
  std::lock_guard l(state().m);
  ++state().scopes;
  state().strict = strict;
}

// Scopes nest by count: going from 2 to 1 keeps the answers and records, and only the last one out
// empties them.
Scope::~Scope() {
  std::lock_guard l(state().m);
  if (--state().scopes == 0) {
    state().answers.clear();
    state().shown.clear();
    state().sounds.clear();
  }
}

std::vector<Shown> Scope::shown() const {
  std::lock_guard l(state().m);
  return state().shown;
}

QStringList Scope::sounds() const {
  std::lock_guard l(state().m);
  return state().sounds;
}

int Scope::pendingAnswers() const {
  std::lock_guard l(state().m);
  return int(state().answers.size());
}

void Scope::clear() {
  std::lock_guard l(state().m);
  state().answers.clear();
  state().shown.clear();
  state().sounds.clear();
}

void answerNext(int modalResult) { answerForm(QString(), modalResult); }
void answerNext(const QString& buttonObjectName) { answerForm(QString(), buttonObjectName); }

void answerForm(const QString& form, const QString& buttonObjectName) {
  std::lock_guard l(state().m);
  state().answers.push_back({form, buttonObjectName, mrNone, {}});
}

void answerForm(const QString& form, int modalResult) {
  std::lock_guard l(state().m);
  state().answers.push_back({form, QString(), modalResult, {}});
}

void answerForm(const QString& form, std::function<void(Form&)> action) {
  std::lock_guard l(state().m);
  state().answers.push_back({form, QString(), mrNone, std::move(action)});
}

// Stays in place until the next call replaces it; neither clear() nor the end of a scope removes
// it.
void watchShown(std::function<void(Form&)> watcher) {
  std::lock_guard l(state().m);
  state().watcher = std::move(watcher);
}

bool active() {
  std::lock_guard l(state().m);
  return state().scopes > 0;
}

// True tells the caller that the sound was recorded and must not be played. It goes into the
// overall list and also into the record of the innermost form still up.
bool recordSound(const QString& what) {
  auto& s = state();
  std::lock_guard l(s.m);
  if (s.scopes == 0) return false;
  s.sounds << what;
  for (auto it = s.up.rbegin(); it != s.up.rend(); ++it) {
    if (it->form && it->record < s.shown.size()) {
      s.shown[it->record].sounds << what;
      break;
    }
  }
  return true;
}

void beforeModal(Form* f) {
  auto& s = state();
  std::lock_guard l(s.m);
  if (s.scopes == 0) return;
  Up u;
  u.form = f;
  // The queue is searched, not just its front: with answers for form A and then for a message, a
  // message form takes the second and leaves the first waiting for A.
  for (auto it = s.answers.begin(); it != s.answers.end(); ++it) {
    if (matches(*it, f)) {
      u.answer = *it;
      s.answers.erase(it);
      break;
    }
  }
  // With an empty queue and no watcher, a strict scope marks a message form but leaves other forms
  // to close by themselves. Once a watcher is set, every form without an answer is marked.
  u.unanswered = !u.answer && ((s.strict && f->isMessageForm()) || bool(s.watcher));
  Shown r;
  fill(r, f);
  r.answered = bool(u.answer);
  s.shown.push_back(r);
  // An index rather than a pointer, since forms opened on top of this one append to the list and
  // may reallocate it.
  u.record = s.shown.size() - 1;
  s.up.push_back(u);
}

void afterShow(Form* f) {
  auto& s = state();
  std::unique_lock l(s.m);
  Up* u = upOf(f);
  if (!u) return;
  fill(s.shown[u->record], f);  // as the show handlers left it
  // A form can be shown more than once in one modal run; the flag lets a single delivery be
  // scheduled.
  if (u->fired || (!u->answer && !u->unanswered)) return;
  u->fired = true;
  l.unlock();
  // Answered from the modal loop itself, after the show handlers ran.
  QTimer::singleShot(0, f, [f] {
    // The entry is looked up again because the loop may have ended since the timer was set; then
    // there is nothing left to answer. With f as the timer's context, a destroyed form drops the
    // call.
    auto& s = state();
    std::unique_lock l(s.m);
    Up* u = upOf(f);
    if (!u) return;
    fill(s.shown[u->record], f);
    auto answer = u->answer;
    auto watcher = s.watcher;
    l.unlock();
    if (watcher) {
      QPointer<Form> form = f;
      ui::guard([&] { watcher(*form); });
      // The watcher may have freed the form or chosen a result itself; either way the queued
      // answer is not applied on top.
      if (!form || form->ModalResult() != mrNone) return;
    }
    if (!answer) {
      f->setModalResult(mrCancel);
      return;
    }
    if (answer->action) {
      QPointer<Form> form = f;
      ui::guard([&] { answer->action(*form); });
      if (form && form->ModalResult() == mrNone) form->setModalResult(mrCancel);
      return;
    }
    if (!answer->button.isEmpty()) {
      auto* b = f->findChild<QAbstractButton*>(answer->button);
      // A missing, hidden or disabled button could not be clicked by an operator either, so the
      // form gets mrCancel instead of waiting on.
      if (b && b->isVisibleTo(f) && b->isEnabled()) {
        b->click();
      } else {
        qWarning("seam: button %s not available on %s", qPrintable(answer->button),
                 f->metaObject()->className());
        f->setModalResult(mrCancel);
      }
      return;
    }
    f->setModalResult(answer->result);
  });
}

void afterModal(Form* f, int result) {
  auto& s = state();
  std::lock_guard l(s.m);
  for (auto it = s.up.rbegin(); it != s.up.rend(); ++it) {
    if (it->form == f) {
      if (it->record < s.shown.size()) s.shown[it->record].result = result;
      // A reverse iterator's base() is one element further on, so stepping once first makes it
      // point at the entry found.
      s.up.erase(std::next(it).base());
      return;
    }
  }
}

}  // namespace ui::seam
