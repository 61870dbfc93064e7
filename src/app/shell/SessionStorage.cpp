/*
 * Holds the one process-wide store, built on its first use.
 */
#include "app/shell/SessionStorage.h"

SessionStorage &SessionStorage::shared()
{
    static SessionStorage storage;
    return storage;
}
