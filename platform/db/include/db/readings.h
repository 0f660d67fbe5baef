#pragma once
// The end of what readings stand on.
#include "db/database.h"

namespace db {

// A wait for the operator (a modal form, a wait for a job) or the next of
// the operator's actions: what was read before it is not what the world
// holds after it. The read scopes read again when next opened, and no
// earlier reading stands for an OpenAgain or a batch's read (only what a
// batch's caller said is kept, and its applied statements).
KOVARDB_EXPORT void EndReadings();

}  // namespace db
