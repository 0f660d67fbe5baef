// The audit's own checks against windows made to break them, and to pass
// them: a check that finds nothing where it should is no check.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include "audit/screenaudit.h"
#include "ui/form.h"
#include "ui/style.h"

namespace {

// A form with a vertical layout to fill with the controls under test. form has to stay declared
// before layout, whose initializer uses it; the widgets added are its children and go with it.
struct Janela {
  ui::Form form;
  QVBoxLayout* layout;
  Janela() : layout(new QVBoxLayout(&form)) {
    form.setObjectName(QStringLiteral("F_Teste"));
    form.setWindowTitle(QStringLiteral("Teste da Auditoria"));
    form.resize(420, 300);
  }
  QLabel* label(const QString& texto) {
    auto* l = new QLabel(texto, &form);
    // The count is read before the label is added, so the first is "lbl0" and names do not repeat.
    l->setObjectName(QStringLiteral("lbl%1").arg(layout->count()));
    layout->addWidget(l);
    return l;
  }
};

// The findings of one check on the window, once shown.
QStringList achados(ui::Form& f, const char* check) {
  // The PNGs go to a folder removed on return, and each call has a new Auditor without exceptions.
  // Two calls on one form are therefore independent, which the tests use to compare before and
  // after a change.
  QTemporaryDir pasta;
  screenaudit::Auditor a(pasta.path(), {});
  f.show();
  QApplication::processEvents();
  a.window(QStringLiteral("teste"), &f);
  QStringList r;
  for (const auto& x : a.faults())
    if (x.check == QLatin1String(check)) r << x.control + u' ' + x.detail;
  return r;
}

TEST(AuditChecks, DatesAndWeightsInTheStationsForm) {
  struct Caso {
    const char* texto;
    bool falta;
  };
  // "70.2000" fails for its four decimals and "20.1" for its one. "70.050" passes because three
  // digits may be a group, and "0.715" because it has exactly three decimals.
  const Caso casos[] = {
      {"2026-12-17 00:00:00", true}, {"17/12/2026 00:00:00", true}, {"17/12/2026", false},
      {"17/12/2026 06:30", false},   {"70.2000", true},             {"20.1", true},
      {"0.715", false},              {"70.050", false},             {"1", false},
      {"Peso Bruto", false},         {"-0.150", false},
  };
  for (const Caso& c : casos) {
    Janela j;
    j.label(QString::fromLatin1(c.texto));
    EXPECT_EQ(!achados(j.form, "format").isEmpty(), c.falta) << c.texto;
  }
}

TEST(AuditChecks, OneDecimalSeparatorPerWindow) {
  Janela j;
  auto* grade = new QTableView(&j.form);
  auto* modelo = new QStandardItemModel(2, 1, grade);
  modelo->setHorizontalHeaderLabels({QStringLiteral("Peso")});
  // One decimal is accepted here because grids are exempt from the three-decimal rule; in a label
  // it would be a finding.
  modelo->setItem(0, 0, new QStandardItem(QStringLiteral("70,2")));
  modelo->setItem(1, 0, new QStandardItem(QStringLiteral("12,5")));
  for (int r = 0; r < 2; ++r) modelo->item(r, 0)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  grade->setModel(modelo);
  j.layout->addWidget(grade);
  EXPECT_TRUE(achados(j.form, "format").isEmpty());
  // Three decimals after a zero are certain, so this label breaks no rule alone and only adds "."
  // to the "," of the grid. The one finding is the window's.
  j.label(QStringLiteral("0.715"));
  const QStringList r = achados(j.form, "format");
  ASSERT_EQ(r.size(), 1);
  EXPECT_TRUE(r[0].contains(QLatin1String("decimal separators differ"))) << r[0].toStdString();
}

TEST(AuditChecks, AGridsNumbersStandRight) {
  Janela j;
  auto* grade = new QTableView(&j.form);
  grade->setObjectName(QStringLiteral("DBGrid1"));
  auto* modelo = new QStandardItemModel(1, 2, grade);
  modelo->setHorizontalHeaderLabels({QStringLiteral("Caixa"), QStringLiteral("Peso")});
  // Digits without a separator are taken as text, so this column may stand left and only "Peso" is
  // reported.
  modelo->setItem(0, 0, new QStandardItem(QStringLiteral("019000001")));
  modelo->setItem(0, 1, new QStandardItem(QStringLiteral("12.500")));
  grade->setModel(modelo);
  j.layout->addWidget(grade);
  const QStringList r = achados(j.form, "align");
  ASSERT_EQ(r.size(), 1) << r.join(u'\n').toStdString();
  EXPECT_TRUE(r[0].contains(QLatin1String("\"Peso\""))) << r[0].toStdString();
  modelo->item(0, 1)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  EXPECT_TRUE(achados(j.form, "align").isEmpty());
}

TEST(AuditChecks, AReadOnlyEditLooksSo) {
  Janela j;
  auto* e = new QLineEdit(QStringLiteral("OPER1"), &j.form);
  e->setObjectName(QStringLiteral("Edit1"));
  e->setReadOnly(true);
  j.layout->addWidget(e);
  EXPECT_EQ(achados(j.form, "editable").size(), 1);
  // The check compares Base with the application's default, so another background is enough to
  // clear the finding.
  ui::setBackground(e, e->palette().color(QPalette::Button));
  EXPECT_TRUE(achados(j.form, "editable").isEmpty());
}

TEST(AuditChecks, TheWindowWithItsTitleBarOnTheScreenAndCentredWhereItSaysSo) {
  const QRect area = QApplication::primaryScreen()->availableGeometry();
  {
    // As tall as the screen: its title bar and bottom edge are off it.
    Janela j;
    // The form alone fills the available height, so the frame around it must pass the edge.
    j.form.setMinimumHeight(area.height());
    j.form.show();
    QApplication::processEvents();
    j.form.move(0, 0);
    EXPECT_FALSE(achados(j.form, "screen").isEmpty());
  }
  {
    Janela j;
    j.form.setPosition(ui::Form::Position::ScreenCenter);
    EXPECT_TRUE(achados(j.form, "screen").isEmpty());
    EXPECT_TRUE(achados(j.form, "centre").isEmpty());
    // Off centre both ways, yet one finding: the check reports both offsets together.
    j.form.move(0, 0);
    EXPECT_EQ(achados(j.form, "centre").size(), 1);
  }
}

}  // namespace
