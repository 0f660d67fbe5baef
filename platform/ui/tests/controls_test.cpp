// The controls of the screens: the empty-able date edit, the LED lamp, the
// spin edit, the lookup combo over a query, the master-detail grid, the
// client-side dataset with its grid and data-aware edits.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <cmath>
#include <memory>

#include "rtl/datetime.h"
#include "rtl/exceptions.h"
#include "testsupport/overdatabase.h"
#include "support/uitest.h"
#include "testsupport/testdb.h"
#include "ui/application.h"
#include "ui/clientdataset.h"
#include "ui/clientgrid.h"
#include "ui/dateedit.h"
#include "ui/form.h"
#include "ui/led.h"
#include "ui/lookupcombo.h"
#include "ui/masterdetail.h"
#include "ui/spinedit.h"

namespace {

using uitest::Errors;
using uitest::showActive;

// A form that stacks its controls in one column and moves on with Enter. The key preview is what
// lets FormKeyPress see the key typed in a child control.
class Screen : public ui::Form {
 public:
  Screen() {
    setKeyPreview(true);
    layout = new QVBoxLayout(this);
  }
  template <class W>
  W* add(W* w) {
    layout->addWidget(w);
    return w;
  }
  QVBoxLayout* layout;

 protected:
  void FormKeyPress(QObject*, QChar& key) override { navigateOnEnter(key, EnterStyle::Screen); }
};

rtl::DateTime day(int y, int m, int d) { return rtl::EncodeDate(y, m, d); }

}  // namespace

// ---- date edit -------------------------------------------------------------

TEST(DateEdit, EmptyShowsBlanksAndRoundTrips) {
  ui::DateEdit e;
  // Two, two and four blanks around the slashes give ten characters, as many as a full date such
  // as 16/12/2026.
  EXPECT_EQ(e.Text(), QStringLiteral("  /  /    "));
  EXPECT_EQ(ui::DateEdit::emptyText(), e.Text());
  EXPECT_TRUE(e.IsEmpty());
  EXPECT_FALSE(e.Date().has_value());
  EXPECT_TRUE(e.Value().isNull());
  struct Case {
    std::optional<rtl::DateTime> set;
    const char* shown;
  };
  // One edit goes through the rows in order, so the empty row also proves that a date already
  // shown is wiped.
  const Case cases[] = {
      {day(2026, 12, 16), "16/12/2026"},
      {std::nullopt, "  /  /    "},
      {day(2024, 2, 29), "29/02/2024"},
      {rtl::DateTime{day(2026, 1, 5).days + 0.75}, "05/01/2026"},  // the day only
  };
  for (const auto& c : cases) {
    e.setDate(c.set);
    EXPECT_EQ(e.Text(), QString::fromLatin1(c.shown));
    const auto back = e.Date();
    // Must stop the test on a mismatch, since the values are compared below through back and
    // c.set.
    ASSERT_EQ(back.has_value(), c.set.has_value());
    if (back) {
      // The time of day is dropped: a day number plus 0.75 comes back as the bare day number.
      EXPECT_EQ(back->days, std::floor(c.set->days));
    }
  }
}

TEST(DateEdit, TypedDatesAndBadOnes) {
  struct Case {
    const char* typed;
    bool valid;
    rtl::DateTime date;
  };
  // Only digits are typed, day first: 01022026 is the first of February. A partly filled date is
  // an error, not an empty one, so Date() throws where the blank edit returned no value.
  const Case cases[] = {
      {"01022026", true, day(2026, 2, 1)},
      {"31122025", true, day(2025, 12, 31)},
      {"30022026", false, {}},  // no such day
      {"0102", false, {}},      // partly typed
      {"010226", false, {}},    // a two-digit year
  };
  for (const auto& c : cases) {
    ui::DateEdit e;
    e.setFocus();
    // Typing has to start at the first position of the mask, or the digits would land in the wrong
    // parts of the date.
    e.home(false);
    QTest::keyClicks(&e, QString::fromLatin1(c.typed));
    if (c.valid) {
      ASSERT_TRUE(e.Date().has_value()) << c.typed;
      EXPECT_EQ(e.Date()->days, c.date.days) << c.typed;
    } else {
      EXPECT_THROW(e.Date(), rtl::EConvertError) << c.typed;
    }
  }
}

