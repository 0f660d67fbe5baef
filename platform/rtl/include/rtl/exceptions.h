#pragma once
// Exceptions of the system's own code.
#include <QString>
#include <exception>
#include <stdexcept>

namespace rtl {

// An error with a message meant for the operator.
class Exception : public std::runtime_error {
 public:
  explicit Exception(const QString& message)
      : std::runtime_error(message.toStdString()), message_(message) {}
  const QString& message() const { return message_; }

 private:
  QString message_;
};

// A text that is not a number or date of the expected form.
class EConvertError : public Exception {
 public:
  using Exception::Exception;
};

// The silent abort: ends the running handler after its own message; the event
// guard shows nothing for it.
class EAbort : public std::exception {
 public:
  const char* what() const noexcept override { return "Operation aborted"; }
};

[[noreturn]] inline void Abort() { throw EAbort(); }

// The message of any exception as the operator should read it (UTF-8 what()).
QString exceptionMessage(const std::exception_ptr& e);

}  // namespace rtl
