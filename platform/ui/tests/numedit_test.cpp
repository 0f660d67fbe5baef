// TNumEdit: key rules, paste, parsing, range check on exit, drawing text.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QImage>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

#include "rtl/exceptions.h"
#include "rtl/format.h"
#include "ui/form.h"
#include "ui/numedit.h"
#include "ui/seam.h"

namespace {

// Drives a real TNumEdit on a shown form and checks its text, its parsed value and the beeps
// recorded. The fixture builds a fresh form for each test with a comma for decimals and a point
// for thousands, and parks the focus on a plain line edit beside the control. Most tests then send
// the focus in and out, because entering rewrites and selects the number and leaving runs the
// range check and the exit handler. Key and paste sequences go through play(), and beeps are
// counted from a seam scope that must be open before the action.
class Screen : public ui::Form {
 public:
  Screen() {
    auto* l = new QVBoxLayout(this);
    edit = new TNumEdit(this);
    // The name matters: a text equal to it reads as 0, which the parsing test relies on.
    edit->setObjectName(QStringLiteral("NumEdit1"));
    other = new QLineEdit(this);
    other->setObjectName(QStringLiteral("other"));
    l->addWidget(edit);
    l->addWidget(other);
  }
  // Both pointers are owned by the form through Qt's parent link, so nobody deletes them here.
  TNumEdit* edit;
  QLineEdit* other;
};

class NumEdit : public ::testing::Test {
 protected:
  void SetUp() override {
    rtl::setSeparators(u',', u'.');
    screen = std::make_unique<Screen>();
    screen->show();
    // Qt gives a widget real focus only in an active window, so the hasFocus checks need this
    // activation and the wait.
    QApplication::setActiveWindow(screen.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(screen.get()));
    // Starting on the other field makes the first entry into the number edit a true focus change.
    screen->other->setFocus();
  }
  void TearDown() override { screen.reset(); }

