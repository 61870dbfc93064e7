/*
 * Slides a panel in and out over a host window, on a backdrop widget that covers the whole window
 * and paints the dimming. open() and close() set m_open and then run the one shared animation,
 * whose end hides the drawer only if m_open is false. place() and panelRect() work out the
 * geometry, and the event filter on the window calls place() again when a visible drawer's window
 * is resized.
 */
#include "app/shell/ui/Drawer.h"

#include "app/i18n/Translator.h"
#include "app/shell/ui/KitIcons.h"
#include "app/shell/ui/UiTheme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

Drawer::Drawer(QWidget *window, const QString &title, Edge edge, int width)
    : QWidget(window), m_edge(edge), m_width(width)
{
    setObjectName(QStringLiteral("drawer"));
    setAttribute(Qt::WA_StyledBackground, false);
    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("drawerPanel"));
    m_panel->setAttribute(Qt::WA_StyledBackground, true);
    auto *column = new QVBoxLayout(m_panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_header = new QWidget(m_panel);
    auto *header = new QHBoxLayout(m_header);
    header->setContentsMargins(20, 16, 12, 12);
    auto *titleLabel = new QLabel(title);
    titleLabel->setObjectName(QStringLiteral("drawerTitle"));
    auto *close = new QToolButton;
    close->setObjectName(QStringLiteral("drawerClose"));
    close->setAutoRaise(true);
    close->setToolTip(t("Close"));
    close->setIcon(KitIcons::icon(QStringLiteral("close"), UiTheme::colors().muted, 16));
    header->addWidget(titleLabel, 1);
    header->addWidget(close);
    column->addWidget(m_header);

    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("drawerScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *inner = new QWidget;
    m_inner = inner;
    inner->setObjectName(QStringLiteral("drawerContent"));
    m_content = new QVBoxLayout(inner);
    m_content->setContentsMargins(20, 4, 20, 20);
    m_content->setSpacing(18);
    scroll->setWidget(inner);
    column->addWidget(scroll, 1);
    m_scroll = scroll;

    m_slide = new QPropertyAnimation(m_panel, "geometry", this);
    m_slide->setDuration(220);
    m_slide->setEasingCurve(QEasingCurve::OutCubic);
    // stop() does not emit finished, so a drawer reopened halfway through closing is not hidden by
    // the slide it cut short.
    connect(m_slide, &QPropertyAnimation::finished, this, [this] {
        if (!m_open)
            hide();
    });
    connect(close, &QToolButton::clicked, this, &Drawer::close);
    window->installEventFilter(this);
    hide();
}

void Drawer::setPanelWidget(QWidget *widget)
{
    m_header->hide();
    // The hidden scroll area is also what tells open() to look for the first focus in the whole
    // panel.
    m_scroll->hide();
    widget->setParent(m_panel);
    m_panel->layout()->addWidget(widget);
}

QRect Drawer::panelRect(bool shown) const
{
    // In a window 400 wide with m_width 340 and a share of 0.75, the panel is 300 wide. On the
    // right edge it rests at x 100 when shown and at 400, just out of view, when not.
    const int width = qMin(m_width, int(this->width() * m_maxShare));
    const int x = m_edge == Edge::Left ? (shown ? 0 : -width) : (shown ? this->width() - width : this->width());
    return {x, 0, width, height()};
}

void Drawer::place()
{
    if (parentWidget())
        setGeometry(parentWidget()->rect());
    // During a slide the animation drives the panel's geometry, so only a resting panel is placed
    // here.
    if (m_slide->state() != QAbstractAnimation::Running)
        m_panel->setGeometry(panelRect(m_open));
}

void Drawer::open()
{
    m_open = true;
    // This comes before the slide is set up, since panelRect() measures the drawer's own size.
    place();
    show();
    raise();
    m_slide->stop();
    m_slide->setStartValue(panelRect(false));
    m_slide->setEndValue(panelRect(true));
    m_slide->start();
    // Keyboard users land inside the drawer: on its checked choice, else its first control.
    QWidget *first = nullptr;
    QWidget *body = m_scroll->isHidden() ? m_panel : m_inner;
    // The focus chain is a ring through the whole window, so the walk ends on coming back to body
    // and skips widgets outside it.
    for (QWidget *widget = body->nextInFocusChain(); widget && widget != body; widget = widget->nextInFocusChain()) {
        if (!body->isAncestorOf(widget) || !widget->isVisibleTo(this) || !widget->isEnabled()
            || !(widget->focusPolicy() & Qt::TabFocus))
            continue;
        if (!first)
            first = widget;
        if (widget->property("checked").toBool()) {
            first = widget;
            break;
        }
    }
    if (first)
        first->setFocus(Qt::TabFocusReason);
}

void Drawer::close()
{
    if (!m_open)
        return;
    m_open = false;
    m_slide->stop();
    // Starting from the current geometry lets a close during the opening slide turn back without a
    // jump.
    m_slide->setStartValue(m_panel->geometry());
    m_slide->setEndValue(panelRect(false));
    m_slide->start();
    emit closed();
}

void Drawer::mousePressEvent(QMouseEvent *event)
{
    if (!m_panel->geometry().contains(event->position().toPoint()))
        close();
}

void Drawer::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 90));
}

bool Drawer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible())
        place();
    return QWidget::eventFilter(watched, event);
}
