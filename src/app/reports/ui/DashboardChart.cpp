/*
 * Draws daily totals as bars over a value axis, using plain QPainter calls. setLoading() and
 * setDays() switch between grey waiting bars and real ones, and setDays() also restarts the
 * animation, whose value in m_progress scales the real bars at each repaint. Painting and hit
 * testing both take their geometry from plotArea() and barRect(), and the grid lines and bar
 * heights both rest on ticks(), so these have to change together. Theme colours are copied into
 * members and read again on a palette or style change.
 */
#include "app/reports/ui/DashboardChart.h"

#include "app/i18n/Translator.h"
#include "app/rules/Formatting.h"
#include "app/shell/ui/UiTheme.h"

#include <QEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QToolTip>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kTickFont = 11;
constexpr double kMaxBarWidth = 46;
constexpr double kRadius = 8;

} // namespace

DashboardChart::DashboardChart(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("dashboardChart"));
    // Without tracking, move events arrive only while a button is held, and hovering would show
    // neither the highlight nor the tooltip.
    setMouseTracking(true);
    setMinimumHeight(220);
    m_animation = new QVariantAnimation(this);
    m_animation->setDuration(400);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_progress = value.toDouble();
        update();
    });
    readColours();
}

// Painting uses these copies, so a new theme shows only once this has run and the widget has been
// repainted.
void DashboardChart::readColours()
{
    const UiColors &colors = UiTheme::colors();
    m_primary = colors.primary;
    m_text = colors.text;
    m_muted = colors.muted;
    m_border = colors.border;
}

void DashboardChart::changeEvent(QEvent *event)
{
    // The mode, the accent or the theme changed: the kit's colours were replaced.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        readColours();
        update();
    }
    QWidget::changeEvent(event);
}

void DashboardChart::setLoading()
{
    m_loading = true;
    m_days.clear();
    update();
}

void DashboardChart::setDays(const QList<DashboardDay> &days)
{
    m_loading = false;
    m_days = days;
    // The old index may lie past the end of the new list; the next mouse move finds the bar again.
    m_hover = -1;
    m_progress = 0;
    // start() does nothing on a running animation, so days that arrive within its 400 ms need the
    // stop for their bars to grow from zero.
    m_animation->stop();
    m_animation->start();
    update();
}

// Stops at the first tick that reaches the maximum, so the last value is the top of the axis. For
// 900, raw is 225 and power 100; 2.5 is the first factor to reach 225, giving 0, 250, 500, 750,
// 1000. For 300 the step is 100 and the list ends early, at 300.
QList<double> DashboardChart::ticks(double maximum)
{
    // Zero, negative numbers and NaN (caught by the negated test) have no usable logarithm. The
    // fixed axis also keeps the top above zero for the divisions by it.
    if (!(maximum > 0))
        return {0, 1, 2, 3, 4};
    // A "nice" step (1, 2, 2.5 or 5 times a power of ten) giving at most four steps above 0.
    const double raw = maximum / 4;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    double step = power * 10;
    for (double factor : {1.0, 2.0, 2.5, 5.0, 10.0})
        if (power * factor >= raw) {
            step = power * factor;
            break;
        }
    QList<double> values;
    for (int i = 0; i <= 4 && (i == 0 || values.last() < maximum); ++i)
        values.append(step * i);
    return values;
}

// Picks the largest scale the magnitude reaches, so the sign plays no part in the choice: -1200
// becomes "-1.2K". Values below 1000 fall to the last scale, which has no suffix.
QString DashboardChart::compact(double value, const QString &locale)
{
    const bool arabic = locale == QLatin1String("ar");
    const double magnitude = std::fabs(value);
    struct Scale
    {
        double size;
        const char *en;
        const char *ar;
    };
    static const Scale scales[] = {{1e9, "B", " مليار"}, {1e6, "M", " مليون"}, {1e3, "K", " ألف"}, {1, "", ""}};
    for (const Scale &scale : scales) {
        if (magnitude < scale.size && scale.size > 1)
            continue;
        // Rounding comes before the choice of decimals, so 2040 becomes 2.0 and prints as "2K",
        // not "2.0K".
        const double scaled = std::round(value / scale.size * 10) / 10;
        const QLocale l = arabic ? QLocale(QLocale::Arabic, QLocale::Egypt) : QLocale(QLocale::English, QLocale::UnitedStates);
        QString text = l.toString(scaled, 'f', std::fmod(std::fabs(scaled), 1.0) > 1e-9 ? 1 : 0);
        if (!arabic)
            text.remove(QLatin1Char(','));
        return text + QString::fromUtf8(arabic ? scale.ar : scale.en);
    }
    return QString::number(value);
}

// Short hex digits are doubled first: "#abc" at 0.5 becomes aabbcc, then "rgba(170, 187, 204,
// 0.5)". An alpha already present in rgba() is matched but not captured, so the new opacity
// replaces it.
QString DashboardChart::withAlpha(const QString &color, double opacity)
{
    const QString c = color.trimmed();
    static const QRegularExpression hex(QStringLiteral("^#([0-9a-fA-F]{3}|[0-9a-fA-F]{6})$"));
    static const QRegularExpression rgb(
        QStringLiteral("^rgba?\\(\\s*(\\d+)\\s*,\\s*(\\d+)\\s*,\\s*(\\d+)\\s*(?:,\\s*[\\d.]+\\s*)?\\)$"));
    const QString alpha = QString::number(opacity);
    if (const QRegularExpressionMatch m = hex.match(c); m.hasMatch()) {
        QString digits = m.captured(1);
        if (digits.size() == 3)
            digits = QString(digits[0]) + digits[0] + digits[1] + digits[1] + digits[2] + digits[2];
        return QStringLiteral("rgba(%1, %2, %3, %4)")
            .arg(digits.mid(0, 2).toInt(nullptr, 16))
            .arg(digits.mid(2, 2).toInt(nullptr, 16))
            .arg(digits.mid(4, 2).toInt(nullptr, 16))
            .arg(alpha);
    }
    if (const QRegularExpressionMatch m = rgb.match(c); m.hasMatch())
        return QStringLiteral("rgba(%1, %2, %3, %4)").arg(m.captured(1), m.captured(2), m.captured(3), alpha);
    return color;
}

