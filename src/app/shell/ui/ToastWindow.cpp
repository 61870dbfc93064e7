/*
 * Builds and paints one toast, a frameless window with an icon, its texts and a close button. The
 * button and the lifetime timer end it the same way: dismissed goes out first, so that a listener
 * can drop the toast, then close deletes it through WA_DeleteOnClose. A pointer kept to a toast
 * therefore has to be guarded. The labels take their colours when built, the box again at each
 * paint.
 */
#include "app/shell/ui/ToastWindow.h"

#include "app/shell/ui/KitIcons.h"
#include "app/shell/ui/UiTheme.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Info and Secondary share the default icon; severityColor does tell them apart.
QString severityIcon(ToastSeverity severity)
{
    switch (severity) {
    case ToastSeverity::Success: return QStringLiteral("check-circle");
    case ToastSeverity::Warn: return QStringLiteral("exclamation-triangle");
    case ToastSeverity::Error: return QStringLiteral("times-circle");
    default: return QStringLiteral("info-circle");
    }
}
} // namespace

QColor ToastWindow::severityColor(ToastSeverity severity)
{
    const UiColors &colors = UiTheme::colors();
    switch (severity) {
    case ToastSeverity::Success: return colors.success;
    case ToastSeverity::Warn: return colors.warn;
    case ToastSeverity::Error: return colors.danger;
    case ToastSeverity::Secondary: return colors.muted;
    // Named without a default branch, so a compiler can warn when a new severity has no colour
    // here.
    case ToastSeverity::Info: break;
    }
    return colors.info;
}

ToastWindow::ToastWindow(const ToastMessage &message)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      m_message(message)
{
    setObjectName(QStringLiteral("toast"));
    // Leaves the corners outside the painted rounded box see-through.
    setAttribute(Qt::WA_TranslucentBackground);
    // Showing a toast must not take the focus from the field being typed in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_DeleteOnClose);
    setLayoutDirection(QGuiApplication::layoutDirection());
    // With the width fixed, the height follows from how the texts wrap; the service measures with
    // this width.
    setFixedWidth(360);

    const QColor accent = severityColor(message.severity);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(18, 14, 12, 14);
    row->setSpacing(12);

    auto *icon = new QLabel;
    icon->setPixmap(KitIcons::pixmap(severityIcon(message.severity), accent, 24, devicePixelRatioF()));
    icon->setAlignment(Qt::AlignTop);
    row->addWidget(icon, 0, Qt::AlignTop);

    // Texts line up on the reading side whatever script they are in (a database message in
    // an Arabic window).
    const Qt::Alignment side = Qt::AlignAbsolute | Qt::AlignVCenter
                               | (layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *summary = new QLabel(message.summary);
    summary->setObjectName(QStringLiteral("toastSummary"));
    summary->setWordWrap(true);
    summary->setAlignment(side);
    // A factor of 80 lightens the accent for the dark theme, 125 darkens it for the light one.
    summary->setStyleSheet(QStringLiteral("font-weight: 700; color: %1;").arg(accent.darker(UiTheme::colors().dark ? 80 : 125).name()));
    texts->addWidget(summary);
    // Without a detail no label is added, so the toast keeps no empty line.
    if (!message.detail.isEmpty()) {
        auto *detail = new QLabel(message.detail);
        detail->setObjectName(QStringLiteral("toastDetail"));
        detail->setWordWrap(true);
        detail->setAlignment(side);
        detail->setStyleSheet(QStringLiteral("color: %1;").arg(UiTheme::colors().text.name()));
        texts->addWidget(detail);
    }
    row->addLayout(texts, 1);

    auto *closeButton = new QToolButton;
    closeButton->setObjectName(QStringLiteral("toastClose"));
    closeButton->setIcon(KitIcons::icon(QStringLiteral("close"), UiTheme::colors().muted, 14));
    closeButton->setAutoRaise(true);
    closeButton->setCursor(Qt::PointingHandCursor);
    connect(closeButton, &QToolButton::clicked, this, [this] {
        emit dismissed(this);
        close();
    });
    row->addWidget(closeButton, 0, Qt::AlignTop);

    // Zero or less starts no timer. The toast is the timer's context, so closing it earlier, which
    // deletes it, also cancels the call.
    if (message.lifeMs > 0) {
        QTimer::singleShot(message.lifeMs, this, [this] {
            emit dismissed(this);
            close();
        });
    }
}

void ToastWindow::paintEvent(QPaintEvent *)
{
    const UiColors &colors = UiTheme::colors();
    const QColor accent = severityColor(m_message.severity);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Drawn one pixel inside the window, so the outline is not cut off at its edges.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPainterPath path;
    path.addRoundedRect(box, 10, 10);
    // In the dark theme the box is a lighter surface colour, and only outline and stripe show the
    // severity.
    painter.fillPath(path, colors.dark ? colors.surface.lighter(115) : UiTheme::soft(accent, 0.10));
    painter.setPen(QPen(UiTheme::soft(accent, 0.45), 1));
    painter.drawPath(path);
    // The severity stripe on the start side.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // For a toast 360 wide the box runs from 1 to 359, so the stripe covers 354 to 359 right to
    // left, else 1 to 6.
    const QRectF stripe(rtl ? box.right() - 5 : box.left(), box.top(), 5, box.height());
    painter.save();
    // The clip makes the stripe follow the rounded corners.
    painter.setClipPath(path);
    painter.fillRect(stripe, accent);
    painter.restore();
}
