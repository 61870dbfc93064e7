#pragma once

#include "app/shell/MenuEntry.h"

#include <QWidget>

class QToolButton;

// The fixed bar of small screens in the "horizontal" arrangement: Home, POS, Profile and
// Menu, without the entries whose permission fails.
class BottomBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int Height = 57; // 3.55rem

    explicit BottomBar(const QList<MenuEntry> &items, QWidget *parent = nullptr);
    QList<QToolButton *> entries() const { return m_entries; }

signals:
    void routeChosen(const QString &route);

private:
    QList<QToolButton *> m_entries;
};
