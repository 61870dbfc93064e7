#pragma once

#include "app/core/AppError.h"

#include <optional>

class SqlError;

// The database failures a user can understand and act on (another program holds the
// lock, the disk is full, the file is read-only, not a database or damaged), as an
// AppError whose message is a message-table key; SQLite's own text goes to the log and
// into the details. Anything else is none.
std::optional<AppError> knownDbFailure(const SqlError &error);
