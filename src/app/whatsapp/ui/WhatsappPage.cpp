/*
 * Puts the header, banner, account card, settings form and delivery log in one column, all working
 * on the session's WhatsappStore. create() wraps the page in the dashboard frame and then opens
 * it, which mounts the log and starts a refresh. The refresh is a chain of callbacks: host info,
 * boot, then account status, with an early end where a step does not apply. The header and banner
 * are recomputed from the store on each of its changed signals.
 */
#include "app/whatsapp/ui/WhatsappPage.h"

#include "app/i18n/Translator.h"
#include "app/shell/PageSession.h"
#include "app/shell/Route.h"
#include "app/shell/SettingStore.h"
#include "app/shell/ui/DataTable.h"
#include "app/shell/ui/KitIcons.h"
#include "app/shell/ui/ToastService.h"
#include "app/shell/ui/UiTheme.h"
#include "app/shell/ui/layout/DashboardLayout.h"
#include "app/whatsapp/WhatsappErrorText.h"
#include "app/whatsapp/WhatsappFeature.h"
#include "app/whatsapp/WhatsappLogStore.h"
#include "app/whatsapp/WhatsappStore.h"
#include "app/whatsapp/WhatsappTags.h"
#include "app/whatsapp/ui/WhatsappAccountCard.h"
#include "app/whatsapp/ui/WhatsappDeliveryLog.h"
#include "app/whatsapp/ui/WhatsappSettingsForm.h"
#include "app/whatsapp/ui/WhatsappTagLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A path reads left to right inside right-to-left text (an embedding: LRE .. PDF).
QString leftToRight(const QString &text)
{
    return QChar(0x202A) + text + QChar(0x202C);
}

// Any severity other than "error" gets the warning tone. The text colour is moved away from the
// tone to stay readable: lighter on a dark theme, darker on a light one. The selector names the
// label's object name, so the two must be changed together.
void styleBanner(QLabel *banner, const QString &severity)
{
    const UiColors &colors = UiTheme::colors();
    const QColor tone = severity == QLatin1String("error") ? colors.danger : colors.warn;
    banner->setStyleSheet(QStringLiteral("QLabel#whatsappBanner { background: %1; color: %2; border: 1px solid %3; "
                                         "border-radius: 10px; padding: 12px 16px; font-weight: 600; }")
                              .arg(UiTheme::soft(tone, colors.dark ? 0.25 : 0.12).name(),
                                   (colors.dark ? tone.lighter(140) : tone.darker(150)).name(), tone.name()));
}

} // namespace

QWidget *WhatsappPage::create(PageSession &session, const RouteLocation &, QWidget *parent)
{
    auto *frame = new DashboardLayout(session, parent);
    frame->setBreadcrumbs({t(QStringLiteral("Home")), t(QStringLiteral("Settings")), t(QStringLiteral("WhatsApp"))});
    auto *page = new WhatsappPage(session, frame);
    frame->setContent(page);
    // Opened after the page is in its frame. The constructor only builds widgets and reads the
    // store's present state; the loading starts here.
    page->open();
    return frame;
}

WhatsappPage::WhatsappPage(PageSession &session, QWidget *parent)
    : QWidget(parent), m_session(session), m_store(session.store<WhatsappStore>())
{
    setObjectName(QStringLiteral("whatsappPage"));
    const bool branchesOn = session.settings().allowBranches();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("sectionCard"));
    header->setAttribute(Qt::WA_StyledBackground);
    auto *headRow = new QHBoxLayout(header);
    headRow->setContentsMargins(20, 18, 20, 18);
    headRow->setSpacing(12);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(4);
    auto *title = new QLabel(t(QStringLiteral("WhatsApp Invoices")), header);
    title->setObjectName(QStringLiteral("sectionTitle"));
    auto *subtitle = new QLabel(t(QStringLiteral("Send each invoice as a PDF to the customer's WhatsApp right after checkout.")), header);
    subtitle->setObjectName(QStringLiteral("sectionSubtitle"));
    subtitle->setWordWrap(true);
    titles->addWidget(title);
    titles->addWidget(subtitle);
    headRow->addLayout(titles, 1);
    m_service = new WhatsappTagLabel(header);
    headRow->addWidget(m_service, 0, Qt::AlignVCenter);
    m_refresh = new QPushButton(KitIcons::icon(QStringLiteral("refresh")), t(QStringLiteral("Refresh")), header);
    m_refresh->setProperty("variant", "outlined");
    headRow->addWidget(m_refresh, 0, Qt::AlignVCenter);
    column->addWidget(header);

    m_banner = new QLabel(this);
    m_banner->setObjectName(QStringLiteral("whatsappBanner"));
    m_banner->setWordWrap(true);
    // The banner can carry the bridge's own error text and file paths, which must be shown
    // literally and not read as markup.
    m_banner->setTextFormat(Qt::PlainText);
    column->addWidget(m_banner);

    m_account = new WhatsappAccountCard(m_store, branchesOn, this);
    column->addWidget(m_account);
    m_form = new WhatsappSettingsForm(session, m_store, this);
    column->addWidget(m_form);
    m_log = new WhatsappDeliveryLog(m_store, branchesOn, this);
    m_log->setMinimumHeight(420);
    column->addWidget(m_log, 1);

    connect(m_refresh, &QPushButton::clicked, this, &WhatsappPage::refresh);
    connect(&m_store, &WhatsappStore::changed, this, &WhatsappPage::refreshHeader);
    // Gives the tag and banner their first state, since changed may not fire for a while. The
    // widgets it touches, m_service, m_refresh and m_banner, must exist by now.
    refreshHeader();
}

