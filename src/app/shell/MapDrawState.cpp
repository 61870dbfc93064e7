/*
 * Holds one process-wide atomic flag that starts false and can be set, read and cleared without a
 * mutex.
 */
#include "app/shell/MapDrawState.h"

#include <atomic>

namespace {

std::atomic_bool &shown()
{
    static std::atomic_bool flag{false};
    return flag;
}

} // namespace

bool MapDrawState::keyProviderShown()
{
    return shown().load();
}

void MapDrawState::markKeyProviderShown()
{
    shown().store(true);
}

void MapDrawState::reset()
{
    shown().store(false);
}
