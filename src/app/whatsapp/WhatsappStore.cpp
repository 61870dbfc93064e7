/*
 * Keeps the application's picture of the WhatsApp bridge and its logins, and sends invoices
 * through it. Work runs as chains of callbacks: ensureBridge starts the bridge and pings it,
 * ensureProfile starts a login on it, waitForReady watches the login's state, and only then is a
 * message sent. Bridge events arrive beside these chains and update the same m_profiles that
 * waitForReady reads. For an invoice, a log row is written as pending before the chain starts, and
 * finishSend closes it whichever step ends the chain.
 */
#include "app/whatsapp/WhatsappStore.h"

#include "app/core/Clock.h"
#include "app/data/DocumentNumbers.h"
#include "app/data/QueryBuilder.h"
#include "app/data/WhatsappMessageStatus.h"
#include "app/i18n/Translator.h"
#include "app/pos/SaleRecords.h"
#include "app/printing/PrintFormat.h"
#include "app/printing/PrintedSale.h"
#include "app/printing/ReceiptDocument.h"
#include "app/printing/SaleDocumentLoader.h"
#include "app/rules/FailureText.h"
#include "app/shell/AuthStore.h"
#include "app/shell/BranchStore.h"
#include "app/shell/PageSession.h"
#include "app/shell/SettingStore.h"
#include "app/whatsapp/MessageTemplate.h"
#include "app/whatsapp/WhatsappErrorText.h"
#include "app/whatsapp/WhatsappFeature.h"
#include "app/whatsapp/WhatsappLogStore.h"

#include "host/HostBridge.h"

#include <QDeadlineTimer>
#include <QTimer>

namespace {

// One sink for the whole process, not one per store, so it can be set without a store at hand.
WhatsappStore::NoticeSink &noticeSink()
{
    static WhatsappStore::NoticeSink sink;
    return sink;
}

const QString kShared = QStringLiteral("shared");
const QString kTable = QStringLiteral("whatsapp_messages");

QString customerOf(const SqlRow &row)
{
    const QString name = row.value(QStringLiteral("customer_name")).toString();
    return name.isEmpty() ? row.value(QStringLiteral("customer_business_name")).toString() : name;
}

} // namespace

// Support is read once here, so a later change of the build flag does not reach this store. The
// client and the log are children of the store and go with it.
WhatsappStore::WhatsappStore(PageSession &session, QObject *parent)
    : QObject(parent),
      m_session(session),
      m_client(new BridgeClient(HostBridge::current(), this)),
      m_log(new WhatsappLogStore(session.settings(), session.branches(), this)),
      m_supported(WhatsappFeature::supported())
{
}

WhatsappStore::~WhatsappStore() = default;

void WhatsappStore::setNoticeSink(NoticeSink sink)
{
    noticeSink() = std::move(sink);
}

bool WhatsappStore::enabled() const
{
    return m_supported && m_session.settings().allowWhatsapp();
}

bool WhatsappStore::filesMissing() const
{
    // Empty info means that nothing is known, and a reply without "available" counts as complete;
    // only an explicit false reports missing files.
    return !m_info.isEmpty() && !m_info.value(QStringLiteral("available")).toBool(true);
}

QString WhatsappStore::browserPath() const
{
    return m_hello.toObject().value(QStringLiteral("browser")).toString();
}

// The branch is ignored and the shared login returned; callers still pass their branch and take
// the name from here.
QString WhatsappStore::profileFor(qint64 branchId)
{
    Q_UNUSED(branchId);
    return kShared;
}

QString WhatsappStore::currentProfile() const
{
    return profileFor(m_session.branches().currentBranchId());
}

WhatsappProfile WhatsappStore::statusOf(const QString &profile) const
{
    // A profile not yet reported reads as idle, without being added to the map.
    return m_profiles.value(profile, WhatsappProfile::idle(profile));
}

std::optional<QString> WhatsappStore::browserSetting() const
{
    const QString path = m_session.settings().whatsappBrowserPath();
    // A blank setting becomes nullopt, which travels on as JSON null.
    if (path.trimmed().isEmpty())
        return std::nullopt;
    return path;
}

