#pragma once
// Text helpers with the screens' meaning.
#include <QString>

namespace rtl {

// Whole-Unicode case mapping, no locale ("ímpar" -> "ÍMPAR").
QString UpperCase(const QString& s);
QString LowerCase(const QString& s);

// Trim only characters up to ' ' (controls and blank), as the screens'
// routines do; other white space such as U+00A0 stays.
QString Trim(const QString& s);
QString TrimLeft(const QString& s);
QString TrimRight(const QString& s);

}  // namespace rtl
