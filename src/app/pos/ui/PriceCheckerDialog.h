#pragma once

#include "app/pos/PriceCheckRecord.h"

#include <QDialog>

#include <optional>

class PageSession;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QTimer;

// The price checker: a full-screen panel where a code is scanned or typed and the product's
// price, offer, stock state and tax are shown without touching the cart. The result goes
// back to idle 25 s after the last look-up; the input keeps the focus.
class PriceCheckerDialog : public QDialog
{
    Q_OBJECT
public:
    static constexpr int IDLE_MS = 25000;
    static constexpr int REFOCUS_MS = 50;

    explicit PriceCheckerDialog(PageSession &session, QWidget *parent = nullptr);

    // Opens (or raises) the session's one checker over `parent`'s window.
    static PriceCheckerDialog *openFor(PageSession &session, QWidget *parent);

    QLineEdit *input() const { return m_input; }
    const std::optional<PriceCheckRecord> &record() const { return m_record; }
    bool notFound() const { return m_notFound; }
    QString lastCode() const { return m_code; }
    QTimer *idleTimer() const { return m_idle; }
    void lookUp(const QString &text);
    void returnToIdle();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void showRecord();

    PageSession &m_session;
    QLineEdit *m_input;
    QStackedWidget *m_pages;
    QLabel *m_name;
    QLabel *m_tags;
    QLabel *m_price;
    QLabel *m_struck;
    QLabel *m_offer;
    QLabel *m_stock;
    QLabel *m_tax;
    QLabel *m_notFoundText;
    QTimer *m_idle;
    QTimer *m_refocus;
    std::optional<PriceCheckRecord> m_record;
    bool m_notFound = false;
    QString m_code;
};
