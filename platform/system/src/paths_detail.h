#pragma once
#include <QString>

namespace sys::detail {

// <base>/kovar-<euid>/: created 0700 when missing; empty when it exists but is
// not a folder of this user (a link, a file, someone else's). A folder of this
// user with wider rights is narrowed to 0700.
QString privateFolderUnder(const QString& base);

}  // namespace sys::detail
