#pragma once
// Text in a single-byte code page of the Windows stations (windows-1252,
// cp850, ...): the files their printers and tools were set up for.
#include <QByteArray>
#include <QString>

namespace sys {

// The code page the Windows stations use for files ("the system code page").
inline constexpr const char* kStationCodePage = "windows-1252";

// Whether the system can convert to and from the named code page.
bool isCodePage(const QString& codePage);

// The text in the code page; a character the code page lacks becomes "?", as
// Windows writes it. Empty result for an unknown code page.
QByteArray encodeCodePage(const QString& text, const QString& codePage);

// The bytes read in the code page; a byte the code page leaves undefined
// becomes U+FFFD. Empty result for an unknown code page.
QString decodeCodePage(const QByteArray& bytes, const QString& codePage);

}  // namespace sys
