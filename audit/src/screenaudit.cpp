/*
 * Walks a shown window widget by widget and records a Finding for each display rule it breaks.
 * Auditor::window lets the layout settle, then hands the window to a Visit that lasts one pass:
 * run checks the window itself, sends its visible descendants outside scroll areas to the check
 * for their class, and last compares the decimal separators noted on the way. The Visit appends
 * straight to the Auditor's findings_, which only grow. Exceptions are applied when faults() is
 * read, so findings() still holds the excused ones. The checks read real geometry, palette and
 * focus, so a window has to be shown first.
 */
#include "audit/screenaudit.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSet>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QTreeView>
#include <algorithm>
#include <cstdlib>
#include <optional>

#include "ui/form.h"
#include "ui/numedit.h"
#include "ui/style.h"
#include "ui/titlebar.h"

namespace screenaudit {

// The five texts go into one arg call, which substitutes in a single pass: a "%1" inside a detail
// stays as it is.
QString Finding::text() const {
  return QStringLiteral("%1 [%2] %3: %4 - %5").arg(state, window, control, check, detail);
}

QString withoutMnemonics(const QString& caption) {
  QString r;
  for (qsizetype i = 0; i < caption.size(); ++i) {
    // Drops the marker and takes the next character whatever it is, so "&&" gives one "&" and
    // "A&&B" gives "A&B". An "&" at the very end has nothing to mark and is kept.
    if (caption[i] == u'&' && i + 1 < caption.size()) ++i;
    r += caption[i];
  }
  return r;
}

namespace {

QString nameOf(const QWidget* w) {
  if (!w->objectName().isEmpty()) return w->objectName();
  // No name of its own: its class under its named parent.
  QString r = QString::fromLatin1(w->metaObject()->className());
  // The nearest named ancestor is used, giving for instance "pnlLote/QLabel". An exception for an
  // unnamed control has to be written in this form, and it then covers every unnamed control of
  // that class under the same name.
  for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
    if (!p->objectName().isEmpty()) return p->objectName() + u'/' + r;
  return r;
}

int widest(const QFontMetrics& fm, const QString& text) {
  int r = 0;
  // Each line is measured alone because horizontalAdvance takes its text as a single line and
  // would add the lines together.
  for (const QString& linha : text.split(u'\n')) r = std::max(r, fm.horizontalAdvance(linha));
  return r;
}

int tallest(const QFontMetrics& fm, const QString& text) {
  const int n = int(text.count(u'\n')) + 1;
  // The leading counts only between lines: with a height of 15 and a spacing of 17, three lines
  // need 15 + 2 * 17 = 49 px.
  return fm.height() + (n - 1) * fm.lineSpacing();
}

// Looks at ancestors only, so a scroll area is itself audited while its viewport, headers and
// contents are not. The climb stops at the window, which does not count even if it scrolls.
bool insideScrolled(const QWidget* w, const QWidget* window) {
  for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
    if (qobject_cast<const QAbstractScrollArea*>(p)) return true;
  return false;
}

// A number as a screen writes it: digits, maybe groups, maybe decimals.
const QRegularExpression& numeroExpr() {
  // The first alternative takes grouped numbers such as "1.234.567,89", the second plain ones such
  // as "1234.5", whose four digits the first refuses. The sign may be a hyphen or U+2212.
  static const QRegularExpression e(QStringLiteral("^[-\u2212]?\\d{1,3}(?:[.,]\\d{3})*(?:[.,]\\d+)?$|^[-\u2212]?\\d+(?:[.,]\\d+)?$"));
  return e;
}

// The decimal separator of a number text, and how many decimals follow it;
// none when the text has no decimals or may be read either way ("1.234").
struct Decimais {
  QChar separador;
  int casas = 0;
};
std::optional<Decimais> decimaisDe(const QString& texto) {
  const QString t = texto.trimmed();
  if (!numeroExpr().match(t).hasMatch()) return std::nullopt;
  const qsizetype ponto = t.lastIndexOf(u'.'), virgula = t.lastIndexOf(u',');
  if (ponto < 0 && virgula < 0) return std::nullopt;
  // When both separators appear the last one is the decimal: "1.234,56" gives "," with 2 decimals.
  const qsizetype ultimo = std::max(ponto, virgula);
  const QChar sep = t.at(ultimo);
  if (ponto >= 0 && virgula >= 0) return Decimais{sep, int(t.size() - ultimo - 1)};
  if (t.count(sep) > 1) return std::nullopt;  // groups only
  const int casas = int(t.size() - ultimo - 1);
  QString inteiro = t.left(ultimo);
  inteiro.remove(u'-').remove(QChar(0x2212));
  // Three digits after a single separator could be a group, so "70.050" gives none. Only a whole
  // part of exactly "0" settles it, since no group follows a lone zero: "0.715" and "-0.150" give
  // 3 decimals. The sign is removed first for that comparison.
  if (casas == 3 && inteiro != u"0") return std::nullopt;  // a group or three decimals
  return Decimais{sep, casas};
}

// Dates as the stations write them: day/month/year, a time only when it is
// not midnight.
bool dataForaDoFormato(const QString& texto, QString& porque) {
  // Not anchored to the ends, so a date inside a longer text is found too.
  static const QRegularExpression iso(QStringLiteral("\\b\\d{4}-\\d{2}-\\d{2}\\b"));
  static const QRegularExpression meiaNoite(QStringLiteral("\\d{2}/\\d{2}/\\d{4} 00:00(:00)?\\b"));
  // Year first is tested before midnight, so "2026-12-17 00:00:00" gives one reason, not two.
  // porque is written only when the result is true.
  if (iso.match(texto).hasMatch()) {
    porque = QStringLiteral("a date written year first");
    return true;
  }
  if (meiaNoite.match(texto).hasMatch()) {
    porque = QStringLiteral("a date with the time of midnight");
    return true;
  }
  return false;
}

// One pass over one window. separadores_ gathers over the whole window, so a Visit must not be
// reused for another one.
class Visit {
 public:
  Visit(const QString& state, QWidget* window, std::vector<Finding>& out)
      : state_(state), window_(window), out_(out) {}

