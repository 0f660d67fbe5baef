/*
 * Turns a captured exception into text by rethrowing it, because an exception_ptr gives access to
 * its object only through a catch clause.
 */
#include "rtl/exceptions.h"

namespace rtl {

QString exceptionMessage(const std::exception_ptr& e) {
  if (!e) return QStringLiteral("Unknown error");
  try {
    std::rethrow_exception(e);
  } catch (const Exception& x) {
    return x.message();
  } catch (const std::exception& x) {
    return QString::fromUtf8(x.what());
  } catch (...) {
  }
  return QStringLiteral("Unknown error");
}

}  // namespace rtl
