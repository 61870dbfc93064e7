#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;
class WhatsappStore;
class WhatsappTagLabel;

// The card of the shop's WhatsApp account: its state, the QR code to scan, the progress of
// its start, the linked number and name, and the Link, Disconnect and Unlink buttons.
class WhatsappAccountCard : public QWidget
{
    Q_OBJECT
public:
    static constexpr int QrSize = 256;

    WhatsappAccountCard(WhatsappStore &store, bool branchesOn, QWidget *parent = nullptr);

    void refresh();
    QPushButton *linkButton() const { return m_link; }
    QPushButton *disconnectButton() const { return m_disconnect; }
    QPushButton *unlinkButton() const { return m_unlink; }
    WhatsappTagLabel *stateTag() const { return m_tag; }
    QLabel *qrImage() const { return m_qr; }

    void link();
    void disconnectAccount();
    // Asks first; the store's unlink runs on the answer.
    void askUnlink();
    void unlink();

private:
    // A failed action as the page reports it (the card may be gone by then).
    static void fail(const std::exception &error);

    WhatsappStore &m_store;
    QString m_profile;
    WhatsappTagLabel *m_tag;
    QWidget *m_qrBlock;
    QLabel *m_qr;
    QWidget *m_loadingBlock;
    QProgressBar *m_spinner;
    QLabel *m_loadingText;
    QWidget *m_infoBlock;
    QLabel *m_number;
    QLabel *m_name;
    QLabel *m_empty;
    QLabel *m_error;
    QPushButton *m_link;
    QPushButton *m_disconnect;
    QPushButton *m_unlink;
};