// Keeps 56 px for the tick labels, at the left or, in a right-to-left layout, at the right.
// paintEvent() fills that strip with a 50 px label and a 6 px gap, so the numbers in both places
// belong together. The strip below holds the day labels.
QRectF DashboardChart::plotArea() const
{
    const QFontMetrics metrics(font());
    const double axis = 56;
    const double bottom = metrics.height() + 12;
    QRectF area(QPointF(8, 10), QPointF(width() - 8, height() - bottom));
    if (layoutDirection() == Qt::RightToLeft)
        area.setRight(area.right() - axis);
    else
        area.setLeft(area.left() + axis);
    return area;
}

// Needs at least one day unless loading, since the largest total is looked up in m_days. A 700 px
// plot with seven days has 100 px slots; 60 % of that exceeds the cap, so each bar is 46 px wide
// with 27 px free on either side.
QRectF DashboardChart::barRect(int index, double progress) const
{
    const QRectF area = plotArea();
    const int count = m_loading ? 7 : int(m_days.size());
    const double slot = area.width() / std::max(1, count);
    const double w = std::min(kMaxBarWidth, slot * 0.6);
    // Days run right to left in Arabic, as the page reads.
    const int position = layoutDirection() == Qt::RightToLeft ? count - 1 - index : index;
    const double x = area.left() + slot * position + (slot - w) / 2;
    double fraction = 0;
    if (m_loading) {
        fraction = 0.2 + 0.1 * index;
    } else {
        // The same ticks as in paintEvent(), or the bars would not agree with the grid lines
        // behind them.
        const QList<double> axis = ticks(std::max_element(m_days.begin(), m_days.end(), [](auto &a, auto &b) {
                                             return a.total < b.total;
                                         })->total);
        const double top = axis.last();
        // A day with a negative total gets no height instead of reaching below the base line.
        fraction = top > 0 ? std::max(0.0, m_days[index].total) / top : 0;
    }
    const double h = area.height() * fraction * progress;
    return {x, area.bottom() - h, w, h};
}

void DashboardChart::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF area = plotArea();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    QFont tickFont = font();
    tickFont.setPixelSize(kTickFont);
    p.setFont(tickFont);
    const QString locale = Translator::instance().locale();

    if (!m_loading && !m_days.isEmpty()) {
        double maximum = 0;
        for (const DashboardDay &day : m_days)
            maximum = std::max(maximum, day.total);
        const QList<double> axis = ticks(maximum);
        for (double tick : axis) {
            const double y = area.bottom() - area.height() * (axis.last() > 0 ? tick / axis.last() : 0);
            p.setPen(QPen(m_border, 1));
            p.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
            p.setPen(m_muted);
            const QRectF label = rtl ? QRectF(area.right() + 6, y - 9, 50, 18) : QRectF(area.left() - 56, y - 9, 50, 18);
            p.drawText(label, (rtl ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter, compact(tick, locale));
        }
    }
    const int count = m_loading ? 7 : int(m_days.size());
    for (int i = 0; i < count; ++i) {
        const QRectF bar = barRect(i, m_loading ? 1.0 : m_progress);
        QColor fill = m_loading ? UiTheme::soft(m_muted, 0.25) : m_primary;
        if (!m_loading)
            fill.setAlphaF(i == m_hover ? 1.0 : 0.7);
        QPainterPath path;
        // A low bar, or one that has just begun to grow, has no room for full corners, so the
        // radius shrinks to half its shorter side.
        const double r = std::min(kRadius, std::min(bar.width(), bar.height()) / 2);
        path.addRoundedRect(bar, r, r);
        p.fillPath(path, fill);
        if (!m_loading) {
            p.setPen(m_muted);
            p.drawText(QRectF(bar.center().x() - 40, area.bottom() + 4, 80, 18), Qt::AlignCenter, m_days[i].dayLabel);
        }
    }
}

void DashboardChart::mouseMoveEvent(QMouseEvent *event)
{
    int hover = -1;
    for (int i = 0; !m_loading && i < m_days.size(); ++i) {
        // Tests the fully grown bar, stretched to the top of the plot, so a low or zero day can be
        // hovered too, even while the bars are still growing.
        QRectF bar = barRect(i, 1.0);
        bar.setTop(plotArea().top());
        if (bar.contains(event->position()))
            hover = i;
    }
    if (hover != m_hover) {
        m_hover = hover;
        update();
    }
    if (hover >= 0)
        QToolTip::showText(event->globalPosition().toPoint(), formatMoney(m_days[hover].total), this);
    else
        QToolTip::hideText();
}

void DashboardChart::leaveEvent(QEvent *event)
{
    m_hover = -1;
    update();
    QWidget::leaveEvent(event);
}
