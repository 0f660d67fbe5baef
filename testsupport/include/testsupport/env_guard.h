#pragma once
// Sets (or unsets) an environment variable for one test and restores it.
#include <QByteArray>
#include <QtGlobal>
#include <optional>

class EnvGuard {
 public:
  EnvGuard(const char* name, std::optional<QByteArray> value) : name_(name) {
    if (qEnvironmentVariableIsSet(name)) saved_ = qgetenv(name);
    if (value)
      qputenv(name, *value);
    else
      qunsetenv(name);
  }
  ~EnvGuard() {
    if (saved_)
      qputenv(name_, *saved_);
    else
      qunsetenv(name_);
  }
  EnvGuard(const EnvGuard&) = delete;
  EnvGuard& operator=(const EnvGuard&) = delete;

 private:
  const char* name_;
  std::optional<QByteArray> saved_;
};