void WhatsappStore::notify(WhatsappNotice::Severity severity, const QString &detail, int lifeMs)
{
    const WhatsappNotice notice{severity, t(QStringLiteral("WhatsApp")), detail, lifeMs};
    emit noticed(notice);
    if (noticeSink())
        noticeSink()(notice);
}

void WhatsappStore::storeProfile(const WhatsappProfile &profile)
{
    // Filed under the name in the record, which is the bridge's own when it sent one.
    m_profiles.insert(profile.profile, profile);
    emit changed();
}

// --- the bridge ---------------------------------------------------------------------------

void WhatsappStore::listen()
{
    // Registering again would handle each event twice.
    if (m_listening)
        return;
    m_listening = true;
    m_client->onBridgeEvent([this](const QJsonObject &event) { onBridgeEvent(event); });
}

// Applies one bridge event. An exit resets what depends on a running bridge, hello marks it as
// running, and state and loading are ignored without a profile name.
void WhatsappStore::onBridgeEvent(const QJsonObject &event)
{
    if (event.value(QStringLiteral("type")).toString() == QLatin1String("exit")) {
        m_bridge = QStringLiteral("stopped");
        m_hello = QJsonValue();
        for (WhatsappProfile &profile : m_profiles) {
            // linked, the number and the error keep their last values. A waitForReady in progress
            // sees idle at its next check and fails.
            profile.state = QStringLiteral("idle");
            profile.qr.clear();
            profile.setLoading({});
        }
        emit changed();
        return;
    }
    const QString name = event.value(QStringLiteral("event")).toString();
    const QString profile = event.value(QStringLiteral("profile")).toString();
    const QJsonValue data = event.value(QStringLiteral("data"));
    if (name == QLatin1String("hello")) {
        m_hello = data;
        m_bridge = QStringLiteral("running");
        emit changed();
    } else if (name == QLatin1String("state") && !profile.isEmpty()) {
        storeProfile(WhatsappProfile::fromJson(profile, data.toObject()));
    } else if (name == QLatin1String("loading") && !profile.isEmpty()) {
        // The event carries only the progress, so it is laid over the known record; a state event
        // replaces the whole record.
        WhatsappProfile record = statusOf(profile);
        record.setLoading(data.toObject());
        storeProfile(record);
    }
}

// Asks the host and not the bridge, so no running bridge is needed. done is optional and is called
// on failure too, with m_info emptied.
void WhatsappStore::refreshInfo(Done done)
{
    if (!m_supported) {
        m_info = {};
        if (done)
            done();
        return;
    }
    m_client->getInfo(
        [this, done](const QJsonValue &value) {
            m_info = value.toObject();
            // A negative answer only takes back "running"; "starting" and "error" stay, so a
            // refresh does not hide them.
            const bool running = m_info.value(QStringLiteral("running")).toBool();
            if (running)
                m_bridge = QStringLiteral("running");
            else if (m_bridge == QLatin1String("running"))
                m_bridge = QStringLiteral("stopped");
            emit changed();
            if (done)
                done();
        },
        [this, done](const AppError &) {
            m_info = {};
            emit changed();
            if (done)
                done();
        });
}

// Calls done at once if the bridge already runs; otherwise the start command and then a ping must
// succeed, and a failure of either ends in fail. Both callbacks are called without a check, so
// neither may be empty.
void WhatsappStore::ensureBridge(Done done, Fail fail)
{
    if (!m_supported) {
        fail(AppError(tr_key("WhatsApp is only available on the desktop app"), QStringLiteral("unsupported")));
        return;
    }
    // Registered before the start, so that the hello event is not missed.
    listen();
    if (bridgeRunning()) {
        done();
        return;
    }
    m_bridge = QStringLiteral("starting");
    m_bridgeError.clear();
    emit changed();
    // Serves both steps: the store keeps the translated text, while the caller gets the untouched
    // error and can still go by its code.
    const auto failed = [this, fail](const AppError &error) {
        m_bridge = QStringLiteral("error");
        m_bridgeError = WhatsappErrorText::forCode(error.code(), error.message());
        emit changed();
        fail(error);
    };
    m_client->startBridge(
        browserSetting(),
        [this, done, failed](const QJsonValue &info) {
            m_info = info.toObject();
            // The host's answer only says that the start command went through; the ping's response
            // shows that the bridge reads and answers lines.
            m_client->request(
                QStringLiteral("ping"), {}, BridgeClient::timeoutFor(QStringLiteral("ping")),
                [this, done](const QJsonValue &hello) {
                    m_hello = hello;
                    m_bridge = QStringLiteral("running");
                    emit changed();
                    done();
                },
                failed);
        },
        failed);
}

