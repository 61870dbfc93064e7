#pragma once

#include "host/sql/SqlError.h"

namespace mariadb {

// A server or client error as SqlError: the server's text and code, with the SQLite code
// whose handling fits it (the lock retry and the translated failures look at SQLite codes).
SqlError serverError(const char *text, unsigned int serverCode);

} // namespace mariadb
