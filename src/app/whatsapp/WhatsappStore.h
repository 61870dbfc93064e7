#pragma once

#include "app/core/AppError.h"
#include "app/printing/PrintSettings.h"
#include "app/whatsapp/BridgeClient.h"
#include "app/whatsapp/WhatsappNotice.h"
#include "app/whatsapp/WhatsappProfile.h"

#include "host/sql/SqlRow.h"

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QSet>

#include <functional>
#include <optional>

class PageSession;
class WhatsappLogStore;

// Drives the WhatsApp bridge for the page session: starts it and follows its state, links,
// disconnects and unlinks the shop's account, sends a sale's invoice (PDF and message) to
// the customer's mobile, logs every attempt in `whatsapp_messages`, resends, sends tests.
// Sends never throw: their outcome is the log row and a notice (toast).
class WhatsappStore : public QObject
{
    Q_OBJECT
public:
    using Done = std::function<void()>;
    using Fail = std::function<void(const AppError &error)>;
    using ProfileDone = std::function<void(const WhatsappProfile &profile)>;
    using ResultDone = std::function<void(const std::optional<QJsonValue> &result)>;
    using NoticeSink = std::function<void(const WhatsappNotice &notice)>;

    static constexpr int ReadyLimitMs = 240000;
    static constexpr int ReadyPollMs = 250;
    static constexpr int InvoiceTimeoutMs = 180000;
    static constexpr int TestTimeoutMs = 60000;

    WhatsappStore(PageSession &session, QObject *parent = nullptr);
    ~WhatsappStore() override;

    // Where notices go (the screens' toasts); installed once by the WhatsApp pages.
    static void setNoticeSink(NoticeSink sink);

    bool supported() const { return m_supported; }
    bool enabled() const;
    // The last `wa_bridge_info`; empty when unknown.
    const QJsonObject &info() const { return m_info; }
    // The host reports the bridge program or its script missing.
    bool filesMissing() const;
    // Supported and the bridge files are not known to be missing.
    bool serviceUsable() const { return m_supported && !filesMissing(); }
    QString bridge() const { return m_bridge; }
    QString bridgeError() const { return m_bridgeError; }
    bool bridgeRunning() const { return m_bridge == QLatin1String("running"); }
    const QJsonValue &hello() const { return m_hello; }
    // The browser the bridge found; empty when unknown.
    QString browserPath() const;

    static QString profileFor(qint64 branchId);
    QString currentProfile() const;
    WhatsappProfile statusOf(const QString &profile) const;
    bool isReady(const QString &profile) const { return statusOf(profile).isReady(); }
    bool isBusy(const QString &profile) const { return m_busy.contains(profile); }
    bool isSending(qint64 saleId) const { return m_sending.contains(saleId); }

    void refreshInfo(Done done = {});
    void ensureBridge(Done done, Fail fail);
    void shutdown();
    void refreshStatus(Done done, Fail fail);
    void ensureProfile(const QString &profile, bool onlyIfLinked, ProfileDone done, Fail fail);
    void waitForReady(const QString &profile, int limitMs, ProfileDone done, Fail fail);
    // Start-up of the feature; failures are logged and swallowed.
    void boot();
    void link(const QString &profile, Done done, Fail fail);
    void disconnect(const QString &profile, Done done, Fail fail);
    void unlink(const QString &profile, Done done, Fail fail);

    PrintSettings invoiceSettings() const;
    // The message for a sale row (as SaleRecords::findWithJoins gives it).
    QString buildMessage(const SqlRow &sale, const QString &branchName = {}) const;
    void sendInvoice(qint64 saleId, bool manual = false, std::optional<qint64> retryOf = std::nullopt, ResultDone done = {});
    void resend(const SqlRow &logRow, ResultDone done = {});
    void sendTest(const QString &phone, BridgeClient::Resolve done, Fail fail);

    WhatsappLogStore &log() const { return *m_log; }
    BridgeClient &client() const { return *m_client; }

signals:
    void changed();
    void noticed(const WhatsappNotice &notice);

private:
    void listen();
    void onBridgeEvent(const QJsonObject &event);
    void storeProfile(const WhatsappProfile &profile);
    void setBusy(const QString &profile, bool busy);
    void runBusy(const QString &profile, const std::function<void(Done, Fail)> &action, Done done, Fail fail);
    void notify(WhatsappNotice::Severity severity, const QString &detail, int lifeMs);
    void finishSend(qint64 saleId, qint64 rowId, const std::optional<AppError> &failure, const QJsonValue &result,
                    const QString &phone, const QString &invoice, const ResultDone &done);
    std::optional<QString> browserSetting() const;

    PageSession &m_session;
    BridgeClient *m_client;
    WhatsappLogStore *m_log;
    bool m_supported;
    bool m_listening = false;
    QJsonObject m_info;
    QString m_bridge = QStringLiteral("stopped");
    QString m_bridgeError;
    QJsonValue m_hello;
    QHash<QString, WhatsappProfile> m_profiles;
    QSet<QString> m_busy;
    QSet<qint64> m_sending;
};
