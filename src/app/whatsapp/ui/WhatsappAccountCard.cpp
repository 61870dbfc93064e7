/*
 * Shows one WhatsApp account and lets the user link, disconnect or unlink it. The constructor
 * builds every block and button once, and refresh() then decides from the store's profile status
 * which of them are visible, enabled and how they are labelled. Clicks go to the store, and
 * nothing in the click handlers redraws the card: it follows the store's changed signal instead.
 * Unlinking passes through a confirmation first, and failures of all three actions end in the same
 * error toast.
 */
#include "app/whatsapp/ui/WhatsappAccountCard.h"

#include "app/i18n/Translator.h"
#include "app/shell/ui/CanGuard.h"
#include "app/shell/ui/ConfirmDialog.h"
#include "app/shell/ui/ToastService.h"
#include "app/whatsapp/QrCodeImage.h"
#include "app/whatsapp/WhatsappErrorText.h"
#include "app/whatsapp/WhatsappStore.h"
#include "app/whatsapp/WhatsappTags.h"
#include "app/whatsapp/ui/WhatsappTagLabel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Several labels get the same object name, for example "tipLine" for both the scan hint and the
// loading text, so a name marks a kind of label and cannot be used to look up a single one.
QLabel *detail(const QString &text, const char *name, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

} // namespace

