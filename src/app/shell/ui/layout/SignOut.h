#pragma once

class PageSession;
class QWidget;

// "Logout" of the user menu and the tile menu: sign out through the auth store, then open
// `login`; a failure is shown in a plain alert and the page stays.
class SignOut
{
public:
    static bool run(PageSession &session, QWidget *alertParent);
};
