#pragma once
// The indicator models the label screen reads by name (LIDER, TOLEDO,
// LIBRATEK, DIGITRON) as frame formatters, and the scale file that a scale
// program rewrites with the current weight. Each layout says which station
// parameters read it back (start and end characters, stable and oscillation
// marks, positions, decimals).
#include <QByteArray>
#include <QString>
#include <memory>

#include "scalesim.h"

namespace scalesim {

// start + weight ("012.345": width characters, "." and decimals) + status
// character + end. Read with CaracterInicio/CaracterFim = start/end and
// CaracterOsc = oscillating (unconfigured stations: STX, ETX and "I").
class LiderFormatter : public FrameFormatter {
 public:
  struct Layout {
    char start = '\x02';
    char end = '\x03';
    int width = 7;
    int decimals = 3;
    char stable = 'E';
    char oscillating = 'I';
  };
  LiderFormatter() = default;
  explicit LiderFormatter(Layout l) : layout_(l) {}
  QByteArray format(const Reading& r) const override;

 private:
  Layout layout_;
};

// start + one status byte + mark + " " + 6 digits with implied decimals +
// end; the mark is CaracterEstab or CaracterOsc. Unconfigured stations read
// 2 decimals. The digits carry no sign: a negative load reads as its size.
class ToledoFormatter : public FrameFormatter {
 public:
  struct Layout {
    char start = '\x02';
    char end = '\x03';
    char status = '0';
    int decimals = 2;
    char stable = 'E';
    char oscillating = 'I';
  };
  ToledoFormatter() = default;
  explicit ToledoFormatter(Layout l) : layout_(l) {}
  QByteArray format(const Reading& r) const override;

 private:
  Layout layout_;
};

// start + 25 characters + end: the mark at the first (CaracterEstab only
// when stable), blanks up to the 18th, the weight "012.345" (7 characters,
// as written) in the 19th to 25th. The screen reads stable lines only.
class LibratekFormatter : public FrameFormatter {
 public:
  struct Layout {
    char start = '\x02';
    char end = '\x03';
    int decimals = 3;
    char stable = 'E';
    char oscillating = 'I';
  };
  LibratekFormatter() = default;
  explicit LibratekFormatter(Layout l) : layout_(l) {}
  QByteArray format(const Reading& r) const override;

 private:
  Layout layout_;
};

// start + status + weight digits (width, implied decimals) + end, counted
// from the start character: PosicoesInicioEstab 2, PosicoesInicioPeso 3,
// TamanhoString width. A negative load writes "-" before the digits in
// place of the first digit.
class DigitronFormatter : public FrameFormatter {
 public:
  struct Layout {
    char start = '\x02';
    char end = '\x03';
    int width = 6;
    int decimals = 3;
    char stable = 'E';
    char oscillating = 'I';
  };
  DigitronFormatter() = default;
  explicit DigitronFormatter(Layout l) : layout_(l) {}
  QByteArray format(const Reading& r) const override;

 private:
  Layout layout_;
};

// The formatter of a model by its name (trimmed, any case): LIDER, TOLEDO,
// LIBRATEK, DIGITRON, GENERIC (the station's own layout); null otherwise.
std::unique_ptr<FrameFormatter> formatterForModel(const QString& model);
QStringList knownModels();

// The scale file's first line per model: TOLEDO "PB:" + 6 digits (weight x
// 100, or x 10 for a line whose process letter is T), LIDER and DIGITRON
// the weight in 8 characters ("0012.345").
QByteArray scaleFileLine(const QString& model, double weight, bool processT = false);

// Rewrites the scale file whole (a reader never sees half a line); false
// when the model is unknown or the file cannot be written.
bool writeScaleFile(const QString& path, const QString& model, double weight, bool processT = false);

}  // namespace scalesim