// The profile is read from the store once, here, and every later status query and action uses that
// value. The store is held by reference and must outlive the card.
WhatsappAccountCard::WhatsappAccountCard(WhatsappStore &store, bool branchesOn, QWidget *parent)
    : QWidget(parent), m_store(store), m_profile(store.currentProfile())
{
    setObjectName(QStringLiteral("sectionCard"));
    // A QWidget subclass does not paint a style sheet background by itself; without this attribute
    // a background set for the card would not show.
    setAttribute(Qt::WA_StyledBackground);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 20);
    column->setSpacing(14);

    auto *head = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(detail(t(QStringLiteral("WhatsApp Account")), "sectionTitle", this));
    if (branchesOn)
        titles->addWidget(detail(t(QStringLiteral("Used by all branches")), "sectionSubtitle", this));
    head->addLayout(titles);
    head->addStretch();
    m_tag = new WhatsappTagLabel(this);
    head->addWidget(m_tag, 0, Qt::AlignTop);
    column->addLayout(head);

    // The QR code to scan, always dark on white (the phone's camera needs the contrast).
    m_qrBlock = new QWidget(this);
    auto *qrRow = new QHBoxLayout(m_qrBlock);
    qrRow->setContentsMargins(0, 0, 0, 0);
    qrRow->setSpacing(20);
    m_qr = new QLabel(m_qrBlock);
    m_qr->setObjectName(QStringLiteral("whatsappQr"));
    // The label is 16 pixels larger than the size the code is rendered for, which leaves 8 pixels
    // on each side, the 1 pixel border included.
    m_qr->setFixedSize(QrSize + 16, QrSize + 16);
    m_qr->setAlignment(Qt::AlignCenter);
    m_qr->setStyleSheet(QStringLiteral("QLabel#whatsappQr { background: white; border: 1px solid #e4e4e7; border-radius: 12px; }"));
    qrRow->addWidget(m_qr);
    auto *hint = detail(t(QStringLiteral("Open WhatsApp on your phone › Linked devices › Link a device, then scan this code.")),
                        "tipLine", m_qrBlock);
    hint->setWordWrap(true);
    hint->setMaximumWidth(320);
    qrRow->addWidget(hint, 0, Qt::AlignVCenter);
    qrRow->addStretch();
    column->addWidget(m_qrBlock);

    m_loadingBlock = new QWidget(this);
    auto *loadingRow = new QHBoxLayout(m_loadingBlock);
    loadingRow->setContentsMargins(0, 0, 0, 0);
    loadingRow->setSpacing(12);
    m_spinner = new QProgressBar(m_loadingBlock);
    m_spinner->setObjectName(QStringLiteral("loadingBar"));
    // An equal minimum and maximum of 0 puts the bar in Qt's busy mode with no fixed progress; a
    // known percentage is written into the text beside it by refresh().
    m_spinner->setRange(0, 0);
    m_spinner->setTextVisible(false);
    m_spinner->setFixedSize(120, 6);
    loadingRow->addWidget(m_spinner, 0, Qt::AlignVCenter);
    m_loadingText = detail({}, "tipLine", m_loadingBlock);
    loadingRow->addWidget(m_loadingText);
    loadingRow->addStretch();
    column->addWidget(m_loadingBlock);

    m_infoBlock = new QWidget(this);
    auto *grid = new QGridLayout(m_infoBlock);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(24);
    grid->setVerticalSpacing(4);
    grid->addWidget(detail(t(QStringLiteral("Linked Number")), "detailLabel", m_infoBlock), 0, 0);
    grid->addWidget(detail(t(QStringLiteral("Account Name")), "detailLabel", m_infoBlock), 0, 1);
    m_number = detail({}, "detailValue", m_infoBlock);
    // Keeps the leading plus sign in front of the digits when the interface runs right to left.
    m_number->setLayoutDirection(Qt::LeftToRight);
    // QLabel guesses the format by default, so account data that looks like markup would be
    // rendered as rich text; plain text shows it literally. The name and error labels do the same.
    m_number->setTextFormat(Qt::PlainText);
    m_name = detail({}, "detailValue", m_infoBlock);
    m_name->setTextFormat(Qt::PlainText);
    grid->addWidget(m_number, 1, 0);
    grid->addWidget(m_name, 1, 1);
    // The empty third column takes the spare width, so the number and name columns stay next to
    // each other.
    grid->setColumnStretch(2, 1);
    column->addWidget(m_infoBlock);

    m_empty = detail(t(QStringLiteral("No WhatsApp account is linked yet.")), "sectionSubtitle", this);
    column->addWidget(m_empty);
    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("errorBox"));
    m_error->setWordWrap(true);
    m_error->setTextFormat(Qt::PlainText);
    column->addWidget(m_error);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    // Created without a text because refresh() chooses between "Connect" and "Link Device".
    m_link = new QPushButton(this);
    m_link->setProperty("variant", "primary");
    m_disconnect = new QPushButton(t(QStringLiteral("Disconnect")), this);
    m_disconnect->setProperty("variant", "outlined");
    m_unlink = new QPushButton(t(QStringLiteral("Unlink")), this);
    m_unlink->setProperty("variant", "danger");
    for (QPushButton *button : {m_link, m_disconnect, m_unlink}) {
        can(button, QStringLiteral("whatsapp.edit"));
        buttons->addWidget(button);
    }
    buttons->addStretch();
    column->addLayout(buttons);

    connect(m_link, &QPushButton::clicked, this, &WhatsappAccountCard::link);
    connect(m_disconnect, &QPushButton::clicked, this, &WhatsappAccountCard::disconnectAccount);
    connect(m_unlink, &QPushButton::clicked, this, &WhatsappAccountCard::askUnlink);
    connect(&m_store, &WhatsappStore::changed, this, &WhatsappAccountCard::refresh);
    // Sets the first state by hand; until the store next emits changed, all blocks would otherwise
    // be visible and the link button blank.
    refresh();
}

