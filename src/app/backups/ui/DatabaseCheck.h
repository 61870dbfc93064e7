#pragma once

class PageSession;

// Once the window is up, the database file's integrity check on a worker: a damaged file is
// told at once (an error toast that stays until it is closed), not first when a backup is
// refused. The boot runs it as a start hook.
class DatabaseCheck
{
public:
    static void start(PageSession &session);
};
