/*
 * Covers its parent with the boot screen until the boot ends. finish() takes it from Loading to
 * Success and, after a delay, into fadeOut(), which ends in Removed, the removed() signal and the
 * widget's own deletion. showError() takes it to Failed, where it stays on screen;
 * showDbConfigEditor() can then add an editor whose saved() goes out as retryRequested(). A
 * ticking label shows the elapsed time, and an event filter on the parent keeps the overlay at the
 * parent's size.
 */
#include "app/shell/ui/boot/LoaderOverlay.h"

#include "app/shell/ui/boot/DbConfigEditor.h"
#include "app/shell/ui/boot/LoaderMascot.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QVBoxLayout>

LoaderOverlay::LoaderOverlay(const LoaderPrefs &prefs, QWidget *parent) : QWidget(parent), m_prefs(prefs)
{
    setObjectName(QStringLiteral("loaderOverlay"));
    setLayoutDirection(prefs.isRtl() ? Qt::RightToLeft : Qt::LeftToRight);
    setAttribute(Qt::WA_StyledBackground, false);

    const QColor text = prefs.dark ? QColor(0xfa, 0xfa, 0xfa) : QColor(0x27, 0x27, 0x2a);
    const QColor muted = prefs.dark ? QColor(0xa1, 0xa1, 0xaa) : QColor(0x71, 0x71, 0x7a);

    // The content scrolls when the window is shorter than it (a long failure message).
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("loaderScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the content fill the whole viewport, which gives the stretches in the column the spare
    // height to share.
    scroll->setWidgetResizable(true);
    // Scroll area and content stay transparent so that the background filled in paintEvent() shows
    // through.
    scroll->setStyleSheet(QStringLiteral("QScrollArea, #loaderContent { background: transparent; }"));
    scroll->viewport()->setAutoFillBackground(false);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("loaderContent"));
    content->setAutoFillBackground(false);
    scroll->setWidget(content);
    outer->addWidget(scroll);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(18);
    // This stretch and its twin at the end centre the content vertically. The one at the end must
    // stay the last item: showDbConfigEditor() inserts in front of it.
    column->addStretch(1);
    m_mascot = new LoaderMascot(prefs.primary, prefs.dark);
    column->addWidget(m_mascot, 0, Qt::AlignHCenter);
    m_status = new QLabel(prefs.text(QStringLiteral("start")));
    m_status->setObjectName(QStringLiteral("loaderStatus"));
    m_status->setAlignment(Qt::AlignCenter);
    m_status->setWordWrap(true);
    m_status->setStyleSheet(QStringLiteral("color: %1; font-size: 17px; font-weight: 600; background: transparent;").arg(text.name()));
    column->addWidget(m_status);
    m_detail = new QLabel;
    m_detail->setObjectName(QStringLiteral("loaderStatusDetail"));
    m_detail->setAlignment(Qt::AlignCenter);
    m_detail->setWordWrap(true);
    m_detail->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_detail->setStyleSheet(QStringLiteral("color: %1; font-size: 13px; background: transparent;").arg(muted.name()));
    m_detail->hide();
    column->addWidget(m_detail);
    m_timer = new QLabel(QStringLiteral("00:00"));
    m_timer->setObjectName(QStringLiteral("loaderTimer"));
    m_timer->setAlignment(Qt::AlignCenter);
    m_timer->setStyleSheet(QStringLiteral("color: %1; font-size: 14px; font-family: monospace; background: transparent;").arg(muted.name()));
    column->addWidget(m_timer);
    column->addStretch(1);
    m_column = column;

    // A reload within the same run shows only the mascot.
    m_status->setVisible(!prefs.isReload);
    // Only hidden: the clock keeps running, so showError() can reveal the true elapsed time after
    // a reload too.
    m_timer->setVisible(!prefs.isReload);

    m_elapsed.start();
    // Two ticks per second keep the shown second at most about half a second late.
    m_tick.setInterval(500);
    connect(&m_tick, &QTimer::timeout, this, &LoaderOverlay::updateTimer);
    m_tick.start();

    if (parent) {
        // No layout of the parent manages the overlay, so it takes the parent's size here and
        // follows later changes through eventFilter().
        parent->installEventFilter(this);
        setGeometry(parent->rect());
    }
    raise();
}