TEST(DateEdit, BadDateKeepsTheFocusAndTabLeavesAGoodOne) {
  Errors errors;
  Screen s;
  auto* date = s.add(new ui::DateEdit(&s));
  auto* next = s.add(new QLineEdit(&s));
  int changes = 0;
  // Only the fact of a change is checked later, not how often it is reported while digits are
  // typed.
  date->OnChange = [&] { ++changes; };
  showActive(&s);
  date->setFocus();
  date->home(false);
  // The 31st of February without a year: Tab is refused, one error is reported and the focus
  // stays.
  QTest::keyClicks(date, QStringLiteral("3102"));
  QTest::keyClick(date, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), date);
  EXPECT_EQ(errors.seen.size(), 1);
  EXPECT_EQ(date->Text(), QStringLiteral("31/02/    "));  // kept for the operator to mend
  // A full valid date replaces the unfinished text, and the same Tab now goes through.
  date->setDate(day(2026, 3, 31));
  QTest::keyClick(date, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), next);
  EXPECT_GT(changes, 0);
  // An empty date leaves too.
  date->setFocus();
  date->Clear();
  QTest::keyClick(date, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), next);
}

// ---- LED -------------------------------------------------------------------

TEST(Led, OnOffColoursAndDisabled) {
  // The colour for on comes first, then the one for off.
  ui::Led lamp(nullptr, Qt::green, Qt::red);  // a port lamp: green open, red closed
  struct Case {
    bool on;
    bool enabled;
    QColor shown;
  };
  // The last row is on but disabled: the lamp shows the off colour darkened, red 255 divided by
  // 1.5 giving 170, while Active() still says true.
  const Case cases[] = {
      {false, true, Qt::red},
      {true, true, Qt::green},
      {true, false, QColor(Qt::red).darker(150)},
  };
  for (const auto& c : cases) {
    lamp.setActive(c.on);
    lamp.setEnabled(c.enabled);
    EXPECT_EQ(lamp.Active(), c.on);
    EXPECT_EQ(lamp.Color(), c.shown);
  }
  // The table ends with the lamp disabled, which would hide the green.
  lamp.setEnabled(true);
  lamp.resize(20, 20);
  lamp.setActive(true);
  const QImage img = lamp.grab().toImage();
  // Pixel 10,10 lies at the middle of the 20 by 20 lamp, away from its border, so the exact colour
  // can be expected.
  EXPECT_EQ(img.pixelColor(10, 10), QColor(Qt::green));
}

// ---- spin edit -------------------------------------------------------------

TEST(SpinEdit, ChangeAndEnterEvents) {
  Screen s;
  auto* before = s.add(new QLineEdit(&s));
  auto* spin = s.add(new ui::SpinEdit(&s));
  QStringList events;
  spin->OnChange = [&] { events << QStringLiteral("change %1").arg(spin->Value()); };
  spin->OnEnter = [&] { events << QStringLiteral("enter"); };
  showActive(&s);
  before->setFocus();
  QTest::keyClick(before, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), spin);
  // With the old value selected the first digit replaces it, so the value reads 1 and then 12.
  spin->selectAll();
  QTest::keyClicks(spin, QStringLiteral("12"));
  QTest::keyClick(spin, Qt::Key_Up);
  spin->setValue(0);
  // Each keystroke reports its own change, Up makes 13 of 12, and a value set from code is
  // reported like a typed one. The enter comes first because Tab brought the focus.
  EXPECT_EQ(events, (QStringList{"enter", "change 1", "change 12", "change 13", "change 0"}));
  spin->setMinValue(0);
  spin->setMaxValue(10);
  spin->setValue(25);
  // 25 lies above the maximum and is cut to 10 rather than refused.
  EXPECT_EQ(spin->Value(), 10);
}

// ---- client-side dataset ---------------------------------------------------

