/*
 * Streams QString, DateTime and Variant as readable text; gtest finds PrintTo by
 * argument-dependent lookup, so each overload sits in its type's own namespace.
 */
#pragma once
// Readable values in failure messages.
#include <QString>
#include <ostream>

#include "rtl/variant.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace rtl {
inline void PrintTo(DateTime d, std::ostream* os) { *os << "DateTime{" << d.days << "}"; }
inline void PrintTo(const Variant& v, std::ostream* os) {
  *os << "Variant(" << int(v.type()) << ", \"" << v.toString().toStdString() << "\")";
}
}  // namespace rtl
