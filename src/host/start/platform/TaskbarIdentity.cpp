/*
 * Gives the process an explicit taskbar identity through the Windows shell, and strips from a
 * window the values of its own that would override it. Elsewhere both calls have empty bodies.
 */
#include "host/start/platform/TaskbarIdentity.h"

#include <QWidget>

#ifdef Q_OS_WIN
#include <windows.h>
// initguid.h first, so the property keys below are defined here rather than only declared.
#include <initguid.h>
#include <propkey.h>
#include <propvarutil.h>
#include <shellapi.h>
#include <shobjidl.h>

void TaskbarIdentity::setForProcess(const QString &identity)
{
    SetCurrentProcessExplicitAppUserModelID(reinterpret_cast<PCWSTR>(identity.utf16()));
}

void TaskbarIdentity::resetWindow(QWidget *window)
{
    if (!window)
        return;
    IPropertyStore *store = nullptr;
    // winId() creates the native window if there is none yet, so the handle exists before the
    // store is asked for.
    const HWND handle = reinterpret_cast<HWND>(window->winId());
    if (FAILED(SHGetPropertyStoreForWindow(handle, IID_PPV_ARGS(&store))) || !store)
        return;
    PROPVARIANT empty;
    PropVariantInit(&empty);
    // Setting an empty PROPVARIANT removes the property from the window.
    store->SetValue(PKEY_AppUserModel_ID, empty);
    store->SetValue(PKEY_AppUserModel_RelaunchIconResource, empty);
    store->Commit();
    store->Release();
}

#else

void TaskbarIdentity::setForProcess(const QString &) {}

void TaskbarIdentity::resetWindow(QWidget *) {}

#endif
