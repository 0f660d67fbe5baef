#pragma once
// The station map: an admin-owned INI file that turns the port names of the
// screens (COM3, LPT1, ZEBRA1, ...) into devices. A name that is not in the
// map never reaches a device: it is not a path.
//
// File: KOVAR_STATION_MAP, else <station folder>/station-map.ini. One entry a
// line, "NAME=target", in any section or none; names compare ignoring case;
// the first line wins; blank lines and lines starting with ";" or "#" are
// skipped. The section [Station] holds the station's settings instead:
//   CodePage=windows-1252          the code page of fixed-layout print files
// Targets:
//   /dev/ttyUSB0, /dev/usb/lp0     a device that must exist (never created)
//   file:/var/spool/labels/a.zpl   a file, created when missing, appended to
//   tcp://10.0.0.5:9100            a raw TCP printer
//   cups:QUEUE, cups:              a raw CUPS job to QUEUE (empty: the default)
#include <QString>
#include <QtGlobal>
#include <optional>
#include <utility>
#include <vector>

#include "system/inifile.h"

namespace printing {

inline constexpr const char* kStationSection = "Station";

struct PortTarget {
  enum class Kind { Device, File, Tcp, Cups };
  Kind kind = Kind::Device;
  QString path;   // Device, File
  QString host;   // Tcp
  quint16 port = 0;
  QString queue;  // Cups; empty = default destination

  // Nothing when the text is none of the forms above.
  static std::optional<PortTarget> parse(const QString& text);
  QString toString() const;
};

class StationMap {
 public:
  StationMap() = default;
  // KOVAR_STATION_MAP when set, else station-map.ini in the station folder.
  static QString defaultPath();
  // A missing or unreadable file gives an empty map.
  static StationMap load();
  static StationMap fromFile(const QString& path);
  static StationMap fromText(const QString& text);
  static StationMap fromIni(const sys::IniFile& ini);

  bool isEmpty() const { return entries_.empty(); }
  // The raw target text of a name, ignoring case.
  std::optional<QString> value(const QString& name) const;
  // The parsed target; nothing when unmapped or when the text is not a target.
  std::optional<PortTarget> target(const QString& name) const;
  // A setting of the [Station] section, ignoring case.
  std::optional<QString> setting(const QString& name) const;
  // The code page print files are written and sent in: CodePage, else
  // windows-1252, the code page of the stations the layouts were made for.
  QString printCodePage() const;

 private:
  std::vector<std::pair<QString, QString>> entries_;
  std::vector<std::pair<QString, QString>> settings_;
};

}  // namespace printing
