/*
 * Connects the WhatsApp feature to the rest of the application through static registrations: the
 * page, the menu entry, the notice sink, the after-sale message and two start-up hooks. The hooks
 * receive the session when they run, so nothing here needs one to exist yet.
 */
#include "app/whatsapp/ui/WhatsappRoutes.h"

#include "app/pos/AfterSaleSequence.h"
#include "app/shell/MenuModel.h"
#include "app/shell/PageSession.h"
#include "app/shell/Router.h"
#include "app/shell/SettingStore.h"
#include "app/shell/ui/ToastService.h"
#include "app/shell/ui/boot/BootSequence.h"
#include "app/shell/ui/layout/DashboardLayout.h"
#include "app/whatsapp/WhatsappFeature.h"
#include "app/whatsapp/WhatsappStore.h"
#include "app/whatsapp/ui/WhatsappPage.h"

namespace {

void showNotice(const WhatsappNotice &notice)
{
    // A new notice severity needs an entry here, because value() returns a default-constructed
    // ToastSeverity for a missing key.
    static const QHash<WhatsappNotice::Severity, ToastSeverity> severities{
        {WhatsappNotice::Severity::Success, ToastSeverity::Success},
        {WhatsappNotice::Severity::Warn, ToastSeverity::Warn},
        {WhatsappNotice::Severity::Error, ToastSeverity::Error}};
    ToastService::current().show({severities.value(notice.severity), notice.summary, notice.detail, notice.lifeMs});
}

} // namespace

void registerWhatsappPages()
{
    Router::registerPage(QStringLiteral("whatsapp.index"), {QStringLiteral("whatsapp.list")}, &WhatsappPage::create);
    MenuModel::setWhatsappAvailable(WhatsappFeature::supported());
    WhatsappStore::setNoticeSink(&showNotice);
    // The till only starts the message; the store turns every failure into its log row.
    AfterSaleSequence::setInvoiceMessageStarter([](qint64 saleId) {
        // Looked up at each sale, not captured, so the current session's setting decides. Without
        // a session, or with automatic sending off, nothing is sent.
        PageSession *session = PageSession::current();
        if (!session || !session->settings().whatsappAutoSend())
            return;
        try {
            session->store<WhatsappStore>().sendInvoice(saleId);
        } catch (const std::exception &error) {
            // The exception ends here as a log line, so a failed start cannot disturb the rest of
            // the after-sale sequence.
            qWarning("whatsapp send failed: %s", error.what());
        }
    });
    BootSequence::addStartHook(QStringLiteral("whatsapp"), [](PageSession &session) {
        MenuModel::setWhatsappAvailable(WhatsappFeature::supported());
        session.store<WhatsappStore>().boot();
    });
    DashboardLayout::addMountHook(QStringLiteral("whatsapp"), [](PageSession &session, QWidget *) {
        WhatsappStore &store = session.store<WhatsappStore>();
        // Only a stopped bridge is booted when the frame opens. One in the "error" state is left
        // alone until something else calls boot(), such as the page's refresh.
        if (store.bridge() == QLatin1String("stopped"))
            store.boot();
    });
}