namespace {
// An open dataset with two fields and a log of the events it fires. The handlers capture this, so
// the object must stay where it was built.
struct Lots {
  ui::ClientDataSet ds;
  QStringList events;
  bool refuse = false;
  Lots() {
    ds.setFields({QStringLiteral("SEQUENCIA"), QStringLiteral("QUANTIDADE_PECA")});
    ds.OnNewRecord = [this] { events << QStringLiteral("new"); };
    ds.AfterInsert = [this] { events << QStringLiteral("afterInsert"); };
    ds.AfterEdit = [this] { events << QStringLiteral("afterEdit"); };
    ds.BeforePost = [this] {
      events << QStringLiteral("beforePost");
      // The event is logged before the abort, so a refused post leaves "beforePost" in the log
      // with no "afterPost" behind it.
      if (refuse) rtl::Abort();
    };
    ds.AfterPost = [this] { events << QStringLiteral("afterPost"); };
    ds.AfterCancel = [this] { events << QStringLiteral("afterCancel"); };
    ds.BeforeDelete = [this] { events << QStringLiteral("beforeDelete"); };
    ds.AfterDelete = [this] { events << QStringLiteral("afterDelete"); };
    ds.AfterScroll = [this] { events << QStringLiteral("afterScroll"); };
    ds.AfterClose = [this] { events << QStringLiteral("afterClose"); };
    ds.Open();
  }
  void add(const QString& seq, int pieces) {
    // Append puts the dataset in insert state, which the two writes need; Post then returns it to
    // browsing.
    ds.Append();
    ds.FieldByName(QStringLiteral("SEQUENCIA")).setAsString(seq);
    ds.FieldByName(QStringLiteral("QUANTIDADE_PECA")).setAsInteger(pieces);
    ds.Post();
  }
  // Reads the rows by number without moving the cursor, so it adds no scroll event. A row still
  // being inserted is listed too.
  QStringList column(const char* f) {
    QStringList out;
    const int i = ds.fieldIndex(QString::fromLatin1(f));
    for (int r = 0; r < ds.rowCount(); ++r) out << ds.valueAt(r, i).toString();
    return out;
  }
};
}  // namespace

