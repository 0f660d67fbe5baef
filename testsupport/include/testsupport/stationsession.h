#pragma once
// An operator's connection prepared as a station's own session is: the data
// module's own connect steps (the login holds KOVAR_USER's rights and stays
// the session's user, the NLS settings), the session's company, and the
// key a connection made again takes over, as the data module keeps it. The
// company is set when the login is given it: suites give their companies
// after they connect, and then set it as a station's login screen does.
#include <memory>

#include "db/database.h"

namespace testsupport {

void PreparaEstacao(db::Handle& handle, double empresa = 1);
std::unique_ptr<db::Handle> connectStation(const db::ConnParams& params, double empresa = 1);

}  // namespace testsupport
