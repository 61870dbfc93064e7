/*
 * Holds one process-wide callback that install() replaces and open() calls with its arguments
 * unchanged.
 */
#include "app/printing/ui/PurchaseLabelsOpener.h"

namespace {

PurchaseLabelsOpener::Opener &installedOpener()
{
    // Built on first use, so it exists whenever install() or open() first asks for it.
    static PurchaseLabelsOpener::Opener opener;
    return opener;
}

} // namespace

void PurchaseLabelsOpener::install(Opener opener)
{
    installedOpener() = std::move(opener);
}

bool PurchaseLabelsOpener::installed()
{
    return bool(installedOpener());
}

bool PurchaseLabelsOpener::open(PageSession &session, qint64 purchaseId, const QList<PurchaseLabelLine> &lines, QWidget *parent)
{
    if (!installedOpener())
        return false;
    installedOpener()(session, purchaseId, lines, parent);
    return true;
}
