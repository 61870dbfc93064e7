#pragma once

#include "app/shell/Route.h"

#include <QList>
#include <QWidget>

class PageSession;
class PresetArt;
class QPushButton;
class QScrollArea;
class QToolButton;

// The onboarding page (`welcome`): one card per offered business preset in a horizontal,
// snapping strip with Previous and Next. Choosing a card applies its preset and opens
// `home`; a failure shows an error toast and lets the user choose again.
class Welcome : public QWidget
{
    Q_OBJECT
public:
    static constexpr int CardWidth = 240;
    static constexpr int CardGap = 18;
    static constexpr int NarrowWidth = 640;

    explicit Welcome(PageSession &session, QWidget *parent = nullptr);

    QList<QPushButton *> cards() const { return m_cards; }
    QPushButton *cardFor(const QString &presetKey) const;
    QToolButton *previousButton() const { return m_previous; }
    QToolButton *nextButton() const { return m_next; }
    QScrollArea *strip() const { return m_strip; }
    bool isBusy() const { return !m_busyKey.isEmpty(); }

    // Ignored while a choice is being applied.
    void choose(const QString &presetKey);
    // Scrolls by one card and its gap; `towardsEnd` in reading order.
    void scrollStrip(bool towardsEnd);

    static QWidget *create(PageSession &session, const RouteLocation &location, QWidget *parent);

signals:
    void applied(const QString &presetKey);
    void failed(const QString &message);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void applyNow();
    void setBusy(const QString &presetKey);
    void refreshButtons();

    PageSession &m_session;
    QScrollArea *m_strip;
    QToolButton *m_previous;
    QToolButton *m_next;
    QList<QPushButton *> m_cards;
    QList<PresetArt *> m_arts;
    QString m_busyKey;
};