  void add(const QWidget* w, const char* check, const QString& detail) {
    // The control goes through nameOf but the window gives its bare object name. A finding about a
    // named window therefore carries that name in both fields, and its exception has to repeat it.
    out_.push_back({state_, window_->objectName(), nameOf(w), QString::fromLatin1(check), detail});
  }

  // A text the operator reads: dates in the stations' form; a number's
  // decimal separator noted for the window; in labels and edits a weight's
  // three decimals (grids keep the format of their columns).
  void format(const QWidget* w, const QString& texto, bool grade) {
    QString porque;
    if (dataForaDoFormato(texto, porque)) add(w, "format", QStringLiteral("\"%1\": %2").arg(texto, porque));
    const std::optional<Decimais> d = decimaisDe(texto);
    // A text without decimals, or one that may be read either way, stops here: "70.050" neither
    // counts as a separator seen nor fails the three decimals.
    if (!d) return;
    // A later text with the same separator replaces the earlier one, so the final message quotes
    // the last place each was seen.
    separadores_[d->separador] = nameOf(w) + QStringLiteral(" \"") + texto.trimmed() + u'"';
    if (!grade && d->casas != 3)
      add(w, "format", QStringLiteral("\"%1\" has %2 decimals, a weight has 3").arg(texto.trimmed()).arg(d->casas));
  }

  void fitsLine(const QWidget* w, const QFont& font, const QString& text, const QRect& room) {
    if (text.trimmed().isEmpty()) return;
    const QFontMetrics fm(font);
    const int largura = widest(fm, text), altura = tallest(fm, text);
    if (largura > room.width())
      add(w, "fits", QStringLiteral("\"%1\" needs %2 px, has %3").arg(text).arg(largura).arg(room.width()));
    // One pixel of excess height is let through: in 20 px a text of 21 passes and one of 22 is
    // reported. Width has no such allowance.
    if (altura > room.height() + 1)
      add(w, "height",
          QStringLiteral("\"%1\" needs %2 px high, has %3").arg(text).arg(altura).arg(room.height()));
  }

