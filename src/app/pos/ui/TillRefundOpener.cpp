#include "app/pos/ui/TillRefundOpener.h"

namespace {

TillRefundOpener::Opener &installedOpener()
{
    static TillRefundOpener::Opener opener;
    return opener;
}

} // namespace

void TillRefundOpener::install(Opener opener)
{
    installedOpener() = std::move(opener);
}

bool TillRefundOpener::installed()
{
    return bool(installedOpener());
}

bool TillRefundOpener::open(PageSession &session, qint64 saleId, QWidget *parent, std::function<void()> saved)
{
    if (!installedOpener())
        return false;
    installedOpener()(session, saleId, parent, std::move(saved));
    return true;
}