void WhatsappStore::shutdown()
{
    if (!m_supported)
        return;
    // Nothing waits for the answer: both callbacks are empty and the state is set right away.
    m_client->stopBridge([](const QJsonValue &) {}, [](const AppError &) {});
    m_bridge = QStringLiteral("stopped");
    m_hello = QJsonValue();
    emit changed();
}

// Loads the status of the logins in one request. It inserts into m_profiles directly, not through
// storeProfile, so that changed is emitted once; profiles absent from the reply keep their record.
// done and fail must be set.
void WhatsappStore::refreshStatus(Done done, Fail fail)
{
    m_client->request(
        QStringLiteral("status"), {}, BridgeClient::timeoutFor(QStringLiteral("status")),
        [this, done](const QJsonValue &result) {
            const QJsonObject all = result.toObject();
            for (auto it = all.begin(); it != all.end(); ++it)
                m_profiles.insert(it.key(), WhatsappProfile::fromJson(it.key(), it.value().toObject()));
            emit changed();
            done();
        },
        fail);
}

// Brings the bridge up, then asks it to start the login. done gets the record as it stands when
// the start is answered, which may not be ready yet, so senders follow with waitForReady.
// onlyIfLinked is just passed on to the bridge.
void WhatsappStore::ensureProfile(const QString &profile, bool onlyIfLinked, ProfileDone done, Fail fail)
{
    ensureBridge(
        [this, profile, onlyIfLinked, done, fail] {
            const QJsonObject args{{QStringLiteral("profile"), profile},
                                   {QStringLiteral("onlyIfLinked"), onlyIfLinked},
                                   {QStringLiteral("browser"), browserSetting() ? QJsonValue(*browserSetting()) : QJsonValue(QJsonValue::Null)}};
            m_client->request(
                QStringLiteral("start"), args, BridgeClient::timeoutFor(QStringLiteral("start")),
                [this, profile, done](const QJsonValue &result) {
                    const WhatsappProfile record = WhatsappProfile::fromJson(profile, result.toObject());
                    storeProfile(record);
                    done(record);
                },
                fail);
        },
        fail);
}

// Ends at the first state that settles the matter: ready succeeds; idle, qr, auth_failure and
// disconnected fail as "not_linked"; error fails as "error". Other states, such as starting or
// authenticated, are polled until limitMs has passed. It sends nothing itself and relies on bridge
// events to move the state in m_profiles. done or fail can run before it returns.
void WhatsappStore::waitForReady(const QString &profile, int limitMs, ProfileDone done, Fail fail)
{
    // Checks at once, then every poll step, until the limit.
    auto *timer = new QTimer(this);
    timer->setInterval(ReadyPollMs);
    const QDeadlineTimer deadline(limitMs);
    const auto check = [this, timer, profile, deadline, done, fail] {
        const WhatsappProfile record = statusOf(profile);
        const QString &state = record.state;
        // Runs before each callback so that the timer cannot bring a second answer; deleteLater,
        // because check may be running from that timer's signal.
        const auto finish = [timer] {
            timer->stop();
            timer->deleteLater();
        };
        const QString notConnected =
            record.error.isEmpty() ? QString::fromLatin1(tr_key("WhatsApp is not connected")) : record.error;
        if (state == QLatin1String("ready")) {
            finish();
            done(record);
        } else if (state == QLatin1String("idle") || state == QLatin1String("qr")) {
            finish();
            fail(AppError(QStringLiteral("not linked"), QStringLiteral("not_linked")));
        } else if (state == QLatin1String("error")) {
            finish();
            fail(AppError(notConnected, QStringLiteral("error")));
        } else if (state == QLatin1String("auth_failure") || state == QLatin1String("disconnected")) {
            finish();
            // The code decides what the user reads: forCode answers "not_linked" with the request
            // to scan the code and drops this message.
            fail(AppError(notConnected, QStringLiteral("not_linked")));
        } else if (deadline.hasExpired()) {
            finish();
            fail(AppError(QStringLiteral("timeout"), QStringLiteral("timeout")));
        }
    };
    connect(timer, &QTimer::timeout, this, check);
    // Started before the first check: if that check ends the wait it stops the timer, whereas a
    // later start would set it going again.
    timer->start();
    check();
}