  void contrast(const QWidget* w, const QColor& text, const QColor& fundo) {
    // Disabled controls are left out, as they are greyed on purpose.
    if (!w->isEnabled()) return;
    const double r = ui::contrastRatio(text, fundo);
    if (r < ui::readableContrast(text))
      add(w, "contrast", QStringLiteral("%1 on %2: %3:1").arg(text.name(), fundo.name()).arg(r, 0, 'f', 2));
  }

  void label(QLabel* l) {
    if (!l->pixmap().isNull() || l->text().isEmpty()) return;
    // QLabel treats "&" as an accelerator only when it has a buddy. Without one the character is
    // drawn, so the text is measured with it and reported just below.
    const QString t = l->buddy() ? withoutMnemonics(l->text()) : l->text();
    if (!l->buddy() && l->text().contains(u'&'))
      add(l, "ampersand", QStringLiteral("\"%1\" shows its \"&\"").arg(l->text()));
    QRect room = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
    if (l->wordWrap()) {
      const QFontMetrics fm(l->font());
      // The rectangle is given a height no text reaches, so only the width makes it wrap. The
      // result is wider than the room only when a single word cannot be broken.
      const QRect need =
          fm.boundingRect(QRect(0, 0, room.width(), 1 << 20), int(l->alignment()) | Qt::TextWordWrap, t);
      if (need.width() > room.width())
        add(l, "fits", QStringLiteral("a word of \"%1\" is wider than %2 px").arg(t).arg(room.width()));
      if (need.height() > room.height() + 1)
        add(l, "height",
            QStringLiteral("\"%1\" wrapped needs %2 px high, has %3")
                .arg(t)
                .arg(need.height())
                .arg(room.height()));
    } else {
      fitsLine(l, l->font(), t, room);
    }
    if (!t.trimmed().isEmpty()) contrast(l, l->palette().color(l->foregroundRole()), ui::backgroundOf(l));
    format(l, t, false);
  }

  void button(QAbstractButton* b) {
    const QString t = withoutMnemonics(b->text());
    if (t.trimmed().isEmpty()) return;
    QRect room = b->rect();
    // Starts from what lies behind the button. Only the kinds below that paint their own face
    // change it to the palette's Button colour.
    QColor fundo = ui::backgroundOf(b);
    if (qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b)) {
      const bool check = qobject_cast<QCheckBox*>(b);
      const int indicador =
          b->style()->pixelMetric(check ? QStyle::PM_IndicatorWidth : QStyle::PM_ExclusiveIndicatorWidth,
                                  nullptr, b) +
          b->style()->pixelMetric(
              check ? QStyle::PM_CheckBoxLabelSpacing : QStyle::PM_RadioButtonLabelSpacing, nullptr, b);
      // The indicator and its spacing come off the left side only: 13 + 6 px would leave 81 of a
      // 100 px check box for its text.
      room.setLeft(room.left() + indicador);
    } else if (auto* p = qobject_cast<QPushButton*>(b)) {
      // An allowance for the border: an 80x25 button keeps 74x21 for its text.
      room.adjust(3, 2, -3, -2);
      if (!p->isFlat()) fundo = b->palette().color(QPalette::Button);
    } else {
      room.adjust(2, 2, -2, -2);
      auto* tb = qobject_cast<QToolButton*>(b);
      if (tb && !tb->autoRaise()) fundo = b->palette().color(QPalette::Button);
    }
    fitsLine(b, b->font(), t, room);
    contrast(b, b->palette().color(b->foregroundRole()), fundo);
  }

  // An edit shows its value and a digit's height.
  void field(QWidget* w, const QString& valor, int reserva) {
    const QFontMetrics fm(w->font());
    const int alto = fm.height() + 4;
    if (w->height() < alto)
      add(w, "height", QStringLiteral("%1 px high, its text needs %2").arg(w->height()).arg(alto));
    // reserva is the width the control keeps from its text; control passes 8 for an edit, 28 for a
    // combo box and 24 for a spin box. A combo box 100 px wide thus has 72 for its value. An empty
    // value leaves only the height check.
    if (!valor.isEmpty() && fm.horizontalAdvance(valor) > w->width() - reserva)
      add(w, "fits",
          QStringLiteral("\"%1\" needs %2 px, has %3")
              .arg(valor)
              .arg(fm.horizontalAdvance(valor))
              .arg(w->width() - reserva));
  }

