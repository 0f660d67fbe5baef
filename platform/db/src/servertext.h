#pragma once
// Values in the server's text form, read and written without any locale.
#include <cstddef>
#include <cstdint>

#include "rtl/variant.h"

namespace db::detail {

// "yyyy-mm-dd[ hh:mm:ss[.ffffff]][+zz[:zz]][ BC]" -> days since 1899-12-30;
// a zone offset is ignored (the wall-clock time is kept). False when not a date.
bool parseTimestamp(const char* s, std::size_t n, rtl::DateTime& out);

// "yyyy-mm-dd hh:mm:ss.zzz" (milliseconds rounded) into buf (at least 40
// bytes); 0 when the value is no date the server can hold.
std::size_t formatTimestamp(rtl::DateTime d, char* buf);

// Shortest text that reads back as the same double; NaN and infinities as
// numeric spells them.
std::size_t formatDouble(double v, char* buf);  // buf of at least 32 bytes

bool parseInt(const char* s, std::size_t n, std::int64_t& out);
bool parseDouble(const char* s, std::size_t n, double& out);

}  // namespace db::detail