void WhatsappStore::boot()
{
    if (!enabled() || !m_session.auth().isLoggedIn())
        return;
    const Fail swallow = [](const AppError &error) { qInfo("whatsapp boot failed: %s", qPrintable(error.message())); };
    ensureBridge(
        [this, swallow] {
            // Status comes first, so the known logins are in place before the current one is
            // started, with onlyIfLinked set.
            refreshStatus([this, swallow] { ensureProfile(currentProfile(), true, [](const WhatsappProfile &) {}, swallow); },
                          swallow);
        },
        swallow);
}

// --- the account --------------------------------------------------------------------------

void WhatsappStore::setBusy(const QString &profile, bool busy)
{
    if (busy)
        m_busy.insert(profile);
    else
        m_busy.remove(profile);
    emit changed();
}

// Marks a profile busy around an action. The action has to call one of its two callbacks, or the
// profile stays busy; done and fail themselves may be empty.
void WhatsappStore::runBusy(const QString &profile, const std::function<void(Done, Fail)> &action, Done done, Fail fail)
{
    setBusy(profile, true);
    action(
        [this, profile, done] {
            // Cleared before the caller is told, so that its handler finds the profile free.
            setBusy(profile, false);
            if (done)
                done();
        },
        [this, profile, fail](const AppError &error) {
            setBusy(profile, false);
            if (fail)
                fail(error);
        });
}

// Starts the login without the only-if-linked condition. done comes with the answer to the start,
// not with the account being ready; later states arrive as events.
void WhatsappStore::link(const QString &profile, Done done, Fail fail)
{
    runBusy(profile, [this, profile](Done ok, Fail failed) {
        ensureProfile(profile, false, [ok](const WhatsappProfile &) { ok(); }, failed);
    }, std::move(done), std::move(fail));
}

// Unlike unlink, this does not bring the bridge up first: stopping a login gives no reason to
// start it.
void WhatsappStore::disconnect(const QString &profile, Done done, Fail fail)
{
    runBusy(profile, [this, profile](Done ok, Fail failed) {
        m_client->request(QStringLiteral("stop"), {{QStringLiteral("profile"), profile}}, BridgeClient::timeoutFor(QStringLiteral("stop")),
                          [this, profile, ok](const QJsonValue &result) {
                              storeProfile(WhatsappProfile::fromJson(profile, result.toObject()));
                              ok();
                          },
                          failed);
    }, std::move(done), std::move(fail));
}

// Logging out needs a running bridge, so that is ensured first. "logout" has no time-out of its
// own and gets the default 60 s.
void WhatsappStore::unlink(const QString &profile, Done done, Fail fail)
{
    runBusy(profile, [this, profile](Done ok, Fail failed) {
        ensureBridge(
            [this, profile, ok, failed] {
                m_client->request(QStringLiteral("logout"), {{QStringLiteral("profile"), profile}},
                                  BridgeClient::timeoutFor(QStringLiteral("logout")),
                                  [this, profile, ok](const QJsonValue &result) {
                                      storeProfile(WhatsappProfile::fromJson(profile, result.toObject()));
                                      ok();
                                  },
                                  failed);
            },
            failed);
    }, std::move(done), std::move(fail));
}

// --- messages -----------------------------------------------------------------------------

