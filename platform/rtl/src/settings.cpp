/*
 * Holds the shared number and date format settings behind one mutex; readers receive a copy, so
 * later changes do not affect it.
 */
#include <mutex>

#include "rtl/format.h"

namespace rtl {
namespace {

std::mutex settingsMutex;

// Returns a bare reference, so callers must hold settingsMutex while using it.
FormatSettings& current() {
  static FormatSettings settings;
  return settings;
}

}  // namespace

FormatSettings formatSettings() {
  std::lock_guard lock(settingsMutex);
  return current();
}

void setFormatSettings(const FormatSettings& settings) {
  std::lock_guard lock(settingsMutex);
  current() = settings;
}

void setSeparators(QChar decimal, QChar thousand) {
  std::lock_guard lock(settingsMutex);
  current().decimalSeparator = decimal;
  current().thousandSeparator = thousand;
}

}  // namespace rtl
