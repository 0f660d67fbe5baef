#pragma once
// Where the station keeps its files.
#include <QString>

namespace sys {

// The user's own temporary folder, ending with "/": $TMPDIR when it names an
// existing folder, else /tmp/kovar-<uid>, created with mode 0700 and used only
// when it is a real folder (not a link) owned by the user. Empty when no such
// folder can be had.
QString temporaryFolder();

// The station folder: $KOVAR_STATION_DIR, else $HOME/.kovar/station. No
// trailing "/". Nothing is created.
QString stationFolder();

// The folder of the running executable, no trailing "/"; $KOVAR_EXE_DIR when
// set (tests whose programs share one build folder each use their own).
QString executableFolder();

// Maps a Windows path of the system to a file of the station folder:
//   "C:\Work\Ok.wav"  -> <station>/C/Work/Ok.wav  (drive letter upper-cased)
//   ".\PORT.INI", "PORT.INI" -> <station>/PORT.INI (the station's working folder)
// "\" and "/" both separate. Windows ignores case, so each component that
// names nothing as written is matched against the existing entries ignoring
// case ("c:\work\erro.wav" finds <station>/C/Work/Erro.wav); otherwise it stays
// as written. Refused (empty result): "..", UNC and rooted paths without a
// drive ("\\srv\x", "\x"), drive-relative ("C:x"), ":" inside a name, NUL.
QString localPath(const QString& windowsPath);

}  // namespace sys