// Recomputes the whole card from the store on each call and keeps no previous state, so it can be
// called at any time and repeatedly. The QR, loading, info and empty blocks exclude one another;
// the error box and the buttons are decided separately.
void WhatsappAccountCard::refresh()
{
    const WhatsappProfile status = m_store.statusOf(m_profile);
    // Refers into the local status copy, so it stays valid for the whole function even if the
    // store's profile changes.
    const QString &state = status.state;
    m_tag->setTag(WhatsappTag::account(status));

    // The image is null in every state but "qr", and visibility follows the image rather than the
    // state: a "qr" state without a drawable code falls through to the info or empty block.
    const QImage qr = state == QLatin1String("qr") ? QrCodeImage::render(status.qr, QrSize) : QImage();
    const bool showQr = !qr.isNull();
    const bool loading = !showQr && (state == QLatin1String("starting") || state == QLatin1String("authenticated"));
    m_qrBlock->setVisible(showQr);
    if (showQr)
        m_qr->setPixmap(QPixmap::fromImage(qr));
    m_loadingBlock->setVisible(loading);
    if (loading) {
        QString text = status.loadingMessage.isEmpty() ? t(QStringLiteral("Connecting to WhatsApp…")) : status.loadingMessage;
        // A negative percentage means none is known, while 0 is shown. A message "Syncing" with
        // 42.6 becomes "Syncing (43%)".
        if (status.loadingPercent >= 0)
            text += QStringLiteral(" (%1%)").arg(qRound(status.loadingPercent));
        m_loadingText->setText(text);
    }
    const bool rest = !showQr && !loading;
    m_infoBlock->setVisible(rest && status.hasInfo);
    m_empty->setVisible(rest && !status.hasInfo);
    m_number->setText(QStringLiteral("+") + status.number);
    m_name->setText(status.pushname);
    // Independent of the blocks above, so an error can appear together with a QR code or the
    // loading bar; a ready account hides it even if an error text remains.
    m_error->setVisible(!status.error.isEmpty() && !status.isReady());
    m_error->setText(status.error);

    const bool busy = m_store.isBusy(m_profile);
    // Both lists name the states that hide a button, so a state in neither shows both:
    // "auth_failure" offers linking and disconnecting, "idle" only linking, "ready" only
    // disconnecting.
    static const QStringList noLink{QStringLiteral("ready"), QStringLiteral("qr"), QStringLiteral("starting"), QStringLiteral("authenticated")};
    static const QStringList noDisconnect{QStringLiteral("idle"), QStringLiteral("disconnected"), QStringLiteral("error")};
    m_link->setText(status.linked ? t(QStringLiteral("Connect")) : t(QStringLiteral("Link Device")));
    m_link->setVisible(!noLink.contains(state));
    // Only linking requires a usable service; disconnect and unlink are held back just while an
    // action on this profile is busy.
    m_link->setEnabled(m_store.serviceUsable() && !busy);
    m_disconnect->setVisible(!noDisconnect.contains(state));
    m_disconnect->setEnabled(!busy);
    // Depends on the linked flag and not on the state, so a linked account can be unlinked even
    // while it is disconnected.
    m_unlink->setVisible(status.linked);
    m_unlink->setEnabled(!busy);
}

// Shared by the failure callbacks, which call it without capturing the card; it must therefore
// stay static and use no members.
void WhatsappAccountCard::fail(const std::exception &error)
{
    ToastService::current().error(t(QStringLiteral("Rejected Proccess")), WhatsappErrorText::of(error), 6000);
}

void WhatsappAccountCard::link()
{
    // The empty callback means success brings no toast. The failure lambda captures nothing, so it
    // may run after the card has been destroyed.
    m_store.link(m_profile, {}, [](const AppError &error) { fail(error); });
}

void WhatsappAccountCard::disconnectAccount()
{
    m_store.disconnect(m_profile, {}, [](const AppError &error) { fail(error); });
}

// Returns without unlinking anything itself; the work starts in the callback handed to the dialog.
// That callback captures the card, so it must not run once the card is gone.
void WhatsappAccountCard::askUnlink()
{
    ConfirmOptions options;
    options.header = t(QStringLiteral("Unlink"));
    options.message = t(QStringLiteral("Unlink this device from the WhatsApp account? You will need to scan the QR code again."));
    options.icon = QStringLiteral("exclamation-triangle");
    options.rejectLabel = t(QStringLiteral("Cancel"));
    options.acceptLabel = t(QStringLiteral("Unlink"));
    options.danger = true;
    ConfirmDialog::ask(this, options, [this] { unlink(); });
}

// Acts at once without asking, so user clicks have to come through askUnlink(). Unlike the other
// two actions it reports success with a toast.
void WhatsappAccountCard::unlink()
{
    m_store.unlink(
        m_profile,
        [] { ToastService::current().success(t(QStringLiteral("Success Proccess")), t(QStringLiteral("Device unlinked")), 3000); },
        [](const AppError &error) { fail(error); });
}