PrintSettings WhatsappStore::invoiceSettings() const
{
    return PrintSettings::fromStore(m_session.settings());
}

QString WhatsappStore::buildMessage(const SqlRow &sale, const QString &branchName) const
{
    const SettingStore &settings = m_session.settings();
    // A blank setting falls back to the translated default text, which goes through the same
    // placeholders.
    QString text = settings.whatsappMessage().trimmed();
    if (text.isEmpty())
        text = t(QStringLiteral("whatsapp_default_message"));
    const QHash<QString, QVariant> values{
        {QStringLiteral("customer"), customerOf(sale)},
        {QStringLiteral("invoice"), numbering::formatInvoiceNumber(sale.value(QStringLiteral("invoice_number")))},
        {QStringLiteral("total"), printfmt::formatAmount(sale.value(QStringLiteral("grand_total")), settings.currency(), settings.roundingDigits())},
        {QStringLiteral("date"), printfmt::formatPrintDate(sale.value(QStringLiteral("invoice_date")))},
        {QStringLiteral("store"), settings.storeName()},
        {QStringLiteral("branch"), branchName},
    };
    return MessageTemplate::fill(text, values);
}

// Sends a sale as an invoice, in two parts. The first checks the sale and phone and writes the log
// row before this returns; the second is a chain of callbacks that ends in finishSend. manual only
// decides whether a disabled feature or a missing phone is shown to the user; a sale that is not
// found is passed over in silence either way. done, if set, gets the bridge's result, or nullopt
// on failure.
void WhatsappStore::sendInvoice(qint64 saleId, bool manual, std::optional<qint64> retryOf, ResultDone done)
{
    const auto giveNone = [done] {
        if (done)
            done(std::nullopt);
    };
    if (!enabled()) {
        if (manual)
            notify(WhatsappNotice::Severity::Warn, t(QStringLiteral("WhatsApp is not enabled")), 4000);
        giveNone();
        return;
    }
    qint64 rowId = 0;
    QString phone;
    QString invoice;
    QString message;
    QString profile;
    SqlRow sale;
    try {
        const SqlRows rows = SaleRecords::findWithJoins(saleId);
        if (rows.isEmpty()) {
            giveNone();
            return;
        }
        sale = rows.first();
        phone = sale.value(QStringLiteral("customer_mobile")).toString().trimmed();
        if (phone.isEmpty()) {
            if (manual)
                notify(WhatsappNotice::Severity::Warn, t(QStringLiteral("This customer has no mobile number")), 4000);
            giveNone();
            return;
        }
        const QVariant branchValue = sale.value(QStringLiteral("branch_id"));
        // A sale without a branch is treated as the current branch's.
        const qint64 branchId = branchValue.isNull() ? m_session.branches().currentBranchId() : branchValue.toLongLong();
        profile = profileFor(branchId);
        QString branchName;
        // Only the assigned branches are searched; for another one the name stays empty and
        // {branch} is filled with nothing.
        for (const SqlRow &branch : m_session.branches().assigned()) {
            if (branch.toInt(QStringLiteral("id")) == branchId)
                branchName = branch.value(QStringLiteral("name")).toString();
        }
        message = buildMessage(sale, branchName);
        invoice = numbering::formatInvoiceNumber(sale.value(QStringLiteral("invoice_number")));
        const QString now = stamp::nowLocal();
        if (retryOf) {
            // A retry keeps its row and counts up: attempts 2 becomes 3. Message, phone and
            // profile are written anew from the sale as it is now, while created_at is left alone.
            // If the row is gone, the count starts from 0 and the update matches nothing.
            const SqlRows old = QueryBuilder::table(kTable).where(QStringLiteral("id"), *retryOf).get();
            const qint64 attempts = old.isEmpty() ? 0 : old.first().toInt(QStringLiteral("attempts"));
            QueryBuilder::table(kTable).where(QStringLiteral("id"), *retryOf).update({
                {QStringLiteral("status"), QString(storedText(WhatsappMessageStatus::Pending))}, {QStringLiteral("error"), QVariant()},
                {QStringLiteral("message"), message}, {QStringLiteral("phone"), phone}, {QStringLiteral("profile"), profile},
                {QStringLiteral("attempts"), attempts + 1}, {QStringLiteral("updated_at"), now}});
            rowId = *retryOf;
        } else {
            const QVariant customer = sale.value(QStringLiteral("customer_id"));
            // The row exists before anything is sent, so that a failure in a later step has a
            // place to be recorded.
            rowId = QueryBuilder::table(kTable).insert({
                {QStringLiteral("branch_id"), branchId}, {QStringLiteral("profile"), profile}, {QStringLiteral("sale_id"), saleId},
                {QStringLiteral("contact_id"), customer.isNull() ? QVariant() : customer}, {QStringLiteral("phone"), phone},
                {QStringLiteral("status"), QString(storedText(WhatsappMessageStatus::Pending))}, {QStringLiteral("message"), message},
                {QStringLiteral("attempts"), 1}, {QStringLiteral("created_at"), now}, {QStringLiteral("updated_at"), now}}).lastInsertId;
        }
    } catch (const std::exception &error) {
        // Nothing may reach checkout; without a row the failure can only be told.
        qWarning("whatsapp send failed: %s", error.what());
        notify(WhatsappNotice::Severity::Error, t(QStringLiteral("Invoice was not sent")) + QStringLiteral(": ") + WhatsappErrorText::of(error), 8000);
        giveNone();
        return;
    }

    // From here on each way out has to go through finishSend, which takes the sale out of
    // m_sending again.
    m_sending.insert(saleId);
    emit changed();
    // Shared by the later steps, so that a bridge, login, document or send failure is recorded in
    // the same way.
    const auto failed = [this, saleId, rowId, phone, invoice, done](const AppError &error) {
        finishSend(saleId, rowId, error, {}, phone, invoice, done);
    };
    ensureProfile(
        profile, true,
        [this, profile, saleId, sale, phone, message, invoice, rowId, done, failed](const WhatsappProfile &) {
            waitForReady(
                profile, ReadyLimitMs,
                [this, profile, saleId, sale, phone, message, invoice, rowId, done, failed](const WhatsappProfile &) {
                    QString html;
                    PrintSettings settings = invoiceSettings();
                    // The document is built only when the login is ready. An exception is turned
                    // into an ordinary failure here; let out, it would skip finishSend and leave
                    // the row pending.
                    try {
                        ReceiptDocument::Input input;
                        input.sale = PrintedSale::fromRow(sale);
                        input.items = SaleDocumentLoader::items(saleId);
                        input.settings = settings;
                        input.kind = DocumentKind::Sale;
                        html = ReceiptDocument::build(input);
                    } catch (const std::exception &error) {
                        failed(FailureText::carried(error, QStringLiteral("error")));
                        return;
                    }
                    const QJsonObject args{
                        {QStringLiteral("profile"), profile},
                        {QStringLiteral("phone"), phone},
                        {QStringLiteral("countryCode"), m_session.settings().whatsappCountryCode()},
                        {QStringLiteral("message"), message},
                        {QStringLiteral("pdf"), QJsonObject{{QStringLiteral("html"), html},
                                                            {QStringLiteral("filename"), invoice + QStringLiteral(".pdf")},
                                                            {QStringLiteral("design"), m_session.settings().invoiceDesign()}}}};
                    m_client->request(
                        QStringLiteral("send"), args, InvoiceTimeoutMs,
                        [this, saleId, rowId, phone, invoice, done](const QJsonValue &result) {
                            finishSend(saleId, rowId, std::nullopt, result, phone, invoice, done);
                        },
                        failed);
                },
                failed);
        },
        failed);
}