void WhatsappPage::open()
{
    // The log does not depend on the service, so it is mounted whether or not the service turns
    // out to be usable.
    m_log->table()->mount();
    refresh();
}

// The flag disables the Refresh button until the chain ends, so a click cannot start a second
// chain alongside the first.
void WhatsappPage::refresh()
{
    m_refreshing = true;
    refreshHeader();
    // The callbacks may run after the page has been closed, so the page is held by a guarded
    // pointer. The store belongs to the session and is captured on its own, which lets the boot go
    // on without the page.
    QPointer<WhatsappPage> self(this);
    WhatsappStore &store = m_store;
    m_store.refreshInfo([self, &store] {
        // The one place that clears the flag. Each way out of the chain has to call it, the
        // failure callback included, or the button stays disabled.
        const auto finished = [self] {
            if (self) {
                self->m_refreshing = false;
                self->refreshHeader();
            }
        };
        if (!store.enabled() || !store.serviceUsable()) {
            finished();
            return;
        }
        // Account states are asked for only if the bridge reports running right after this call.
        // Otherwise the refresh ends here, and later progress reaches the header through the
        // changed signal.
        store.boot();
        if (!store.bridgeRunning()) {
            finished();
            return;
        }
        store.refreshStatus(finished, [finished](const AppError &error) {
            ToastService::current().error(t(QStringLiteral("Rejected Proccess")), WhatsappErrorText::of(error), 6000);
            finished();
        });
    });
}

void WhatsappPage::refreshHeader()
{
    m_service->setTag(WhatsappTag::service(m_store.supported(), m_store.bridge()));
    m_refresh->setEnabled(!m_refreshing);

    // The first matching case wins, from the most basic obstacle to the least: unsupported, files
    // missing, bridge error, no browser. If none applies the text stays empty and the banner is
    // hidden.
    QString text;
    QString severity = QStringLiteral("warn");
    if (!m_store.supported()) {
        text = WhatsappFeature::unsupportedReason() == QLatin1String("not_built")
                   ? t(QStringLiteral("WhatsApp invoices are not included in this build"))
                   : t(QStringLiteral("WhatsApp sending is available on the Windows desktop app only."));
    } else if (m_store.filesMissing()) {
        text = t(QStringLiteral("The WhatsApp service files are missing from this installation.")) + QLatin1Char('\n')
               + leftToRight(m_store.info().value(QStringLiteral("scriptPath")).toString());
    } else if (m_store.bridge() == QLatin1String("error")) {
        severity = QStringLiteral("error");
        text = m_store.bridgeError();
        // The log path gets its own line below the error, and is left out when the host info has
        // none.
        const QString logPath = m_store.info().value(QStringLiteral("logPath")).toString();
        if (!logPath.isEmpty())
            text += QLatin1Char('\n') + leftToRight(logPath);
    } else if (m_store.bridgeRunning() && m_store.browserPath().isEmpty()) {
        // Reached only while the bridge runs. With a stopped bridge an empty browser path raises
        // no banner.
        text = t(QStringLiteral("No Chrome or Edge installation was found on this computer")) + QStringLiteral(". ")
               + t(QStringLiteral("Install Google Chrome or Microsoft Edge, or set the browser path below."));
    }
    m_banner->setVisible(!text.isEmpty());
    m_banner->setText(text);
    styleBanner(m_banner, severity);
}
