#pragma once

#include <QColor>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

// One setting of the system settings page: a coloured icon tile, the title with its badges,
// the hint, an optional note, a control on the end side (a toggle) and, under them, room for
// larger controls. The card's object name is its element id ("set-allow_tax"), which the
// search scrolls to and outlines.
class SettingCard : public QWidget
{
    Q_OBJECT
public:
    SettingCard(const QString &cardId, const QString &icon, const QString &title, const QString &hint,
                QWidget *parent = nullptr);

    void setTrailing(QWidget *control);
    void addBadge(QWidget *badge);
    QVBoxLayout *body() const { return m_body; }
    // A muted line under the hint (empty hides it); `warn` paints it amber.
    void setNote(const QString &text, bool warn = false);
    QString note() const;
    // The tile is primary while its switch is on, red while off.
    void setTileOn(bool on);
    bool tileOn() const { return m_tileOn; }
    // An outline around the card (invalid: none); the search's highlight wins over a clash.
    void setOutline(const QColor &color);
    void setHighlighted(bool highlighted);
    bool isHighlighted() const { return m_highlighted; }
    QColor outline() const { return m_outline; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void paintTile();

    QString m_icon;
    QLabel *m_tile;
    QHBoxLayout *m_titleRow;
    QHBoxLayout *m_head;
    QLabel *m_note;
    QVBoxLayout *m_body;
    bool m_tileOn = true;
    bool m_highlighted = false;
    QColor m_outline;
};
