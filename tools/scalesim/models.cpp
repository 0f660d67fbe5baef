/*
 * Turns one reading into the bytes an indicator of each model sends, and one weight into the line
 * of a scale file. The formatters share two helpers: impliedDigits() writes a bare integer without
 * a sign, pointed() writes a decimal point and keeps the sign. formatterForModel() picks a
 * formatter by name, and writeScaleFile() puts the line from scaleFileLine() on disk.
 */
#include "models.h"

#include <QSaveFile>
#include <cmath>

namespace scalesim {

namespace {

// The size of w in digits with implied decimals, zero-padded to width.
QByteArray impliedDigits(double w, int decimals, int width) {
  // Rounded before the cast, which only cuts: 12.345 with 3 decimals gives 12345, then "012345" at
  // width 6. A longer number is not shortened.
  const double scaled = std::round(std::fabs(w) * std::pow(10.0, decimals));
  QByteArray d = QByteArray::number(static_cast<qlonglong>(scaled));
  if (d.size() < width) d.prepend(QByteArray(width - d.size(), '0'));
  return d;
}

// w with "." and decimals, zero-padded (after a sign) to width.
QByteArray pointed(double w, int decimals, int width) {
  QByteArray d = QByteArray::number(std::fabs(w), 'f', decimals);
  // The sign takes one place of the width: -1.5 at width 7 with 3 decimals becomes "01.500" and
  // then "-01.500".
  const int room = width - (w < 0 ? 1 : 0);
  if (d.size() < room) d.prepend(QByteArray(room - d.size(), '0'));
  if (w < 0) d.prepend('-');
  return d;
}

}  // namespace

QByteArray LiderFormatter::format(const Reading& r) const {
  const Layout& l = layout_;
  return QByteArray(1, l.start) + pointed(r.weight, l.decimals, l.width) +
         (r.stable ? l.stable : l.oscillating) + QByteArray(1, l.end);
}

QByteArray ToledoFormatter::format(const Reading& r) const {
  const Layout& l = layout_;
  return QByteArray(1, l.start) + l.status + (r.stable ? l.stable : l.oscillating) + ' ' +
         impliedDigits(r.weight, l.decimals, 6) + l.end;
}

QByteArray LibratekFormatter::format(const Reading& r) const {
  const Layout& l = layout_;
  QByteArray line(1, r.stable ? l.stable : l.oscillating);
  // 1 mark + 17 blanks + 7 characters of weight make the 25.
  line += QByteArray(17, ' ');
  line += pointed(r.weight, l.decimals, 7);
  return QByteArray(1, l.start) + line + l.end;
}

QByteArray DigitronFormatter::format(const Reading& r) const {
  const Layout& l = layout_;
  QByteArray digits = impliedDigits(r.weight, l.decimals, l.width);
  // -1.5 gives "001500", then "-01500", so the width holds.
  if (r.weight < 0) digits = '-' + digits.right(l.width - 1);
  return QByteArray(1, l.start) + (r.stable ? l.stable : l.oscillating) + digits + l.end;
}

QStringList knownModels() {
  return {QStringLiteral("LIDER"), QStringLiteral("TOLEDO"), QStringLiteral("LIBRATEK"),
          QStringLiteral("DIGITRON"), QStringLiteral("GENERIC")};
}

std::unique_ptr<FrameFormatter> formatterForModel(const QString& model) {
  const QString m = model.trimmed().toUpper();
  if (m == u"LIDER") return std::make_unique<LiderFormatter>();
  if (m == u"TOLEDO") return std::make_unique<ToledoFormatter>();
  if (m == u"LIBRATEK") return std::make_unique<LibratekFormatter>();
  if (m == u"DIGITRON") return std::make_unique<DigitronFormatter>();
  if (m == u"GENERIC") return std::make_unique<GenericFormatter>();
  return nullptr;
}

QByteArray scaleFileLine(const QString& model, double weight, bool processT) {
  const QString m = model.trimmed().toUpper();
  // 12.3 gives "PB:001230", or "PB:000123" with processT.
  if (m == u"TOLEDO") return "PB:" + impliedDigits(weight, processT ? 1 : 2, 6) + "\r\n";
  if (m == u"LIDER" || m == u"DIGITRON") return pointed(weight, 3, 8) + "\r\n";
  return {};
}

bool writeScaleFile(const QString& path, const QString& model, double weight, bool processT) {
  const QByteArray line = scaleFileLine(model, weight, processT);
  if (line.isEmpty()) return false;
  QSaveFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return false;
  f.write(line);
  // commit() renames the finished temporary file over path and fails if the write did, so write()
  // needs no check of its own.
  return f.commit();
}

}  // namespace scalesim