  // Focuses the control and plays a sequence: plain characters are typed;
  // {home} {end} {left} {right} {bs} move or delete; {paste:TEXT} puts TEXT on
  // the clipboard and presses Ctrl+V.
  void play(const QString& keys) {
    TNumEdit* e = screen->edit;
    // Focus is set only when absent; a control that already has it keeps its caret and selection.
    if (!e->hasFocus()) e->setFocus();
    ASSERT_TRUE(e->hasFocus());
    for (qsizetype i = 0; i < keys.size(); ++i) {
      if (keys[i] == u'{') {
        // Each opening brace needs a closing one, and pasted text cannot contain a closing brace
        // since the first one ends the token.
        const qsizetype end = keys.indexOf(u'}', i);
        const QString token = keys.mid(i + 1, end - i - 1);
        // Leaves i on the closing brace, so the loop's increment continues with the character
        // behind it.
        i = end;
        if (token == u"home") QTest::keyClick(e, Qt::Key_Home);
        else if (token == u"end") QTest::keyClick(e, Qt::Key_End);
        else if (token == u"left") QTest::keyClick(e, Qt::Key_Left);
        else if (token == u"right") QTest::keyClick(e, Qt::Key_Right);
        else if (token == u"bs") QTest::keyClick(e, Qt::Key_Backspace);
        else if (token.startsWith(u"paste:")) {
          // The prefix "paste:" is six characters long; the rest goes to the clipboard unchanged,
          // line breaks included.
          QApplication::clipboard()->setText(token.mid(6));
          QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
        } else
          FAIL() << "unknown token " << token.toStdString();
        continue;
      }
      QTest::keyClicks(e, QString(keys[i]));
    }
  }
  std::unique_ptr<Screen> screen;
};

int beeps(const ui::seam::Scope& scope) { return int(scope.sounds().count(QStringLiteral("beep"))); }

// Keys act on the formatted start value, fully selected on entry. With 12,34 and "{home}{right}.9"
// the caret stands behind the 1, the point jumps it behind the comma, and the 9 pushes out the
// last digit: 12,93. Pasting 1.234,56 runs the same rules: the point acts as separator giving
// 1,23, the 4 is refused, the comma jumps back, and 5 and 6 give 1,52 and then 1,56. Typed
// refusals beep once per key, but a paste beeps once however many characters it loses, as "abc"
// shows.
TEST_F(NumEdit, KeySequencesGiveTextAndValue) {
  struct Case {
    const char* label;
    int decimals;
    double start;
    const char* keys;
    const char* text;
    double value;
    int beeps;
  } cases[] = {
      {"typing replaces the selected value", 2, 7, "15", "15", 15, 0},
      {"the fourth decimal is refused at the end", 3, 0, "12.3456", "12,345", 12.345, 1},
      {"comma and point are both the separator", 2, 0, "3,5", "3,5", 3.5, 0},
      {"caret inside full decimals: the last digit makes room", 2, 1.23, "{end}{left}9", "1,29", 1.29, 0},
      {"caret right behind the separator", 2, 1.23, "{end}{left}{left}9", "1,92", 1.92, 0},
      {"second separator jumps behind the first", 2, 12.34, "{home}{right}.9", "12,93", 12.93, 0},
      {"separator cuts digits beyond the decimals", 2, 0, "12345{home}{right}{right},", "12,34", 12.34, 0},
      {"separator refused without decimals", 0, 0, "1,5", "15", 15, 1},
      {"minus on a positive value", 2, 5, "{end}-", "-5,00", -5, 0},
      {"minus twice restores it", 2, 5, "{end}--", "5,00", 5, 0},
      {"minus on zero changes nothing", 2, 0, "{end}-", "0,00", 0, 0},
      {"minus keeps the caret by the digits", 2, 12, "{home}{right}-9", "-192,00", -192, 0},
      {"minus replaces a whole selection", 2, 8, "-7", "-7", -7, 0},
      {"nothing in front of the minus sign", 2, -5, "{home}3.", "-5,00", -5, 2},
      {"letters and blanks are refused", 2, 0, "1a 2", "12", 12, 2},
      {"backspace removes one digit inside full decimals", 2, 1.23, "{end}{left}{bs}", "1,3", 1.3, 0},
      {"backspace at the end of full decimals", 2, 1.23, "{end}{bs}{bs}", "1,", 1, 0},
      {"only a minus reads as zero", 2, 0, "-", "-", 0, 0},
      {"empty reads as zero", 2, 4, "{bs}", "", 0, 0},
      {"paste of a formatted number, by the key rules", 2, 0, "{paste:1.234,56}", "1,56", 1.56, 1},
      {"paste of letters changes nothing", 2, 0, "{end}{paste:abc}", "0,00", 0, 1},
      {"paste of a negative number", 2, 0, "{paste:-5}", "-5", -5, 0},
      {"paste beyond full decimals at the end", 2, 1.23, "{end}{paste:4}", "1,23", 1.23, 1},
      {"paste in front of the minus sign", 2, -5, "{home}{paste:3}", "-5,00", -5, 1},
      {"paste of two separators keeps one", 3, 0, "{paste:1,2,3}", "1,32", 1.32, 0},
      {"paste with a line break", 2, 0, "{paste:42\n}", "42", 42, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ui::seam::Scope scope;
    // All cases share one control, so the focus must leave first; otherwise play() would not
    // re-enter it and select the new value.
    screen->other->setFocus();
    // Decimals come before the value, so the start text is written with this case's number of
    // places.
    screen->edit->setDecimals(c.decimals);
    screen->edit->setValue(c.start);
    play(QString::fromUtf8(c.keys));
    EXPECT_EQ(screen->edit->text(), QString::fromUtf8(c.text));
    EXPECT_DOUBLE_EQ(screen->edit->Value(), c.value);
    EXPECT_EQ(beeps(scope), c.beeps);
  }
}

TEST_F(NumEdit, OtherPastePathsFollowTheRules) {
  TNumEdit* e = screen->edit;
  e->setDecimals(2);
  e->setValue(1.23);
  play(QStringLiteral("{end}"));
  {
    SCOPED_TRACE("Shift+Insert");
    ui::seam::Scope scope;
    QApplication::clipboard()->setText(QStringLiteral("9"));
    QTest::keyClick(e, Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(e->text(), QStringLiteral("1,23"));
    EXPECT_EQ(beeps(scope), 1);
  }
  {
    SCOPED_TRACE("input method commit");
    // With everything selected the commit replaces the old text; the x is dropped and the point
    // becomes the comma.
    e->selectAll();
    QInputMethodEvent ime;
    ime.setCommitString(QStringLiteral("7x.5"));
    QApplication::sendEvent(e, &ime);
    EXPECT_EQ(e->text(), QStringLiteral("7,5"));
  }
  {
    SCOPED_TRACE("context menu paste");
    e->selectAll();
    QApplication::clipboard()->setText(QStringLiteral("12.3.4"));
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(2, 2), e->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(e, &menuEvent);
    QMenu* menu = nullptr;
    // The menu opens as its own top-level window, so it is found among those rather than as a
    // child of the edit.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* m = qobject_cast<QMenu*>(w); m && m->isVisible()) menu = m;
    ASSERT_NE(menu, nullptr);
    auto* paste = menu->findChild<QAction*>(QStringLiteral("edit-paste"));
    ASSERT_NE(paste, nullptr);
    paste->trigger();
    menu->close();
    // The second point moves the caret behind the comma, so the 4 lands before the 3.
    EXPECT_EQ(e->text(), QStringLiteral("12,43"));
  }
  // Dropped text is refused altogether, so dragging is no further way in.
  EXPECT_FALSE(e->acceptDrops());
}

// Thousands points and letters are skipped, a later decimal separator is dropped while its digits
// stay (1,2,3 gives 1.23), and a minus counts only at the very start, so x-5 is 5.
TEST_F(NumEdit, ParsingKeepsDigitsAndTheFirstSeparator) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {
      {"", 0},         {"-", 0},         {"-0", 0},        {"12,5", 12.5},    {"-12,5", -12.5},
      {"1.234,5", 1234.5}, {"1,2,3", 1.23}, {"a1b2", 12},   {",5", 0.5},       {"5,", 5},
      {"-,", 0},       {"x-5", 5},       {"007", 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_DOUBLE_EQ(TNumEdit::ParseNumber(QString::fromUtf8(c.text)), c.value);
  }
  screen->edit->setText(QStringLiteral("NumEdit1"));  // the control's own name
  // Skipping letters alone would give 1 here; the control's own name reads as 0 instead.
  EXPECT_EQ(screen->edit->Value(), 0);
  // Parsing follows the separators in force at the call, so the same characters swap roles.
  rtl::setSeparators(u'.', u',');
  EXPECT_DOUBLE_EQ(TNumEdit::ParseNumber(QStringLiteral("1,234.5")), 1234.5);
  rtl::setSeparators(u',', u'.');
}

TEST_F(NumEdit, FocusShowsThePlainNumberAllSelected) {
  TNumEdit* e = screen->edit;
  e->setText(QStringLiteral("1.234,5"));
  e->setFocus();
  EXPECT_EQ(e->text(), QStringLiteral("1234,50"));
  EXPECT_EQ(e->selectedText(), e->text());

  // The focus leaves first so that the click itself brings it back; a click normally sets the
  // caret and clears the selection, yet all must stay selected.
  screen->other->setFocus();
  QTest::mouseClick(e, Qt::LeftButton, {}, QPoint(e->width() / 2, e->height() / 2));
  ASSERT_TRUE(e->hasFocus());
  EXPECT_EQ(e->selectedText(), e->text());
}

TEST_F(NumEdit, PropertiesRewriteTheValue) {
  TNumEdit* e = screen->edit;
  EXPECT_EQ(e->Decimals(), 2);
  EXPECT_EQ(e->Alignment(), ui::TAlignment::taRightJustify);
  EXPECT_TRUE(e->alignment() & Qt::AlignRight);
  EXPECT_TRUE(e->ShowSeparator());
  e->setDecimals(3);
  e->setValue(1.2355);
  EXPECT_EQ(e->text(), QStringLiteral("1,236"));
  e->setDecimals(1);
  EXPECT_EQ(e->text(), QStringLiteral("1,2"));
  e->setDecimals(0);
  EXPECT_EQ(e->text(), QStringLiteral("1"));
  e->setAlignment(ui::TAlignment::taCenter);
  EXPECT_TRUE(e->alignment() & Qt::AlignHCenter);
  e->setFocus();
  // Setting a value while focused selects the new text again, as entering does.
  e->setValue(42);
  EXPECT_EQ(e->selectedText(), QStringLiteral("42"));
}

TEST_F(NumEdit, RangeCheckKeepsTheFocus) {
  TNumEdit* e = screen->edit;
  e->setMinValue(1);
  e->setMaxValue(10);
  int outOfRange = 0;
  QObject* sender = nullptr;
  e->OnOutOfRange = [&](QObject* s) {
    ++outOfRange;
    sender = s;
  };
  int exits = 0;
  e->OnExit = [&] {
    ++exits;
    return true;
  };
  e->setValue(11);
  e->setFocus();
  // The value 11 exceeds the maximum of 10, so the focus is back on the edit by the time this call
  // returns.
  screen->other->setFocus();
  EXPECT_TRUE(e->hasFocus());
  EXPECT_EQ(outOfRange, 1);
  EXPECT_EQ(sender, e);
  // The range check comes before OnExit, which is not asked while the value is out of range.
  EXPECT_EQ(exits, 0);
  EXPECT_EQ(e->selectedText(), e->text());
  // Moving on through the form runs the same check and reports failure, calling the handler a
  // second time.
  EXPECT_FALSE(screen->SelectNext(e));
  EXPECT_EQ(outOfRange, 2);

  {
    SCOPED_TRACE("without a handler it beeps");
    e->OnOutOfRange = nullptr;
    ui::seam::Scope scope;
    // The edit still holds 11 and the focus from the steps above, so this is another refused exit.
    screen->other->setFocus();
    EXPECT_TRUE(e->hasFocus());
    EXPECT_EQ(beeps(scope), 1);
  }
  {
    SCOPED_TRACE("inside the range it leaves");
    // The bounds are inclusive: 10 equals the maximum and may leave, and only now does OnExit run.
    e->setValue(10);
    screen->other->setFocus();
    EXPECT_TRUE(screen->other->hasFocus());
    EXPECT_EQ(exits, 1);
  }
  {
    SCOPED_TRACE("both bounds 0: any value leaves");
    e->setMinValue(0);
    e->setMaxValue(0);
    e->setValue(-99999);
    e->setFocus();
    screen->other->setFocus();
    EXPECT_TRUE(screen->other->hasFocus());
  }
  {
    SCOPED_TRACE("the screen's exit handler can keep the focus");
    // The bounds are still both 0, so the range check passes and only this false result holds the
    // focus.
    e->OnExit = [] { return false; };
    e->setFocus();
    screen->other->setFocus();
    EXPECT_TRUE(e->hasFocus());
  }
}

// Grouping exists only in DisplayText; text() keeps the plain number, so editing and parsing never
// meet the thousands points.
TEST_F(NumEdit, UnfocusedDrawsThousandsSeparators) {
  TNumEdit* e = screen->edit;
  e->setValue(1234567.8);
  EXPECT_EQ(e->text(), QStringLiteral("1234567,80"));
  EXPECT_EQ(e->DisplayText(), QStringLiteral("1.234.567,80"));
  e->setShowSeparator(false);
  EXPECT_EQ(e->DisplayText(), QStringLiteral("1234567,80"));
  e->setShowSeparator(true);
  e->setValue(-1234.5);
  EXPECT_EQ(e->DisplayText(), QStringLiteral("-1.234,50"));
  // An emptied edit is drawn as a formatted zero, although its text stays empty.
  e->setText(QString());
  EXPECT_EQ(e->DisplayText(), QStringLiteral("0,00"));

  // Both drawing roads paint, enabled or not.
  for (bool enabled : {true, false}) {
    e->setEnabled(enabled);
    const QImage unfocused = e->grab().toImage();
    EXPECT_FALSE(unfocused.isNull());
  }
  // A disabled widget cannot take the focus, so it is enabled again before the focused drawing.
  e->setEnabled(true);
  e->setFocus();
  EXPECT_FALSE(e->grab().toImage().isNull());
}

TEST_F(NumEdit, OwnKeyHandlerRunsFirst) {
  TNumEdit* e = screen->edit;
  // The key comes by reference, so the handler can replace it before the control's rules see it,
  // and a null character swallows it. Of "*9*" both stars become 5 and the 9 vanishes, leaving 55.
  e->OnKeyPress = [](QObject*, QChar& key) {
    if (key == u'*') key = u'5';
    if (key == u'9') key = QChar();
  };
  e->setValue(0);
  play(QStringLiteral("*9*"));
  EXPECT_EQ(e->text(), QStringLiteral("55"));
}

TEST_F(NumEdit, MaxLengthRefusesRatherThanCuts) {
  TNumEdit* e = screen->edit;
  // 12,34 fills all five characters; the minus would need a sixth, so it is refused with a beep
  // and no digit is lost.
  e->setMaxLength(5);
  e->setValue(12.34);
  ui::seam::Scope scope;
  play(QStringLiteral("{end}-"));
  EXPECT_EQ(e->text(), QStringLiteral("12,34"));
  EXPECT_EQ(beeps(scope), 1);
}

}  // namespace
