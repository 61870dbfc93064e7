#pragma once

#include <QString>

#include <exception>

class ToastWindow;

// The one way a screen reports a failure: an error toast ("Rejected Proccess" unless the
// screen names another summary) with FailureText's translated text, for 4 seconds.
//   try { store.destroy(id); } catch (const std::exception &error) { ErrorToast::show(error); }
class ErrorToast
{
public:
    static ToastWindow *show(const std::exception &error, const QString &summary = {});
};
