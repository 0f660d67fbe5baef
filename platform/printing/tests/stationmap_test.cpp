/*
 * Checks how a station's map text becomes printer targets. PortTarget::parse turns one text into a
 * typed target or nothing; StationMap keeps lines of name and text, and parses the text when
 * target() is asked for a name. The last two tests cover where the map file is looked for, and
 * they change environment variables of the whole process.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QFile>

#include "printing/stationmap.h"
#include "testsupport/env_guard.h"

using printing::PortTarget;
using printing::StationMap;

TEST(PortTarget, ParsesEachForm) {
  struct Case {
    const char* text;
    bool valid;
    PortTarget::Kind kind;
    const char* path;
    const char* host;
    int port;
  };
  const Case cases[] = {
      {"/dev/usb/lp0", true, PortTarget::Kind::Device, "/dev/usb/lp0", "", 0},
      {"  /dev/ttyUSB0 ", true, PortTarget::Kind::Device, "/dev/ttyUSB0", "", 0},
      {"file:/var/spool/labels/a.zpl", true, PortTarget::Kind::File, "/var/spool/labels/a.zpl", "", 0},
      {"file:///tmp/x.zpl", true, PortTarget::Kind::File, "/tmp/x.zpl", "", 0},
      {"tcp://10.0.0.5:9100", true, PortTarget::Kind::Tcp, "", "10.0.0.5", 9100},
      {"TCP://printer.local:6101", true, PortTarget::Kind::Tcp, "", "printer.local", 6101},
      {"tcp://[::1]:9100", true, PortTarget::Kind::Tcp, "", "::1", 9100},
      {"cups:", true, PortTarget::Kind::Cups, "", "", 0},
      {"tcp://host", false, {}, "", "", 0},
      {"tcp://host:0", false, {}, "", "", 0},
      {"tcp://host:70000", false, {}, "", "", 0},
      {"file:relative.zpl", false, {}, "", "", 0},
      {"relative/path", false, {}, "", "", 0},
      {"LPT1", false, {}, "", "", 0},
      {"", false, {}, "", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto t = PortTarget::parse(QString::fromUtf8(c.text));
    ASSERT_EQ(t.has_value(), c.valid);
    // A refused text has no target, so the fields below must not be read.
    if (!c.valid) continue;
    EXPECT_EQ(t->kind, c.kind);
    EXPECT_EQ(t->path, QString::fromUtf8(c.path));
    EXPECT_EQ(t->host, QString::fromUtf8(c.host));
    EXPECT_EQ(t->port, c.port);
  }
  EXPECT_EQ(PortTarget::parse("cups:Zebra_GENERIC")->queue, "Zebra_GENERIC");
}

TEST(StationMap, NamesIgnoreCaseFirstLineWinsCommentsSkipped) {
  const auto m = StationMap::fromText(
      "; station ZEB01\n"
      "# serial ports\n"
      "[ports]\n"
      "COM3=/dev/ttyUSB0\n"
      "lpt1 = /dev/usb/lp0\n"
      "LPT1=/dev/usb/lp1\n"
      "ZEBRA1=tcp://127.0.0.1:9100\n"
      "BROKEN=not a target\n"
      "=/dev/null\n"
      "no equals sign\n");
  EXPECT_EQ(m.value("com3").value_or(""), "/dev/ttyUSB0");
  // "lpt1" and "LPT1" are the same name, so the later line with lp1 is ignored.
  EXPECT_EQ(m.target("LPT1")->path, "/dev/usb/lp0");
  EXPECT_EQ(m.target("Zebra1")->port, 9100);
  // value() gives the text as written while target() also has to parse it, so a bad line is still
  // visible by name but leads nowhere.
  EXPECT_TRUE(m.value("BROKEN").has_value());
  EXPECT_FALSE(m.target("BROKEN").has_value());
  EXPECT_FALSE(m.target("COM4").has_value());
  EXPECT_FALSE(m.target("").has_value());
  EXPECT_FALSE(m.target("/dev/ttyUSB0").has_value()) << "a path is not a name";
}

TEST(StationMap, TheStationSectionHoldsSettingsNotPorts) {
  const auto m = StationMap::fromText(
      "ZEBRA1=tcp://127.0.0.1:9100\n"
      "[station]\n"
      "codepage = cp850\n"
      "LPT1=/dev/usb/lp0\n"
      "[more]\n"
      "LPT2=/dev/usb/lp1\n");
  EXPECT_EQ(m.printCodePage(), "cp850");
  // Lines before any section and under [more] are ports; only those under [station] are kept
  // apart.
  EXPECT_FALSE(m.target("LPT1").has_value()) << "a setting is not a port";
  EXPECT_EQ(m.target("lpt2")->path, "/dev/usb/lp1");
  EXPECT_EQ(m.target("ZEBRA1")->port, 9100);
  EXPECT_EQ(StationMap::fromText("ZEBRA1=tcp://127.0.0.1:9100\n").printCodePage(), "windows-1252");
  // Section and key are matched in any case, and an empty value counts as no setting.
  EXPECT_EQ(StationMap::fromText("[Station]\nCodePage=\n").printCodePage(), "windows-1252");
}

TEST(StationMap, LoadsTheFileNamedByTheEnvironment) {
  QTemporaryDir dir;
  const QString path = dir.filePath("map.ini");
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("ZEBRA1=file:/tmp/zebra1.zpl\n");
  // Closed before load() reads it, so that the buffered line is on disk.
  f.close();
  qputenv("KOVAR_STATION_MAP", path.toLocal8Bit());
  EXPECT_EQ(StationMap::defaultPath(), path);
  EXPECT_EQ(StationMap::load().target("zebra1")->path, "/tmp/zebra1.zpl");
  qputenv("KOVAR_STATION_MAP", dir.filePath("missing.ini").toLocal8Bit());
  // A missing file gives an empty map and not an error.
  EXPECT_TRUE(StationMap::load().isEmpty());
  qunsetenv("KOVAR_STATION_MAP");
}

TEST(StationMap, WithoutTheEnvironmentTheFileIsInTheStationFolder) {
  // This variable names the whole file, as the test above shows; it is removed so that the folder
  // variable alone decides the path.
  qunsetenv("KOVAR_STATION_MAP");
  EnvGuard estacao("KOVAR_STATION_DIR", QByteArray("/srv/kovar/station"));
  EXPECT_EQ(StationMap::defaultPath(), "/srv/kovar/station/station-map.ini");
}
