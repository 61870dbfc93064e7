/*
 * Ends the session and moves to the login route, in that order.
 */
#include "app/shell/ui/layout/SignOut.h"

#include "app/core/AppError.h"
#include "app/rules/FailureText.h"
#include "app/shell/AuthStore.h"
#include "app/shell/PageSession.h"
#include "app/shell/Router.h"
#include "app/shell/ui/layout/PlainAlert.h"

bool SignOut::run(PageSession &session, QWidget *alertParent)
{
    try {
        // If this throws, the push below is skipped and the caller gets false after the alert
        // opens.
        session.auth().logout();
    } catch (const std::exception &error) {
        PlainAlert::show(alertParent, FailureText::forUser(error));
        return false;
    }
    session.router().push(QStringLiteral("login"));
    return true;
}
