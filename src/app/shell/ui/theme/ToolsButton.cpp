#include "app/shell/ui/theme/ToolsButton.h"

#include "app/i18n/Translator.h"
#include "app/shell/ToolStore.h"
#include "app/shell/ui/theme/ToolsDrawer.h"
#include "app/shell/ui/KitIcons.h"
#include "app/shell/ui/UiTheme.h"

#include <QEvent>
#include <QPainter>

#include <cmath>

ToolsButton::ToolsButton(QWidget *window, ToolStore &tool, std::function<void()> reloadKeepingRoute)
    : QToolButton(window), m_tool(tool), m_reload(std::move(reloadKeepingRoute))
{
    setObjectName(QStringLiteral("toolsButton"));
    setToolTip(t("Toolbar"));
    setAccessibleName(t("Toolbar"));
    setCursor(Qt::PointingHandCursor);
    setFixedSize(52, 52);
    m_spin.setInterval(40);
    connect(&m_spin, &QTimer::timeout, this, [this] {
        m_angle = std::fmod(m_angle + 4.0, 360.0);
        update();
    });
    m_spin.start();
    connect(this, &QToolButton::clicked, this, &ToolsButton::openDrawer);
    window->installEventFilter(this);
    place();
    raise();
}

ToolsButton::~ToolsButton()
{
    // The drawer is the window's child and uses the same store: it goes with the button.
    delete m_drawer;
}

ToolsDrawer *ToolsButton::openDrawer()
{
    if (!m_drawer)
        m_drawer = new ToolsDrawer(parentWidget(), m_tool, m_reload);
    m_drawer->setReducedMotion(m_reducedMotion);
    m_drawer->open();
    return m_drawer;
}

void ToolsButton::setReducedMotion(bool reduced)
{
    m_reducedMotion = reduced;
    if (reduced)
        m_spin.stop();
    else
        m_spin.start();
    if (m_drawer)
        m_drawer->setReducedMotion(reduced);
    update();
}

void ToolsButton::setBottomInset(int inset)
{
    m_inset = inset;
    place();
}

void ToolsButton::place()
{
    QWidget *window = parentWidget();
    if (!window)
        return;
    const int margin = 22;
    const bool rtl = m_tool.isRtl();
    const int x = rtl ? margin : window->width() - margin - width();
    move(x, window->height() - margin - m_inset - height());
}

bool ToolsButton::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return QToolButton::eventFilter(watched, event);
}

void ToolsButton::paintEvent(QPaintEvent *)
{
    const UiColors &colors = UiTheme::colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 40));
    painter.drawEllipse(QRectF(rect()).adjusted(2, 4, -2, 0));
    painter.setBrush(underMouse() ? colors.primary.darker(110) : colors.primary);
    painter.drawEllipse(QRectF(rect()).adjusted(2, 1, -2, -3));
    if (hasFocus()) {
        painter.setPen(QPen(colors.primaryText, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QRectF(rect()).adjusted(5, 4, -5, -6));
        painter.setPen(Qt::NoPen);
    }
    painter.translate(width() / 2.0, height() / 2.0 - 1);
    painter.rotate(m_angle);
    const int icon = 24;
    painter.drawPixmap(QRect(-icon / 2, -icon / 2, icon, icon),
                       KitIcons::pixmap(QStringLiteral("cog"), colors.primaryText, icon, devicePixelRatioF()));
}

ToolsDrawer *ToolsButton::drawer() const
{
    return m_drawer;
}
