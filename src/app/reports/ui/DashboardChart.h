#pragma once

#include "app/reports/DashboardDay.h"

#include <QColor>
#include <QList>
#include <QWidget>

class QVariantAnimation;

// The bar chart of the last seven days: bars in the theme's primary colour at 70 % (full
// under the pointer), corner radius 8, at most 46 px wide, a value axis from 0 with at most
// five compact ticks, a tooltip with the amount. While loading it shows seven grey bars.
class DashboardChart : public QWidget
{
    Q_OBJECT
public:
    explicit DashboardChart(QWidget *parent = nullptr);

    void setLoading();
    void setDays(const QList<DashboardDay> &days);
    QList<DashboardDay> days() const { return m_days; }
    bool isLoading() const { return m_loading; }
    int hoveredBar() const { return m_hover; }

    // The axis' top and step for a largest value: at most five ticks above 0.
    static QList<double> ticks(double maximum);
    // 1200 -> "1.2K" (English) or "١٫٢ ألف" (Arabic), at most one decimal.
    static QString compact(double value, const QString &locale);
    // A colour as rgba() with the given opacity, from #rgb, #rrggbb, rgb() or rgba(); any
    // other form is returned unchanged.
    static QString withAlpha(const QString &color, double opacity);

    QSize sizeHint() const override { return {600, 260}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QRectF plotArea() const;
    QRectF barRect(int index, double progress) const;
    void readColours();

    QList<DashboardDay> m_days;
    bool m_loading = true;
    int m_hover = -1;
    double m_progress = 1.0;
    QVariantAnimation *m_animation = nullptr;
    QColor m_primary, m_text, m_muted, m_border;
};
