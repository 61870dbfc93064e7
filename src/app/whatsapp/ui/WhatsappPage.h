#pragma once

#include <QWidget>

class PageSession;
class QLabel;
class QPushButton;
class WhatsappAccountCard;
class WhatsappDeliveryLog;
class WhatsappSettingsForm;
class WhatsappStore;
class WhatsappTagLabel;
struct RouteLocation;

// The WhatsApp page (`whatsapp.index`): the service's state, the one banner that applies,
// the account card, the sending settings and the delivery log.
class WhatsappPage : public QWidget
{
    Q_OBJECT
public:
    WhatsappPage(PageSession &session, QWidget *parent = nullptr);

    static QWidget *create(PageSession &session, const RouteLocation &location, QWidget *parent);

    // What opening the page does: the log from page 1, then refresh().
    void open();
    // The host's info; then, when enabled and usable, the boot and the account states.
    void refresh();

    WhatsappStore &store() const { return m_store; }
    WhatsappTagLabel *serviceTag() const { return m_service; }
    QLabel *banner() const { return m_banner; }
    QPushButton *refreshButton() const { return m_refresh; }
    WhatsappAccountCard *account() const { return m_account; }
    WhatsappSettingsForm *form() const { return m_form; }
    WhatsappDeliveryLog *log() const { return m_log; }

private:
    void refreshHeader();

    PageSession &m_session;
    WhatsappStore &m_store;
    WhatsappTagLabel *m_service;
    QPushButton *m_refresh;
    QLabel *m_banner;
    WhatsappAccountCard *m_account;
    WhatsappSettingsForm *m_form;
    WhatsappDeliveryLog *m_log;
    bool m_refreshing = false;
};
