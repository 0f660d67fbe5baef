#pragma once
// Fonts, colours and the captioned panel of the screens.
#include <QColor>
#include <QFont>
#include <QFrame>
#include <QString>
#include <cstdint>

namespace ui {

class Label;

// A colour value as the screens store it: 0x00BBGGRR (191 is dark red).
QColor colorOf(std::uint32_t value);
inline constexpr std::uint32_t clDarkRed = 191;
inline constexpr std::uint32_t clWhite = 0xFFFFFF;
inline constexpr std::uint32_t clRed = 0x0000FF;

// Design heights are pixels at 96 dpi; the screens set sizes in points.
QFont verdana(int pointSize, bool bold = false);
QFont timesNewRoman(int pointSize, bool bold = false);
int pixelsToPoints(int pixels);

void setFontSize(QWidget* w, int points);
int fontSize(const QWidget* w);  // points
void setTextColor(QWidget* w, const QColor& c);
// A text colour that its background must not drown: where the background w
// sits on leaves it below readableContrast, w gets its own background in
// black or white, whichever reads best.
void setTextColorReadable(QWidget* w, const QColor& c);
// The background of w, in the colour its edits paint with as well (Base).
void setBackground(QWidget* w, const QColor& c);

// Contrast ratio of two colours (1 to 21) as the accessibility guidelines
// measure it, and the minimum a text keeps (red texts: 3).
double contrastRatio(const QColor& a, const QColor& b);
double readableContrast(const QColor& text);
// The colour w is painted on: its own filled background, else the nearest
// filled ancestor's, else its window's.
QColor backgroundOf(const QWidget* w);

// A panel with its own caption, centred (single line unless wordWrap).
class Panel : public QFrame {
  Q_OBJECT
 public:
  explicit Panel(QWidget* parent = nullptr);
  QString Caption() const;
  void setCaption(const QString& text);
  Label* captionLabel() const { return label_; }
  void setCaptionFont(const QFont& f);
  void setCaptionColor(const QColor& c);
  // Bevel: lowered, raised or none.
  enum class Bevel { None, Lowered, Raised };
  void setBevel(Bevel b);

 private:
  Label* label_;
};

}  // namespace ui
