#pragma once

#include <QtGlobal>

#include <functional>

class PageSession;
class QWidget;

// The refund of one sale, started from the till's latest invoices. Sales returns own the
// refund dialog and install it here; until they do, the till's "Refund" stays disabled.
class TillRefundOpener
{
public:
    // Opens the refund of `saleId` over `parent`; `saved` runs after a refund was saved.
    using Opener = std::function<void(PageSession &session, qint64 saleId, QWidget *parent, std::function<void()> saved)>;

    static void install(Opener opener);
    static bool installed();
    // False when no refund dialog is installed.
    static bool open(PageSession &session, qint64 saleId, QWidget *parent, std::function<void()> saved);
};
