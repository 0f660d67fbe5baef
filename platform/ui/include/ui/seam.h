#pragma once
// Test seam for every prompt: a test queues answers for the next forms shown
// with Form::ShowModal and reads what each one showed (kind, caption, text,
// font size, buttons, sounds). Without a Scope nothing changes.
//
//   ui::seam::Scope scope;                 // record; unanswered messages end at once
//   ui::seam::answerNext("btnSim");        // the next message form: click btnSim
//   ui::seam::answerNext(ui::mrOk);        // ... or end it with a result
//   ui::seam::answerForm("TF_Login", "B_OK");  // a named form (class or objectName)
//   ui::seam::answerForm("TF_Login", [](ui::Form& f) { ... });  // or act on it
//   screen->run();
//   auto shown = scope.shown();            // shown[0].text, .fontSize, .sounds ...
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace ui {
class Form;
}

namespace ui::seam {

struct Shown {
  QString kind;  // class of the form ("TF_MensagemPadrao", "MessageDlg" ...)
  QString name;  // objectName of the form
  QString caption;
  QString text;
  int fontSize = 0;       // points
  QStringList buttons;    // captions of the visible buttons
  QStringList sounds;     // "wave:<local path>" or "beep", in order, while it was up
  int result = 0;         // its modal result
  bool answered = false;  // false: nobody answered it (the seam ended it with mrCancel)
};

class Scope {
 public:
  // strict: a message form that no answer matches is recorded and ended at
  // once with mrCancel (answered = false), so a test never hangs on it.
  explicit Scope(bool strict = true);
  ~Scope();
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;

  std::vector<Shown> shown() const;  // every form shown modally, in order
  QStringList sounds() const;        // every sound requested, in order
  int pendingAnswers() const;        // answers not used yet
  void clear();
};

// Answers for message forms (Form::isMessageForm), used in order.
void answerNext(int modalResult);
void answerNext(const QString& buttonObjectName);
// An answer for the next form whose class name or objectName is form.
void answerForm(const QString& form, const QString& buttonObjectName);
void answerForm(const QString& form, int modalResult);
// An action for the next form whose class name or objectName is form, run
// from its modal loop after its show handlers (a test types and clicks there,
// answering what that shows with further answers). A form the action leaves
// up is ended with mrCancel, so a test never hangs on it.
void answerForm(const QString& form, std::function<void(Form&)> action);

// Called with every form shown modally under a scope, from its modal loop
// before its answer (the screen audit looks at each). While one is set, a
// form that no answer matches is ended with mrCancel after it. Empty: none.
void watchShown(std::function<void(Form&)> watcher);

bool active();
// The sound service reports here; true when the sound must not really play.
bool recordSound(const QString& what);

}  // namespace ui::seam
