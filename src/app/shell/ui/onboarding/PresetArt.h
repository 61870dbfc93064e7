#pragma once

#include <QWidget>

// The illustration of a business preset's card, drawn in the accent's shades: a plate and
// cup (restaurant), a trolley with goods (supermarket), a laptop and phone (electronics), a
// shop front (general). Faded with a spinner while its preset is being applied.
class PresetArt : public QWidget
{
    Q_OBJECT
public:
    explicit PresetArt(const QString &presetKey, QWidget *parent = nullptr);
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    QSize sizeHint() const override { return {200, 150}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void drawRestaurant(QPainter &p, const QRectF &r) const;
    void drawSupermarket(QPainter &p, const QRectF &r) const;
    void drawElectronics(QPainter &p, const QRectF &r) const;
    void drawGeneral(QPainter &p, const QRectF &r) const;

    QString m_key;
    bool m_busy = false;
    int m_spin = 0;
    int m_timer = 0;

protected:
    void timerEvent(QTimerEvent *event) override;
};
