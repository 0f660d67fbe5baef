#pragma once
// Tagged value used for nullable keys, dates and lookup results.
#include <QString>
#include <cstdint>
#include <variant>

namespace rtl {

// Date and time as the screens count it: days since 1899-12-30, the fraction
// being the time of day. Comparisons such as "within 0.125 day" are plain
// arithmetic on `days`.
struct DateTime {
  double days = 0.0;
  friend bool operator==(DateTime a, DateTime b) { return a.days == b.days; }
  friend auto operator<=>(DateTime a, DateTime b) { return a.days <=> b.days; }
};

class Variant {
 public:
  enum class Type { Unassigned, Null, Boolean, Integer, Float, Text, Date };

  Variant() = default;  // unassigned
  static Variant null() { Variant v; v.value_ = NullTag{}; return v; }
  Variant(bool b) : value_(b) {}
  Variant(int i) : value_(static_cast<std::int64_t>(i)) {}
  Variant(std::int64_t i) : value_(i) {}
  Variant(double d) : value_(d) {}
  Variant(const QString& s) : value_(s) {}
  Variant(const char* s) : value_(QString::fromUtf8(s)) {}
  Variant(DateTime d) : value_(d) {}

  Type type() const { return static_cast<Type>(value_.index()); }
  bool isUnassigned() const { return type() == Type::Unassigned; }
  bool isNull() const { return type() == Type::Null; }
  // Null or unassigned: "no value", as VarIsNull/VarIsEmpty callers mean it.
  bool isEmpty() const { return isUnassigned() || isNull(); }
  bool isNumeric() const { return type() == Type::Integer || type() == Type::Float; }

  bool toBool() const;
  std::int64_t toInt() const;    // float truncated toward zero; text parsed with "." (0 when not a number)
  double toDouble() const;       // text parsed with "." (0 when not a number)
  DateTime toDateTime() const;   // numbers as day counts
  // Text form independent of any screen's separators: "." decimal point,
  // dates as "yyyy-mm-dd hh:nn:ss". Empty for null/unassigned.
  QString toString() const;

  friend bool operator==(const Variant& a, const Variant& b) { return a.value_ == b.value_; }

 private:
  struct NullTag {
    friend bool operator==(NullTag, NullTag) { return true; }
  };
  std::variant<std::monostate, NullTag, bool, std::int64_t, double, QString, DateTime> value_;
};

}  // namespace rtl