// Closes a send: updates the row, shows a notice, refreshes the log, frees the sale and answers
// the caller. Database errors in here are only logged, so that a message already sent is not
// reported as failed because its row could not be written.
void WhatsappStore::finishSend(qint64 saleId, qint64 rowId, const std::optional<AppError> &failure, const QJsonValue &result,
                               const QString &phone, const QString &invoice, const ResultDone &done)
{
    const QString now = stamp::nowLocal();
    if (!failure) {
        // The number the bridge reports replaces the stored one in the row and the notice;
        // toVariant accepts it as text or number.
        const QString sentTo = result.toObject().value(QStringLiteral("phone")).toVariant().toString();
        const QString shown = sentTo.isEmpty() ? phone : sentTo;
        try {
            QueryBuilder::table(kTable).where(QStringLiteral("id"), rowId).update({
                {QStringLiteral("status"), QString(storedText(WhatsappMessageStatus::Sent))}, {QStringLiteral("error"), QVariant()},
                {QStringLiteral("phone"), shown}, {QStringLiteral("sent_at"), now}, {QStringLiteral("updated_at"), now}});
        } catch (const std::exception &error) {
            qWarning("whatsapp log update failed: %s", error.what());
        }
        notify(WhatsappNotice::Severity::Success,
               t(QStringLiteral("Invoice {invoice} sent to {phone}"), {{QStringLiteral("invoice"), invoice}, {QStringLiteral("phone"), shown}}),
               4000);
    } else {
        // The row keeps this translated text, so it stays in the language of the moment of
        // failure.
        const QString text = WhatsappErrorText::forCode(failure->code(), failure->message());
        qInfo("whatsapp send failed: %s", qPrintable(text));
        try {
            QueryBuilder::table(kTable).where(QStringLiteral("id"), rowId).update({
                {QStringLiteral("status"), QString(storedText(WhatsappMessageStatus::Failed))}, {QStringLiteral("error"), text}, {QStringLiteral("updated_at"), now}});
        } catch (const std::exception &error) {
            qWarning("whatsapp log update failed: %s", error.what());
        }
        notify(WhatsappNotice::Severity::Error, t(QStringLiteral("Invoice was not sent")) + QStringLiteral(": ") + text, 8000);
    }
    // A log that was never loaded is left alone; its first load reads the row anyway.
    if (m_log->isLoaded()) {
        try {
            m_log->paginate();
        } catch (const std::exception &error) {
            qWarning("whatsapp log refresh failed: %s", error.what());
        }
    }
    // Comes before done, so that a callback may send the same sale again without its new mark
    // being removed afterwards.
    m_sending.remove(saleId);
    emit changed();
    if (done)
        done(failure ? std::nullopt : std::optional<QJsonValue>(result));
}

