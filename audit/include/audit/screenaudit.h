#pragma once
// What the operator sees, checked control by control on a shown window:
// every visible text whole in its control, readable on its background, no
// literal single "&", the window's caption as its title and the window on
// the screen. Each window visited is saved as a PNG for a person to look at.
#include <QString>
#include <QStringList>
#include <vector>

class QWidget;

namespace screenaudit {

// A finding the screens are known to give (a colour pair the screen itself
// fixes, a fault another change mends): window and control are object names
// ("*" for any); check is one of the checks below.
struct Exception {
  const char* window;
  const char* control;
  const char* check;
  const char* why;
};

// Checks: "fits" (a text wider than its control), "height" (lines taller
// than it), "contrast", "ampersand", "title", "screen" (the window with the
// window manager's frame off the screen), "centre" (a form that opens in the
// middle of the screen elsewhere), "outside" (a control beyond its window's
// edge or its panel's, where it is cut), "format" (a date not day/month/year or with a midnight time, a
// weight without three decimals, two decimal separators in one window),
// "align" (a grid's numbers not against the right edge), "editable" (a
// read-only edit painted as one to type in).
struct Finding {
  QString state;
  QString window;
  QString control;
  QString check;
  QString detail;
  QString text() const;
};

class Auditor {
 public:
  // PNGs go to folder (made when missing).
  Auditor(const QString& folder, std::vector<Exception> exceptions);
  // Audits the window and saves it as <state>.png. title: its caption as
  // the screen gives it (empty: not compared, only checked present).
  void window(const QString& state, QWidget* w, const QString& title = QString());
  // Every visible top-level window, each under state plus its object name.
  void screen(const QString& state);
  // Findings no exception covers.
  std::vector<Finding> faults() const;
  const std::vector<Finding>& findings() const { return findings_; }
  QStringList states() const { return states_; }
  QString folder() const { return folder_; }

 private:
  bool excused(const Finding& f) const;
  QString folder_;
  std::vector<Exception> exceptions_;
  std::vector<Finding> findings_;
  QStringList states_;
};

// The text a widget shows for a caption with accelerators: "&x" shows x,
// "&&" one "&".
QString withoutMnemonics(const QString& caption);

}  // namespace screenaudit
