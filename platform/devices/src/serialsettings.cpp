/*
 * Translates serial line settings to and from the text of an INI section. Loading starts from a
 * base, and each reader overwrites its field only when it understands the text, so missing or
 * unknown values keep the base. Saving loads the file, sets its own keys in it and writes it back,
 * using toText() for spellings that the readers accept.
 */
#include <QStringList>

#include "devices/serialport.h"
#include "rtl/strings.h"
#include "system/inifile.h"

namespace devices {
namespace {

// "br9600" -> "9600", "prOdd" -> "Odd": values of older files carry a prefix.
QString bare(QString v, const char* prefix) {
  // Blanks go first, or a prefix behind them would not be recognised. The names accepted by the
  // readers must not begin with their own prefix, since it would be cut off them too.
  v = rtl::Trim(v);
  if (v.startsWith(QLatin1String(prefix), Qt::CaseInsensitive)) v = v.mid(static_cast<int>(qstrlen(prefix)));
  return v;
}

// "br4800" gives 4800; "fast" does not parse and "0" is not positive, so both leave out as it was.
void readBaud(const QString& v, int& out) {
  bool ok = false;
  const int n = bare(v, "br").toInt(&ok);
  if (ok && n > 0) out = n;
}

void readDataBits(const QString& v, int& out) {
  static const QStringList words = {QStringLiteral("Five"), QStringLiteral("Six"), QStringLiteral("Seven"),
                                    QStringLiteral("Eight")};
  const QString b = bare(v, "db");
  bool ok = false;
  int n = b.toInt(&ok);
  // Runs only if the text was not a number. "dbSeven" is cut to "Seven", found at index 2, and 2 +
  // 5 gives 7 bits.
  for (qsizetype k = 0; !ok && k < words.size(); ++k) {
    if (words[k].compare(b, Qt::CaseInsensitive) == 0) {
      n = static_cast<int>(k) + 5;
      ok = true;
    }
  }
  if (ok && n >= 5 && n <= 8) out = n;
}

void readStopBits(const QString& v, StopBits& out) {
  // Accepts a decimal comma: "1,5" is compared as "1.5".
  const QString b = bare(v, "sb").replace(QLatin1Char(','), QLatin1Char('.'));
  if (b == QLatin1String("1") || b.compare(QLatin1String("OneStopBit"), Qt::CaseInsensitive) == 0)
    out = StopBits::One;
  else if (b == QLatin1String("1.5") || b.compare(QLatin1String("One5StopBits"), Qt::CaseInsensitive) == 0)
    out = StopBits::OneAndHalf;
  else if (b == QLatin1String("2") || b.compare(QLatin1String("TwoStopBits"), Qt::CaseInsensitive) == 0)
    out = StopBits::Two;
}

void readParity(const QString& v, Parity& out) {
  const QString b = bare(v, "pr");
  static const std::pair<const char*, Parity> names[] = {
      {"None", Parity::None}, {"Even", Parity::Even}, {"Odd", Parity::Odd},
      {"Mark", Parity::Mark}, {"Space", Parity::Space}};
  for (const auto& [n, p] : names)
    if (b.compare(QLatin1String(n), Qt::CaseInsensitive) == 0) out = p;
}

void readFlow(const QString& v, FlowControl& out) {
  const QString b = bare(v, "fc");
  if (b.compare(QLatin1String("None"), Qt::CaseInsensitive) == 0) out = FlowControl::None;
  if (b.compare(QLatin1String("Hardware"), Qt::CaseInsensitive) == 0) out = FlowControl::Hardware;
  if (b.compare(QLatin1String("Software"), Qt::CaseInsensitive) == 0) out = FlowControl::Software;
}

}  // namespace

// These words must stay among those readParity() accepts, or a saved file would not load back the
// same. A value outside the enum gives an empty string.
QString toText(Parity p) {
  switch (p) {
    case Parity::None: return QStringLiteral("None");
    case Parity::Even: return QStringLiteral("Even");
    case Parity::Odd: return QStringLiteral("Odd");
    case Parity::Mark: return QStringLiteral("Mark");
    case Parity::Space: return QStringLiteral("Space");
  }
  return {};
}

QString toText(FlowControl f) {
  switch (f) {
    case FlowControl::None: return QStringLiteral("None");
    case FlowControl::Hardware: return QStringLiteral("Hardware");
    case FlowControl::Software: return QStringLiteral("Software");
  }
  return {};
}

QString toText(StopBits s) {
  switch (s) {
    case StopBits::One: return QStringLiteral("1");
    case StopBits::OneAndHalf: return QStringLiteral("1.5");
    case StopBits::Two: return QStringLiteral("2");
  }
  return {};
}

// Returns nullopt if the file cannot be loaded or lacks the section. Values that cannot be read
// are no failure; they leave what base holds.
std::optional<SerialSettings> SerialSettings::load(const QString& file, const QString& section,
                                                   const SerialSettings& base) {
  const std::optional<sys::IniFile> ini = sys::IniFile::load(file);
  if (!ini || !ini->hasSection(section)) return std::nullopt;
  SerialSettings s = base;
  const auto text = [&](const char* key) {
    // A missing key becomes an empty text, which none of the readers accepts, so the base value
    // stays.
    return ini->value(section, QLatin1String(key)).value_or(QString());
  };
  // Unlike the other keys, a Port entry that is present but empty does replace the base value.
  if (const auto port = ini->value(section, QStringLiteral("Port"))) s.port = *port;
  readBaud(text("BaudRate"), s.baudRate);
  readDataBits(text("DataBits"), s.dataBits);
  readStopBits(text("StopBits"), s.stopBits);
  readParity(text("Parity"), s.parity);
  readFlow(text("FlowControl"), s.flowControl);
  const QString dn = text("DiscardNull");
  // Once the key has text, anything but "1" or "true" means off: "yes" turns discarding off even
  // if base has it on.
  if (!dn.isEmpty())
    s.discardNull = dn == QLatin1String("1") || dn.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
  return s;
}

std::optional<SerialSettings> SerialSettings::load(const QString& file, const QString& section) {
  return load(file, section, SerialSettings{});
}

bool SerialSettings::save(const QString& file, const QString& section) const {
  // Loading first is what keeps the other sections and keys of a shared file when this section is
  // written.
  std::optional<sys::IniFile> ini = sys::IniFile::load(file);
  if (!ini) return false;
  ini->setValue(section, QStringLiteral("Port"), port);
  ini->setValue(section, QStringLiteral("BaudRate"), QString::number(baudRate));
  ini->setValue(section, QStringLiteral("DataBits"), QString::number(dataBits));
  ini->setValue(section, QStringLiteral("StopBits"), toText(stopBits));
  ini->setValue(section, QStringLiteral("Parity"), toText(parity));
  ini->setValue(section, QStringLiteral("FlowControl"), toText(flowControl));
  ini->setValue(section, QStringLiteral("DiscardNull"),
                discardNull ? QStringLiteral("1") : QStringLiteral("0"));
  return ini->save(file);
}

}  // namespace devices
