#pragma once
// The station's identity and environment.
#include <QString>

namespace sys {

// The host name up to its first "." and at most 15 characters, the length a
// station's computer name can have.
QString computerName();

// The variable's value; empty when it is not set.
QString environmentVariable(const QString& name);

}  // namespace sys
