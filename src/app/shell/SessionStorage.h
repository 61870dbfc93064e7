#pragma once

#include "app/shell/WebStorage.h"

// Session storage: keys that live as long as the process and survive page reloads
// (`reloadRoute`, `celebratedThisLaunch`), never written to disk.
class SessionStorage final : public WebStorage
{
public:
    SessionStorage() = default;
    static SessionStorage &shared();
};
