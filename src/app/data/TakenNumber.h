#pragma once

class SqlError;

namespace numbering {

// The failure is a unique-key refusal of a numbered column (numbering::allocateNumber's
// columns, contact numbers): another writer took the number first, and running the whole
// transaction again allocates the next free one.
bool isTakenNumber(const SqlError &error);

} // namespace numbering
