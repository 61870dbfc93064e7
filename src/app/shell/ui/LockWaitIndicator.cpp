/*
 * Runs a blocking job on a worker thread while a translucent overlay with a turning arc covers the
 * parent window. The constructor registers the widget as wait observer and the destructor removes
 * it. In between, wait() shows the overlay, filters the application's events and spins a local
 * event loop until the worker ends. The timer advances m_angle, which paintEvent() turns into the
 * position of the arc.
 */
#include "app/shell/ui/LockWaitIndicator.h"

#include "app/i18n/Translator.h"
#include "app/shell/ui/UiTheme.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QPainter>
#include <QThread>
#include <QTimer>

#include <exception>

namespace {

// Close counts as input here, so a request to close does not reach its window while wait() is
// still on the stack. Paint and timer events are not listed and pass through, which keeps the arc
// turning.
bool isUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::ContextMenu:
    case QEvent::Close:
        return true;
    default:
        return false;
    }
}

} // namespace

LockWaitIndicator::LockWaitIndicator(QWidget *window) : QWidget(window), m_spin(new QTimer(this))
{
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::StrongFocus);
    // An explicit hide keeps the overlay from appearing together with its parent when the window
    // is first shown.
    hide();
    m_spin->setInterval(40);
    connect(m_spin, &QTimer::timeout, this, [this] {
        // 12 degrees every 40 ms makes 30 steps, a full turn in 1.2 seconds.
        m_angle = (m_angle + 12) % 360;
        update();
    });
    WaitObserver::install(this);
}

LockWaitIndicator::~LockWaitIndicator()
{
    WaitObserver::remove(this);
}

// wait() touches widgets, so it belongs to the thread this widget lives in. On the worker that
// wait() starts, the answer is false.
bool LockWaitIndicator::watchesCurrentThread() const
{
    return QThread::currentThread() == thread();
}

void LockWaitIndicator::wait(const std::function<void()> &work)
{
    std::exception_ptr failure;
    QThread *worker = QThread::create([&] {
        try {
            work();
        } catch (...) {
            // An exception that left the thread function would end the program, so it is kept here
            // and rethrown in the caller's thread.
            failure = std::current_exception();
        }
    });
    QEventLoop loop;
    // The signal comes from the worker's thread and is queued for this one, so a job that ends
    // before loop.exec() still stops the loop.
    connect(worker, &QThread::finished, &loop, &QEventLoop::quit);

    qApp->installEventFilter(this);
    m_paints = 0;
    if (QWidget *window = parentWidget())
        setGeometry(window->rect());
    raise();
    show();
    QWidget *focused = QApplication::focusWidget();
    setFocus(Qt::OtherFocusReason);
    m_spin->start();

    worker->start();
    loop.exec();
    // finished is emitted shortly before the thread has really ended, and a QThread must not be
    // destroyed while running. The join also makes `failure` ready to read.
    worker->wait();
    delete worker;

    m_spin->stop();
    hide();
    qApp->removeEventFilter(this);
    if (focused)
        focused->setFocus(Qt::OtherFocusReason);
    // Rethrown last, so that a failed job also leaves the overlay hidden, the filter removed and
    // the focus restored.
    if (failure)
        std::rethrow_exception(failure);
}

bool LockWaitIndicator::eventFilter(QObject *watched, QEvent *event)
{
    // Every input of the whole application waits out the lock with the caller.
    if (isUserInput(event->type()))
        return true;
    return QWidget::eventFilter(watched, event);
}

void LockWaitIndicator::paintEvent(QPaintEvent *)
{
    ++m_paints;
    const UiColors &colors = UiTheme::colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), QColor(0, 0, 0, 70));

    const QString title = t(QStringLiteral("Waiting for the database…"));
    const QString detail = t(QStringLiteral("Another program is using the database."));
    QFont titleFont = font();
    titleFont.setBold(true);
    const QFontMetrics titleMetrics(titleFont);
    const QFontMetrics detailMetrics(font());
    const int textWidth = std::max(titleMetrics.horizontalAdvance(title), detailMetrics.horizontalAdvance(detail));
    const int cardWidth = std::min(width() - 32, textWidth + 48);
    // 24 above the spinner, its 40, gaps of 12 and 4 around the title, and 24 below the detail
    // line: 104 plus the two text heights.
    const int cardHeight = 48 + 40 + titleMetrics.height() + detailMetrics.height() + 16;
    const QRect card((width() - cardWidth) / 2, (height() - cardHeight) / 2, cardWidth, cardHeight);
    painter.setPen(colors.border);
    painter.setBrush(colors.surface);
    painter.drawRoundedRect(card, colors.radius + 4, colors.radius + 4);

    const QRect spinner(card.center().x() - 20, card.top() + 24, 40, 40);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(UiTheme::soft(colors.primary, 0.3), 4));
    painter.drawEllipse(spinner);
    painter.setPen(QPen(colors.primary, 4, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arc angles in sixteenths of a degree, counterclockwise. The minus sign makes the
    // 100 degree arc run clockwise as m_angle grows.
    painter.drawArc(spinner, -m_angle * 16, 100 * 16);

    QRect text(card.left() + 16, spinner.bottom() + 12, card.width() - 32, titleMetrics.height());
    painter.setPen(colors.text);
    painter.setFont(titleFont);
    painter.drawText(text, Qt::AlignCenter | Qt::TextSingleLine,
                     titleMetrics.elidedText(title, Qt::ElideRight, text.width()));
    text.translate(0, titleMetrics.height() + 4);
    text.setHeight(detailMetrics.height());
    painter.setPen(colors.muted);
    painter.setFont(font());
    painter.drawText(text, Qt::AlignCenter | Qt::TextSingleLine,
                     detailMetrics.elidedText(detail, Qt::ElideRight, text.width()));
}
