/*
 * Converts text to and from a named code page through iconv, with UTF-32LE as the form on the
 * other side. Both directions open a converter for one call, pass the whole input through
 * Iconv::run and close it when the object goes. Encoding feeds four bytes per character and
 * decoding feeds single bytes, which is why run is told how much input one failure costs.
 */
#include "system/codepage.h"

#include <errno.h>
#include <iconv.h>

#include <QList>

#include <algorithm>
#include <vector>

namespace sys {
namespace {

// glibc's converters (gconv), one conversion at a time.
class Iconv {
 public:
  Iconv(const QByteArray& to, const QByteArray& from) : cd_(::iconv_open(to.constData(), from.constData())) {}
  ~Iconv() {
    if (ok()) ::iconv_close(cd_);
  }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;
  // iconv_open reports failure as -1, not as null; such a descriptor must be neither used nor
  // closed.
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Converts in as a whole; on a unit it cannot convert, appends the
  // replacement and skips the `unit` bytes of that input.
  QByteArray run(const QByteArray& in, qsizetype unit, const QByteArray& replacement) {
    QByteArray out;
    std::vector<char> buf(4096);
    char* src = const_cast<char*>(in.constData());
    size_t left = size_t(in.size());
    while (left > 0) {
      char* dst = buf.data();
      size_t room = buf.size();
      const size_t r = ::iconv(cd_, &src, &left, &dst, &room);
      // Taken before the result is looked at: a call that fails may still have converted the input
      // before the failing unit.
      out.append(buf.data(), qsizetype(dst - buf.data()));
      if (r != size_t(-1)) continue;
      // The buffer is full, not the input wrong: src and left have moved on, so the next round
      // continues with an empty buffer.
      if (errno == E2BIG) continue;
      // EILSEQ or EINVAL: a unit that has no form on the other side.
      out += replacement;
      // The input can end in the middle of a unit; without the limit left would wrap around below
      // zero.
      const size_t skip = std::min(size_t(unit), left);
      src += skip;
      left -= skip;
      ::iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    }
    // A call without input writes what a stateful code page still needs to return to its initial
    // state.
    char* dst = buf.data();
    size_t room = buf.size();
    ::iconv(cd_, nullptr, nullptr, &dst, &room);
    out.append(buf.data(), qsizetype(dst - buf.data()));
    return out;
  }

 private:
  iconv_t cd_;
};

// UTF-32LE: one unit per character, no byte-order mark.
QByteArray utf32Name() { return QByteArrayLiteral("UTF-32LE"); }

QByteArray nameOf(const QString& codePage) { return codePage.trimmed().toUpper().toLatin1(); }

}  // namespace

bool isCodePage(const QString& codePage) {
  if (nameOf(codePage).isEmpty()) return false;
  Iconv c(nameOf(codePage), utf32Name());
  return c.ok();
}

QByteArray encodeCodePage(const QString& text, const QString& codePage) {
  if (nameOf(codePage).isEmpty()) return {};
  Iconv c(nameOf(codePage), utf32Name());
  if (!c.ok()) return {};
  // Surrogate pairs become one unit here, so a character beyond U+FFFF that cannot be converted
  // gives one "?", not two.
  const QList<uint> units = text.toUcs4();
  QByteArray in;
  in.reserve(units.size() * 4);
  // Lowest byte first: U+20AC goes in as AC 20 00 00.
  for (uint u : units)
    for (int k = 0; k < 4; ++k) in.append(char((u >> (8 * k)) & 0xFF));
  return c.run(in, 4, QByteArrayLiteral("?"));
}

QString decodeCodePage(const QByteArray& bytes, const QString& codePage) {
  if (nameOf(codePage).isEmpty()) return {};
  Iconv c(utf32Name(), nameOf(codePage));
  if (!c.ok()) return {};
  // U+FFFD in UTF-32LE; the length is given because the bytes contain zeros.
  const QByteArray replacement("\xFD\xFF\x00\x00", 4);
  const QByteArray out = c.run(bytes, 1, replacement);
  QList<uint> units;
  units.reserve(out.size() / 4);
  for (qsizetype i = 0; i + 3 < out.size(); i += 4)
    units << (uint(uchar(out[i])) | uint(uchar(out[i + 1])) << 8 | uint(uchar(out[i + 2])) << 16 |
              uint(uchar(out[i + 3])) << 24);
  return QString::fromUcs4(reinterpret_cast<const char32_t*>(units.constData()), units.size());
}

}  // namespace sys