TEST(ClientDataSet, OperationsFireTheirEventsInOrder) {
  struct Case {
    const char* label;
    std::function<void(Lots&)> act;
    QStringList events;
    QStringList sequences;
    int recNo;
  };
  // Each case starts with the rows "1" and "2", the cursor on the second and an empty log. RecNo
  // counts from 1.
  const Case cases[] = {
      {"append and post",
       [](Lots& l) { l.add("7", 3); },
       {"new", "afterInsert", "afterScroll", "beforePost", "afterPost"},
       {"1", "2", "7"},
       3},
      {"insert and cancel",
       [](Lots& l) {
         l.ds.Insert();
         // The cursor moves to the new row and back again, hence two scroll events and RecNo 2 at
         // the end.
         l.ds.Cancel();
       },
       {"new", "afterInsert", "afterScroll", "afterCancel", "afterScroll"},
       {"1", "2"},
       2},
      {"edit and post",
       [](Lots& l) {
         l.ds.Edit();
         l.ds.FieldByName("QUANTIDADE_PECA").setAsInteger(9);
         l.ds.Post();
       },
       {"afterEdit", "beforePost", "afterPost"},
       {"1", "2"},
       2},
      {"edit and cancel",
       [](Lots& l) {
         l.ds.Edit();
         l.ds.FieldByName("SEQUENCIA").setAsString("99");
         l.ds.Cancel();
       },
       {"afterEdit", "afterCancel"},
       {"1", "2"},
       2},
      {"delete the last row",
       [](Lots& l) { l.ds.Delete(); },
       {"beforeDelete", "afterDelete", "afterScroll"},
       {"1"},
       1},
      {"delete the first row",
       [](Lots& l) {
         l.ds.First();
         // First scrolls by itself, and that event does not belong to the delete. With row "1"
         // gone, row "2" moves up and RecNo stays 1.
         l.events.clear();
         l.ds.Delete();
       },
       {"beforeDelete", "afterDelete", "afterScroll"},
       {"2"},
       1},
      {"refused post keeps the row in insert",
       [](Lots& l) {
         l.refuse = true;
         l.ds.Append();
         l.ds.FieldByName("SEQUENCIA").setAsString("5");
         // The abort raised in BeforePost reaches the caller of Post. The row keeps its typed
         // value and its place, third of three, so the operator can go on with it.
         EXPECT_THROW(l.ds.Post(), rtl::EAbort);
         EXPECT_EQ(l.ds.state(), ui::ClientDataSet::dsInsert);
       },
       {"new", "afterInsert", "afterScroll", "beforePost"},
       {"1", "2", "5"},
       3},
      {"moving posts the row in edit",
       [](Lots& l) {
         l.ds.Edit();
         l.ds.FieldByName("SEQUENCIA").setAsString("20");
         // The move posts first and scrolls after: were it the other way round, the post would act
         // with the cursor already on another row.
         l.ds.First();
       },
       {"afterEdit", "beforePost", "afterPost", "afterScroll"},
       {"1", "20"},
       1},
      {"next at the end does not scroll", [](Lots& l) { l.ds.Next(); }, {}, {"1", "2"}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Lots l;
    l.add("1", 4);
    l.add("2", 6);
    l.events.clear();
    c.act(l);
    EXPECT_EQ(l.events, c.events);
    EXPECT_EQ(l.column("SEQUENCIA"), c.sequences);
    EXPECT_EQ(l.ds.RecNo(), c.recNo);
  }
}

TEST(ClientDataSet, WritesNeedEditCloseDropsTheRowsAndLocateFindsARow) {
  Lots l;
  l.add("1", 4);
  l.add("2", 6);
  // The rows were posted, so the dataset is only browsing and a write must raise.
  EXPECT_THROW(l.ds.FieldByName("SEQUENCIA").setAsString("x"), rtl::Exception);
  // An unknown field name raises at the lookup itself, before any value is read or written.
  EXPECT_THROW(l.ds.FieldByName("NADA"), rtl::Exception);
  EXPECT_TRUE(l.ds.Locate(QStringLiteral("SEQUENCIA"), rtl::Variant(1)));  // 1 finds "1"
  EXPECT_EQ(l.ds.RecNo(), 1);
  EXPECT_EQ(l.ds.FieldByName("QUANTIDADE_PECA").AsInteger(), 4);
  EXPECT_FALSE(l.ds.Locate(QStringLiteral("SEQUENCIA"), rtl::Variant("3")));
  // A search that finds nothing leaves the cursor on the row found before.
  EXPECT_EQ(l.ds.RecNo(), 1);
  l.events.clear();
  l.ds.Close();
  // Closing drops both rows, yet no delete or scroll event is fired for them.
  EXPECT_EQ(l.events, QStringList{"afterClose"});
  l.ds.Open();
  EXPECT_TRUE(l.ds.IsEmpty());
  // Edit on an empty dataset starts a new row.
  l.ds.Edit();
  EXPECT_EQ(l.ds.state(), ui::ClientDataSet::dsInsert);
  // Delete of a row being inserted only cancels it.
  l.ds.Delete();
  EXPECT_TRUE(l.ds.IsEmpty());
  // The insert was cancelled, so there is no row left for this Delete to act on, and it raises.
  EXPECT_THROW(l.ds.Delete(), rtl::Exception);
}

TEST(ClientDataSet, GridAndEditsFollowTheCursorBothWays) {
  Errors errors;
  Screen s;
  Lots l;
  l.add("1", 4);
  l.add("2", 6);
  l.add("3", 8);
  auto* grid = s.add(new ui::ClientGrid(&s));
  auto* number = s.add(new ui::DBEdit(&s));
  auto* pieces = s.add(new ui::DBEdit(&s));
  grid->setDataSource(&l.ds);
  number->setDataSource(&l.ds, QStringLiteral("SEQUENCIA"));
  pieces->setDataSource(&l.ds, QStringLiteral("QUANTIDADE_PECA"));
  showActive(&s);
  // The cursor is on the row added last, RecNo 3. Grid rows count from 0, so the same row is 2
  // there.
  EXPECT_EQ(grid->currentIndex().row(), 2);
  EXPECT_EQ(number->text(), QStringLiteral("3"));
  // The grid moves the cursor.
  grid->setCurrentIndex(grid->model()->index(0, 1));
  EXPECT_EQ(l.ds.RecNo(), 1);
  EXPECT_EQ(pieces->text(), QStringLiteral("4"));
  // The cursor moves the grid.
  l.ds.setRecNo(2);
  EXPECT_EQ(grid->currentIndex().row(), 1);
  EXPECT_EQ(number->text(), QStringLiteral("2"));
  // Typing edits the row; the grid shows the value; post keeps it.
  pieces->setFocus();
  pieces->selectAll();
  QTest::keyClicks(pieces, QStringLiteral("15"));
  // No call to Edit was made: the typing alone put the dataset in edit state.
  EXPECT_EQ(l.ds.state(), ui::ClientDataSet::dsEdit);
  // Column 1 is QUANTIDADE_PECA, by the order given to setFields. The value shows before the post.
  EXPECT_EQ(grid->model()->index(1, 1).data().toString(), QStringLiteral("15"));
  l.ds.Post();
  EXPECT_EQ(l.column("QUANTIDADE_PECA"), (QStringList{"4", "15", "8"}));
  // An appended row shows in the grid while it is inserted.
  l.ds.Append();
  EXPECT_EQ(grid->model()->rowCount(), 4);
  EXPECT_EQ(grid->currentIndex().row(), 3);
  EXPECT_TRUE(number->text().isEmpty());
  // A refused post keeps the grid on the row being inserted.
  l.refuse = true;
  // Choosing another row makes the dataset post the pending one first. BeforePost aborts, so the
  // cursor cannot leave and the grid must return to row 3 instead of showing a row the dataset is
  // not on.
  grid->setCurrentIndex(grid->model()->index(0, 0));
  EXPECT_EQ(l.ds.state(), ui::ClientDataSet::dsInsert);
  EXPECT_EQ(grid->currentIndex().row(), 3);
  l.ds.Cancel();
  // The cancelled row leaves the grid as well, four rows becoming three again.
  EXPECT_EQ(grid->model()->rowCount(), 3);
  l.ds.Close();
  EXPECT_EQ(grid->model()->rowCount(), 0);
  // With the dataset closed there is no row to type into.
  EXPECT_TRUE(number->isReadOnly());
}

// ---- over the database: lookup combo and master-detail grid ----------------

namespace {
// Gives these tests the connection db_ that their queries run on. The rows come from VALUES lists
// and constants in the SQL, so no table has to be filled first.
class OverQueries : public testsupport::OverDatabase {};
}  // namespace

TEST_F(OverQueries, LookupComboFollowsTheQuerysCurrentRowBothWays) {
  db::Query lines(db_);
  lines.setSQL(
      QStringLiteral("SELECT * FROM (VALUES (10, 'Desossa'), (20, 'Quarteio'), (30, 'Tendal')) "
                     "v(id_linha_producao, descricao) "
                     "ORDER BY 2"));
  Screen s;
  auto* combo = s.add(new ui::LookupCombo(&s));
  combo->setListSource(&lines, QStringLiteral("ID_LINHA_PRODUCAO"), QStringLiteral("DESCRICAO"));
  // The source is attached while the query is still closed. The combo starts empty and fills when
  // the query opens, without a second call.
  EXPECT_EQ(combo->count(), 0);
  EXPECT_TRUE(combo->KeyValue().isNull());
  lines.Open();
  EXPECT_EQ(combo->count(), 3);
  struct Case {
    const char* label;
    std::function<void()> move;
    int recNo;
    int key;
    const char* text;
  };
  int clicks = 0;
  combo->OnClick = [&] { ++clicks; };
  showActive(&s);
  // The cases run on one combo and one query, each from where the last one ended: row 1, 2, 3,
  // back to 1, then 2. Changing their order changes the expected rows.
  const Case cases[] = {
      {"opened: the first row", [] {}, 1, 10, "Desossa"},
      {"cursor moves", [&] { lines.Next(); }, 2, 20, "Quarteio"},
      {"cursor located", [&] { lines.Locate(QStringLiteral("ID_LINHA_PRODUCAO"), rtl::Variant(30)); }, 3, 30,
       "Tendal"},
      {"key set", [&] { EXPECT_TRUE(combo->setKeyValue(rtl::Variant(10))); }, 1, 10, "Desossa"},
      {"operator chooses",
       [&] {
         combo->setFocus();
         QTest::keyClick(combo, Qt::Key_Down);
       },
       2, 20, "Quarteio"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    c.move();
    EXPECT_EQ(lines.RecNo(), c.recNo);
    EXPECT_EQ(combo->KeyValue().toInt(), c.key);
    EXPECT_EQ(combo->Text(), QString::fromLatin1(c.text));
  }
  // Only the operator's choice counts as a click; cursor moves and a key set from code do not.
  EXPECT_EQ(clicks, 1);
  // No row has key 99: the call says so and the combo is left with no key, not with the old 20.
  EXPECT_FALSE(combo->setKeyValue(rtl::Variant(99)));
  EXPECT_TRUE(combo->KeyValue().isNull());
  // Opened again with other rows: the list follows.
  lines.setSQL(QStringLiteral("SELECT 40 AS id_linha_producao, 'Miúdos' AS descricao"));
  lines.Open();
  EXPECT_EQ(combo->count(), 1);
  // The new first row is taken although the combo had no key before the query opened again.
  EXPECT_EQ(combo->Text(), QStringLiteral("Miúdos"));
  lines.Close();
  EXPECT_EQ(combo->count(), 0);
}

TEST_F(OverQueries, LookupComboClosesUpOnlyAfterARealDropDownOnTheRowTakenInIt) {
  db::Query lines(db_);
  lines.setSQL(QStringLiteral("SELECT * FROM (VALUES (10, 'Desossa'), (20, 'Quarteio')) v(id, descricao)"));
  lines.Open();
  Screen s;
  auto* combo = s.add(new ui::LookupCombo(&s));
  auto* other = s.add(new QLineEdit(&s));
  combo->setListSource(&lines, QStringLiteral("ID"), QStringLiteral("DESCRICAO"));
  QStringList closeUps;  // the key of the chosen row at each close-up
  combo->OnCloseUp = [&] { closeUps << combo->KeyValue().toString(); };
  showActive(&s);
  // showPopup and hidePopup are virtual, so calls through the base pointer still run what the
  // combo overrides, just as Qt's own calls do.
  QComboBox* base = combo;
  combo->setFocus();
  base->hidePopup();  // no drop-down is up
  other->setFocus();
  // Runs pending events before each check, so that a close-up delivered late would be noticed too.
  QCoreApplication::processEvents();
  EXPECT_TRUE(closeUps.isEmpty());
  base->showPopup();
  ASSERT_TRUE(combo->view()->isVisible());
  base->hidePopup();
  base->hidePopup();  // already closed
  QCoreApplication::processEvents();
  // Closing without choosing still reports once, with the key of the current row, and the second
  // hide adds nothing.
  EXPECT_EQ(closeUps, QStringList{"10"});
  // The operator opens it, goes down a row and takes it: the close-up sees
  // the row taken.
  combo->setFocus();
  base->showPopup();
  ASSERT_TRUE(combo->view()->isVisible());
  // The keys go to the list's view, as it is the open list that the operator works in. Down leads
  // from 10 to 20 and Return takes it.
  QTest::keyClick(combo->view(), Qt::Key_Down);
  QTest::keyClick(combo->view(), Qt::Key_Return);
  QCoreApplication::processEvents();
  EXPECT_FALSE(combo->view()->isVisible());
  // The handler reads KeyValue when it runs, so "20" shows that the row was taken before the
  // close-up was reported. A report sent too early would have logged 10 again.
  EXPECT_EQ(closeUps, (QStringList{"10", "20"}));
  EXPECT_EQ(lines.RecNo(), 2);
  s.hide();
  QCoreApplication::processEvents();
  // Hiding the form with the list already closed is no close-up.
  EXPECT_EQ(closeUps.size(), 2);
}

TEST_F(OverQueries, MasterRowsExpandToTheirDetailRowsAndFollowTheMasterCursor) {
  db::Query racks(db_), pieces(db_);
  racks.setSQL(
      QStringLiteral("SELECT * FROM (VALUES (501, 2, 41.5), (502, 1, 20.0), (503, 0, 0.0)) v(id_pallet, "
                     "pecas, peso_liquido) "
                     "ORDER BY 1"));
  pieces.setSQL(QStringLiteral(
      "SELECT * FROM (VALUES (501, '000101', 20.5), (501, '000102', 21.0), (502, '000103', 20.0)) "
      "v(id_pallet, etiqueta, peso) ORDER BY 2"));
  racks.Open();
  pieces.Open();
  Screen s;
  auto* grid = s.add(new ui::MasterDetailGrid(&s));
  grid->setMasterColumns(
      {QStringLiteral("ID_PALLET"), QStringLiteral("PECAS"), QStringLiteral("PESO_LIQUIDO")},
      {QStringLiteral("Pallet"), QStringLiteral("Peças"), QStringLiteral("Peso Líquido")});
  grid->setDetailColumns({QStringLiteral("ETIQUETA"), QStringLiteral("PESO")},
                         {QStringLiteral("Etiqueta"), QStringLiteral("Peso")});
  // The pieces come as one flat list, and the grid sorts them under their masters by equal
  // ID_PALLET: two for 501, one for 502, none for 503.
  grid->setSources(&racks, QStringLiteral("ID_PALLET"), &pieces, QStringLiteral("ID_PALLET"));
  showActive(&s);
  ASSERT_EQ(grid->masterCount(), 3);
  struct Case {
    int master;
    int details;
    QStringList labels;
  };
  const Case cases[] = {
      {0, 2, {"000101", "000102"}},
      {1, 1, {"000103"}},
      {2, 0, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(grid->detailCount(c.master), c.details);
    QStringList labels;
    // Detail column 0 is ETIQUETA, the first one given to setDetailColumns.
    for (int d = 0; d < c.details; ++d) labels << grid->detailText(c.master, d, 0);
    EXPECT_EQ(labels, c.labels);
    EXPECT_FALSE(grid->isMasterExpanded(c.master));
  }
  EXPECT_EQ(grid->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Peso Líquido"));
  EXPECT_EQ(grid->detailTitles(), (QStringList{"Etiqueta", "Peso"}));
  grid->setMasterExpanded(0, true);
  EXPECT_TRUE(grid->isMasterExpanded(0));
  grid->setMasterExpanded(0, false);
  EXPECT_FALSE(grid->isMasterExpanded(0));
  grid->expandMasters();
  // Rack 503 has no pieces to unfold, so only the first two masters are checked.
  EXPECT_TRUE(grid->isMasterExpanded(0) && grid->isMasterExpanded(1));
  // Expanded rows stay so after the queries opened again.
  racks.Open();
  pieces.Open();
  // Called once both queries are open again, so masters and details are read from the same fresh
  // state. The expansion has to survive this reload.
  grid->refresh();
  EXPECT_TRUE(grid->isMasterExpanded(1));
  grid->collapseMasters();
  EXPECT_FALSE(grid->isMasterExpanded(1));
  // The master cursor and the grid follow each other; a detail row chosen
  // puts the cursor on its master.
  racks.setRecNo(2);
  // RecNo counts from 1 and grid rows from 0.
  EXPECT_EQ(grid->currentIndex().row(), 1);
  grid->setMasterExpanded(0, true);
  // Row 1 under master 0 is piece 000102. The cursor has to leave rack 502 for the parent, RecNo
  // 1; taking the detail's own row number for a master would keep it on RecNo 2.
  grid->setCurrentIndex(grid->model()->index(1, 0, grid->model()->index(0, 0)));
  EXPECT_EQ(racks.RecNo(), 1);
  EXPECT_EQ(racks.FieldByName(QStringLiteral("ID_PALLET")).AsInteger(), 501);
}