  void grid(QAbstractItemView* v) {
    // Column numbers start again with each grid, so what an earlier grid reported must not silence
    // this one.
    alinhadas_.clear();
    QHeaderView* h = nullptr;
    if (auto* t = qobject_cast<QTableView*>(v)) h = t->horizontalHeader();
    if (auto* t = qobject_cast<QTreeView*>(v)) h = t->header();
    auto* m = v->model();
    // A view with no header, such as a list, or with a hidden one is left whole: without section
    // widths there is nothing to measure its cells against.
    if (!h || !m || h->isHidden()) return;
    const QFontMetrics cabeca(h->font()), celula(v->font());
    // Only the first 30 rows are read, which bounds the work on a long model.
    const int linhas = std::min(m->rowCount(), 30);
    for (int c = 0; c < m->columnCount(); ++c) {
      if (h->isSectionHidden(c) || h->sectionSize(c) <= 0) continue;
      const QString titulo = m->headerData(c, Qt::Horizontal).toString();
      const int largura = h->sectionSize(c);
      if (cabeca.horizontalAdvance(titulo) + 8 > largura)
        add(v, "fits",
            QStringLiteral("column %1 \"%2\" needs %3 px, has %4")
                .arg(c)
                .arg(titulo)
                .arg(cabeca.horizontalAdvance(titulo) + 8)
                .arg(largura));
      for (int r = 0; r < linhas; ++r) {
        const QString valor = m->index(r, c).data().toString();
        format(v, valor, true);
        // A quantity or weight (a box number is text, as its column says).
        const bool numero = numeroExpr().match(valor.trimmed()).hasMatch() &&
                            (valor.contains(u'.') || valor.contains(u','));
        // A cell that gives no alignment reads as 0 and counts as left. alinhadas_ keeps this to
        // one finding per column.
        if (numero && !alinhadas_.contains(c) &&
            !(Qt::Alignment(m->index(r, c).data(Qt::TextAlignmentRole).toInt()) & Qt::AlignRight)) {
          alinhadas_ << c;
          add(v, "align",
              QStringLiteral("column %1 \"%2\": the number \"%3\" stands left").arg(c).arg(titulo, valor));
        }
        if (celula.horizontalAdvance(valor) + 6 > largura) {
          add(v, "fits",
              QStringLiteral("column %1 \"%2\" row %3 \"%4\" needs %5 px, has %6")
                  .arg(c)
                  .arg(titulo)
                  .arg(r)
                  .arg(valor)
                  .arg(celula.horizontalAdvance(valor) + 6)
                  .arg(largura));
          // The first cell too wide ends the column, so later rows get no "format" or "align"
          // check either.
          break;
        }
      }
    }
  }

  // The first class that matches decides, and a widget of none of these classes gets no check of
  // its own.
  void control(QWidget* w) {
    if (auto* l = qobject_cast<QLabel*>(w)) return label(l);
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return button(b);
    if (auto* g = qobject_cast<QGroupBox*>(w)) {
      const QString t = withoutMnemonics(g->title());
      if (!t.isEmpty() && QFontMetrics(g->font()).horizontalAdvance(t) > g->width() - 12)
        add(g, "fits", QStringLiteral("title \"%1\" wider than %2 px").arg(t).arg(g->width() - 12));
      return;
    }
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
      // The edit inside a spin box or combo box is skipped because its owner is checked below with
      // its own reserve.
      if (qobject_cast<QAbstractSpinBox*>(e->parentWidget()) || qobject_cast<QComboBox*>(e->parentWidget()))
        return;
      // A masked edit is passed as empty, so its text is neither measured nor written into a
      // finding.
      field(e, e->echoMode() == QLineEdit::Normal ? e->text() : QString(), 8);
      if (e->isEnabled()) contrast(e, e->palette().color(QPalette::Text), e->palette().color(QPalette::Base));
      // A number edit without the focus draws its value, not its text.
      auto* numero = qobject_cast<ui::TNumEdit*>(e);
      if (e->echoMode() == QLineEdit::Normal)
        format(e, numero && !numero->hasFocus() ? numero->DisplayText() : e->text(), false);
      // An edit the operator cannot type in does not look like one he can.
      if (e->isEnabled() && e->isReadOnly() &&
          e->palette().color(QPalette::Base) == QApplication::palette(e).color(QPalette::Base))
        add(e, "editable", QStringLiteral("read-only, painted as an edit one types in"));
      return;
    }
    if (auto* c = qobject_cast<QComboBox*>(w)) return field(c, c->currentText(), 28);
    if (auto* s = qobject_cast<QAbstractSpinBox*>(w)) return field(s, s->text(), 24);
    if (auto* v = qobject_cast<QAbstractItemView*>(w)) return grid(v);
  }