// Repeats a logged send as a manual one on the same row. Without a sale reference it cannot be
// rebuilt, as the text and document come from the sale.
void WhatsappStore::resend(const SqlRow &logRow, ResultDone done)
{
    const QVariant saleId = logRow.value(QStringLiteral("sale_id"));
    if (saleId.isNull() || !saleId.isValid()) {
        notify(WhatsappNotice::Severity::Warn, t(QStringLiteral("The invoice of this message no longer exists")), 4000);
        if (done)
            done(std::nullopt);
        return;
    }
    sendInvoice(saleId.toLongLong(), true, logRow.toInt(QStringLiteral("id")), std::move(done));
}

// Follows the same chain as an invoice, but without a log row, a notice or a document: the outcome
// goes to done or fail alone, and both must be set.
void WhatsappStore::sendTest(const QString &phone, BridgeClient::Resolve done, Fail fail)
{
    const QString profile = currentProfile();
    ensureProfile(
        profile, true,
        [this, profile, phone, done, fail](const WhatsappProfile &) {
            waitForReady(
                profile, ReadyLimitMs,
                [this, profile, phone, done, fail](const WhatsappProfile &) {
                    const QString store = m_session.settings().storeName();
                    const QString message = t(QStringLiteral("whatsapp_test_message"),
                                              {{QStringLiteral("store"), store.isEmpty() ? QStringLiteral("Quvenda") : store}});
                    m_client->request(QStringLiteral("send"),
                                      {{QStringLiteral("profile"), profile}, {QStringLiteral("phone"), phone},
                                       {QStringLiteral("countryCode"), m_session.settings().whatsappCountryCode()},
                                       {QStringLiteral("message"), message}},
                                      TestTimeoutMs, done, fail);
                },
                fail);
        },
        fail);
}