QString LoaderOverlay::formatElapsed(qint64 ms)
{
    // 125999 ms gives 125 whole seconds and "02:05". Negative input counts as 0, and minutes run
    // on past 59: an hour reads "60:00".
    const qint64 seconds = qMax<qint64>(0, ms) / 1000;
    return QStringLiteral("%1:%2").arg(seconds / 60, 2, 10, QLatin1Char('0')).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

void LoaderOverlay::updateTimer()
{
    m_timer->setText(formatElapsed(m_elapsed.elapsed()));
}

void LoaderOverlay::setBootStatus(const QString &step)
{
    const QString text = m_prefs.text(step);
    // A step without a text leaves the previous line standing.
    if (!text.isEmpty())
        m_status->setText(text);
}

void LoaderOverlay::stopTimer(bool isError)
{
    m_tick.stop();
    // One more update after the last tick, so the final time is not up to half a second old.
    updateTimer();
    m_timerError = isError;
    if (isError)
        m_timer->setStyleSheet(QStringLiteral("color: #ef4444; font-size: 14px; font-weight: 700; font-family: monospace;"
                                              " background: transparent;"));
}

bool LoaderOverlay::statusVisible() const
{
    // isHidden() asks for the label's own flag; isVisible() would also be false while the overlay
    // or its window is not shown.
    return !m_status->isHidden();
}

QString LoaderOverlay::statusText() const
{
    return m_status->text();
}

QString LoaderOverlay::detailText() const
{
    // The message as it was given, without the break marks showError() puts into the label.
    return m_message;
}

QString LoaderOverlay::timerText() const
{
    return m_timer->text();
}

void LoaderOverlay::finish(bool celebrate)
{
    // A second call, or one after a failure, does nothing, so the fade is scheduled once and an
    // error screen is not faded away.
    if (m_state != State::Loading)
        return;
    stopTimer(false);
    m_state = State::Success;
    if (celebrate) {
        m_mascot->setMood(LoaderMascot::Mood::Celebrating);
        auto *fade = new QGraphicsOpacityEffect(m_status);
        m_status->setGraphicsEffect(fade);
        auto *animation = new QPropertyAnimation(fade, "opacity", this);
        animation->setDuration(450);
        animation->setEndValue(0.0);
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    }
    // With `this` as context the call is dropped if the overlay is destroyed first.
    QTimer::singleShot(fadeDelayMs(celebrate), this, &LoaderOverlay::fadeOut);
}

void LoaderOverlay::fadeOut()
{
    // During the fade, clicks already reach the application underneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Qt cannot paint a graphics effect inside another one: the status line, faded out while
    // celebrating, leaves with its effect before the whole overlay fades.
    if (m_status->graphicsEffect()) {
        m_status->hide();
        m_status->setGraphicsEffect(nullptr);
    }
    auto *effect = new QGraphicsOpacityEffect(this);
    setGraphicsEffect(effect);
    auto *animation = new QPropertyAnimation(effect, "opacity", this);
    animation->setDuration(450);
    animation->setStartValue(1.0);
    animation->setEndValue(0.0);
    // Runs from the end of the animation or from the 700 ms timer, whichever comes first; the
    // state check makes the other one harmless, so removed() goes out once. deleteLater() is
    // needed because the animation, a child of the overlay, may be the caller.
    auto remove = [this] {
        if (m_state == State::Removed)
            return;
        m_state = State::Removed;
        hide();
        emit removed();
        deleteLater();
    };
    connect(animation, &QPropertyAnimation::finished, this, remove);
    // A backstop for the 450 ms animation, should its finished() be late.
    QTimer::singleShot(700, this, remove);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void LoaderOverlay::showError(const QString &message)
{
    qWarning().noquote() << "Boot failed:" << message;
    stopTimer(true);
    m_state = State::Failed;
    // A reload had hidden both lines; a failure shows them again.
    m_status->show();
    m_timer->show();
    m_mascot->setMood(LoaderMascot::Mood::Failed);
    m_mascot->setAccessibleName(m_prefs.text(QStringLiteral("failed")));
    m_status->setText(m_prefs.text(QStringLiteral("failed")));
    m_status->setStyleSheet(QStringLiteral("color: #ef4444; font-size: 18px; font-weight: 700; background: transparent;"));
    // Long words (paths, statements) may break anywhere rather than widen the window.
    QString breakable;
    // Counts the characters since the last white space. After 40 in a row a zero-width space goes
    // in, invisible but a place to wrap: a path of 100 characters gets one after the 40th and one
    // after the 80th.
    int run = 0;
    for (const QChar c : message) {
        breakable.append(c);
        run = c.isSpace() ? 0 : run + 1;
        if (run >= 40) {
            breakable.append(QChar(0x200B));
            run = 0;
        }
    }
    m_message = message;
    m_detail->setText(breakable);
    m_detail->show();
}

void LoaderOverlay::showDbConfigEditor()
{
    // Works only after showError() has set the state, the order BootSequence::fail() keeps, and
    // adds no second editor.
    if (m_state != State::Failed || m_dbConfigEditor)
        return;
    m_dbConfigEditor = DbConfigEditor::create(m_prefs);
    // Null means the settings could not be read; the failure screen stays as it is.
    if (!m_dbConfigEditor)
        return;
    // The index of the closing stretch: with six items the editor goes in at 5, right below the
    // timer. The layout also gives it its parent, since create() was called without one.
    m_column->insertWidget(m_column->count() - 1, m_dbConfigEditor, 0, Qt::AlignHCenter);
    connect(m_dbConfigEditor, &DbConfigEditor::saved, this, &LoaderOverlay::retryRequested);
}

void LoaderOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_prefs.background());
}

bool LoaderOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    // The event is only watched, not consumed, so the parent still handles its own resize.
    return QWidget::eventFilter(watched, event);
}