  void run(const QString& title) {
    const Qt::WindowFlags f = window_->windowFlags();
    if (!(f & Qt::FramelessWindowHint)) {
      const QString t = window_->windowTitle();
      // A missing caption is reported alone, the comparison with title coming only after it. An
      // object or class name left as caption counts as missing.
      if (t.isEmpty() || t == window_->objectName() || t.startsWith(QLatin1String("<Inserir")) ||
          t == QLatin1String(window_->metaObject()->className()))
        add(window_, "title", QStringLiteral("no caption (\"%1\")").arg(t));
      else if (!title.isEmpty() && t != title)
        add(window_, "title", QStringLiteral("\"%1\", the screen's caption is \"%2\"").arg(t, title));
      // The title bar holds the caption beside its icon and buttons.
      const int largura = ui::titleBarWidth(t, ui::windowFrame(window_).top());
      if (largura > window_->width())
        add(window_, "title",
            QStringLiteral("\"%1\" needs %2 px of title bar, the window is %3 wide")
                .arg(t)
                .arg(largura)
                .arg(window_->width()));
    }
    if (QScreen* s = window_->screen()) {
      const QRect area = s->availableGeometry();
      // With the window manager's title bar and borders.
      const QRect moldura = ui::frameRect(window_);
      const QString onde = QStringLiteral("with its frame at %1,%2 %3x%4")
                               .arg(moldura.x())
                               .arg(moldura.y())
                               .arg(moldura.width())
                               .arg(moldura.height());
      if (!area.contains(moldura))
        add(window_, "screen", onde + QStringLiteral(", the screen is %1x%2").arg(area.width()).arg(area.height()));
      auto* form = qobject_cast<ui::Form*>(window_);
      const QPoint desvio = moldura.center() - area.center();
      // A frame larger than the area is not judged here, since the "screen" check has already
      // reported it. Two pixels either way are allowed for rounding. A negative offset in the
      // message means left or up.
      if (form && form->position() == ui::Form::Position::ScreenCenter && moldura.width() <= area.width() &&
          moldura.height() <= area.height() && (std::abs(desvio.x()) > 2 || std::abs(desvio.y()) > 2))
        add(window_, "centre",
            onde + QStringLiteral(", %1 px right and %2 px down of the middle").arg(desvio.x()).arg(desvio.y()));
    }
    const QRect janela = window_->rect();
    for (QWidget* w : window_->findChildren<QWidget*>()) {
      // isVisibleTo asks whether the widget would show with the window, so one under a hidden
      // panel is skipped. The window() test leaves out child dialogs, which are windows of their
      // own.
      if (w->window() != window_ || !w->isVisibleTo(window_) || w->width() <= 0 || w->height() <= 0) continue;
      const bool rolado = insideScrolled(w, window_);
      // Scrolled content may rightly lie beyond the visible edge, so it gets neither the bounds
      // check nor its control check.
      if (!rolado) {
        const QRect r(w->mapTo(window_, QPoint(0, 0)), w->size());
        const QWidget* pai = w->parentWidget();
        // At most one "outside" finding per control: the window's edge goes first, in window
        // coordinates, then the parent's, where geometry() is already relative to it.
        if (!janela.contains(r))
          add(w, "outside",
              QStringLiteral("at %1,%2 %3x%4, the window is %5x%6")
                  .arg(r.x())
                  .arg(r.y())
                  .arg(r.width())
                  .arg(r.height())
                  .arg(janela.width())
                  .arg(janela.height()));
        else if (pai && pai != window_ && !pai->rect().contains(w->geometry()))
          // Cut by the panel it stands in, wherever that panel is.
          add(w, "outside",
              QStringLiteral("at %1,%2 %3x%4 in %5, which is %6x%7")
                  .arg(w->x())
                  .arg(w->y())
                  .arg(w->width())
                  .arg(w->height())
                  .arg(nameOf(pai))
                  .arg(pai->width())
                  .arg(pai->height()));
        control(w);
      }
    }
    // Has to wait for the whole loop. The number pattern admits only "." and ",", so two entries
    // are always these two.
    if (separadores_.size() > 1)
      add(window_, "format",
          QStringLiteral("decimal separators differ: %1 and %2")
              .arg(separadores_.value(u'.'), separadores_.value(u',')));
  }

 private:
  QString state_;
  QWidget* window_;
  std::vector<Finding>& out_;
  QHash<QChar, QString> separadores_;  // decimal separator -> where it was seen
  QSet<int> alinhadas_;                // grid columns already reported
};

bool matches(const char* pattern, const QString& v) {
  // The whole name has to match, case included; "*" is the only wildcard.
  return QLatin1String(pattern) == QLatin1String("*") || v == QLatin1String(pattern);
}

}  // namespace

// The exceptions keep bare char pointers, so their texts must outlive the Auditor, as string
// literals do.
Auditor::Auditor(const QString& folder, std::vector<Exception> exceptions)
    : folder_(folder), exceptions_(std::move(exceptions)) {
  QDir().mkpath(folder_);
}

void Auditor::window(const QString& state, QWidget* w, const QString& title) {
  if (!w) return;
  // A layout request climbs one parent per round: the window as it settles.
  for (int i = 0; i < 8; ++i) {
    // Layout requests are delivered first and for all objects; processEvents then handles what
    // they caused. Auditing earlier would measure sizes about to change.
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QApplication::processEvents();
  }
  Visit(state, w, findings_).run(title);
  QString arquivo = state;
  // A run of other characters becomes one "_", so "saldo produção" is saved as "saldo_produ_o".
  // States that differ only in such characters share a file, and the later overwrites the earlier.
  arquivo.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_.-]+")), QStringLiteral("_"));
  w->grab().save(folder_ + u'/' + arquivo + QStringLiteral(".png"));
  // Under a real window system (and its manager) the whole screen as well,
  // with the window's border.
  if (qEnvironmentVariableIsSet("KOVAR_AUDIT_WHOLE_SCREEN") && w->screen())
    w->screen()->grabWindow(0).save(folder_ + u'/' + arquivo + QStringLiteral("-screen.png"));
  states_ << state;
}

void Auditor::screen(const QString& state) {
  // Passes no title, so captions are only checked for presence. Tooltips, popups and windows
  // marked as not shown on screen are left out.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && !w->testAttribute(Qt::WA_DontShowOnScreen) && w->windowType() != Qt::ToolTip &&
        w->windowType() != Qt::Popup)
      window(state + u'-' + w->objectName(), w);
}

bool Auditor::excused(const Finding& f) const {
  return std::any_of(exceptions_.begin(), exceptions_.end(), [&f](const Exception& e) {
    // All three parts must match. The check is compared literally, so "*" excuses nothing there.
    return matches(e.window, f.window) && matches(e.control, f.control) && QLatin1String(e.check) == f.check;
  });
}

// Filtered afresh on each call over all findings so far, leaving findings_ as it is.
std::vector<Finding> Auditor::faults() const {
  std::vector<Finding> r;
  for (const auto& f : findings_)
    if (!excused(f)) r.push_back(f);
  return r;
}

}  // namespace screenaudit
