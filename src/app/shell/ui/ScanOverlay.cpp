/*
 * Joins the camera, the scan session and the tones in one window. The camera delivers pictures to
 * the view, and decoded texts and empty frames to the session, which answers with tones, changed
 * results, scanned codes and its end. A stack of three pages shows the picture, the starting
 * notice or the failure, steered by m_starting and m_errorText. The constructor only builds and
 * connects; startCamera() has to be called before a picture appears. Closing is only requested by
 * signal, so the receiver has to close the window.
 */
#include "app/shell/ui/ScanOverlay.h"

#include "app/i18n/Translator.h"
#include "app/shell/ui/BarcodeDecoder.h"
#include "app/shell/ui/CameraScanner.h"
#include "app/shell/ui/KitIcons.h"
#include "app/shell/ui/ScanTones.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The camera picture, fitted into the view, with the scan box's corners drawn over it.
class CameraView : public QWidget
{
public:
    void setFrame(const QImage &frame)
    {
        m_frame = frame;
        // Only schedules a repaint; when several frames arrive before it happens, the last one is
        // painted.
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // Fills the margins beside the fitted picture, and is all that shows until the first frame
        // arrives.
        painter.fillRect(rect(), Qt::black);
        if (m_frame.isNull())
            return;
        // The picture keeps its proportions and is centred: a 1280x720 frame in an 800x800 view
        // becomes 800x450, with its top at (800 - 450) / 2 = 175.
        const QSize fitted = m_frame.size().scaled(size(), Qt::KeepAspectRatio);
        const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
        painter.drawImage(target, m_frame);
        // The box is worked out for the fitted picture's size and then moved by its offset, so it
        // lies on the picture and not on the black margins.
        const QRect box = BarcodeDecoder::scanBox(target.size()).translated(target.topLeft());
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(255, 255, 255, 220), 3, Qt::SolidLine, Qt::RoundCap));
        const int arm = 26;
        for (const QPoint &corner : {box.topLeft(), box.topRight(), box.bottomLeft(), box.bottomRight()}) {
            // The arms point inwards: a corner on the left edge draws 26 pixels to the right, one
            // on the right edge 26 to the left, and the same goes for top and bottom.
            const int dx = corner.x() == box.left() ? arm : -arm;
            const int dy = corner.y() == box.top() ? arm : -arm;
            painter.drawLine(corner, corner + QPoint(dx, 0));
            painter.drawLine(corner, corner + QPoint(0, dy));
        }
    }

private:
    QImage m_frame;
};

// The button shows an icon without text, so the label serves as tooltip and accessible name. It is
// returned without a parent; adding it to the window's layout gives it one.
QToolButton *barButton(const QString &icon, const QString &label, const QString &name)
{
    auto *button = new QToolButton;
    button->setObjectName(name);
    button->setIcon(KitIcons::icon(icon, Qt::white, 22));
    button->setIconSize(QSize(22, 22));
    button->setToolTip(label);
    button->setAccessibleName(label);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QToolButton { background: rgba(255,255,255,0.12); border: none;"
                                         " border-radius: 20px; min-width: 40px; min-height: 40px; }"
                                         "QToolButton:hover { background: rgba(255,255,255,0.22); }"));
    return button;
}

} // namespace

ScanOverlay::ScanOverlay(bool continuous, ScanSession::Handler handler, QWidget *anchor)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_session(new ScanSession(continuous, std::move(handler), this)), m_camera(new CameraScanner(this)),
      m_tones(new ScanTones(this))
{
    setObjectName(QStringLiteral("scanOverlay"));
    // The window has no parent to delete it, so closing it does. Pointers to the overlay or its
    // session are invalid after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    black.setColor(QPalette::WindowText, Qt::white);
    setPalette(black);
    setStyleSheet(QStringLiteral("#scanOverlay, #scanOverlay QWidget { background: black; color: white; }"));
    setLayoutDirection(QGuiApplication::layoutDirection());
    // The anchor only lends the geometry of its window and is not kept; without one the overlay
    // fills the available area of the primary screen.
    if (anchor && anchor->window())
        setGeometry(anchor->window()->geometry());
    else if (QScreen *screen = QGuiApplication::primaryScreen())
        setGeometry(screen->availableGeometry());
    // Decoded texts and empty frames both reach the session with milliseconds counted from here,
    // so it can compare their times.
    m_clock.start();

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 18);
    column->setSpacing(12);

    auto *bar = new QHBoxLayout;
    auto *close = barButton(QStringLiteral("close"), t("Close"), QStringLiteral("scanClose"));
    m_title = new QLabel;
    m_title->setObjectName(QStringLiteral("scanTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: 700;"));
    m_torch = barButton(QStringLiteral("bolt"), t("Flashlight"), QStringLiteral("scanTorch"));
    m_torch->setCheckable(true);
    m_switch = barButton(QStringLiteral("refresh"), t("Switch camera"), QStringLiteral("scanSwitch"));
    // Whether there is a torch or a second camera is asked once a camera has started, so both
    // buttons begin hidden.
    m_torch->hide();
    m_switch->hide();
    bar->addWidget(close);
    bar->addWidget(m_title, 1);
    bar->addWidget(m_torch);
    bar->addWidget(m_switch);
    column->addLayout(bar);

    auto *stackHost = new QWidget;
    m_stack = new QStackedLayout(stackHost);
    auto *view = new CameraView;
    m_view = view;
    // The order in which the pages are added fixes their indexes: 0 for the picture, 1 for the
    // starting notice, 2 for the failure. setStarting() and showFailure() select them by these
    // numbers.
    m_stack->addWidget(view);
    auto *starting = new QLabel(QStringLiteral("\u25CC  ") + t("Starting camera"));
    starting->setObjectName(QStringLiteral("scanStarting"));
    starting->setAlignment(Qt::AlignCenter);
    m_stack->addWidget(starting);
    auto *failure = new QWidget;
    auto *failureColumn = new QVBoxLayout(failure);
    failureColumn->addStretch();
    m_error = new QLabel;
    m_error->setObjectName(QStringLiteral("scanError"));
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: 700; color: #fca5a5;"));
    auto *allow = new QLabel(t("Allow camera access, then try again"));
    allow->setAlignment(Qt::AlignCenter);
    allow->setStyleSheet(QStringLiteral("color: #d4d4d8;"));
    auto *retry = new QPushButton(t("Try Again"));
    retry->setObjectName(QStringLiteral("scanRetry"));
    retry->setCursor(Qt::PointingHandCursor);
    retry->setStyleSheet(QStringLiteral("QPushButton { background: white; color: black; border-radius: 8px;"
                                        " padding: 8px 22px; font-weight: 600; }"));
    failureColumn->addWidget(m_error);
    failureColumn->addWidget(allow);
    failureColumn->addSpacing(8);
    failureColumn->addWidget(retry, 0, Qt::AlignHCenter);
    failureColumn->addStretch();
    m_stack->addWidget(failure);
    column->addWidget(stackHost, 1);

    m_results = new QVBoxLayout;
    m_results->setSpacing(4);
    column->addLayout(m_results);
    m_hint = new QLabel;
    m_hint->setObjectName(QStringLiteral("scanHint"));
    m_hint->setAlignment(Qt::AlignCenter);
    m_hint->setWordWrap(true);
    m_hint->setStyleSheet(QStringLiteral("color: #d4d4d8;"));
    column->addWidget(m_hint);
    m_done = new QPushButton(t("Done"));
    m_done->setObjectName(QStringLiteral("scanDone"));
    m_done->setCursor(Qt::PointingHandCursor);
    m_done->setStyleSheet(retry->styleSheet());
    m_done->setVisible(continuous);
    column->addWidget(m_done, 0, Qt::AlignHCenter);

    connect(close, &QToolButton::clicked, this, &ScanOverlay::closeRequested);
    connect(m_done, &QPushButton::clicked, this, &ScanOverlay::closeRequested);
    connect(retry, &QPushButton::clicked, this, [this] {
        m_camera->stop();
        startCamera();
    });
    connect(m_switch, &QToolButton::clicked, this, [this] {
        // The starting notice covers the old camera's last picture until the started signal brings
        // the view back.
        setStarting(true);
        m_camera->switchCamera();
    });
    connect(m_torch, &QToolButton::toggled, this, [this](bool on) {
        // A refused change hides the button; the next started signal decides again whether it is
        // shown.
        if (!m_camera->setTorch(on))
            m_torch->hide();
    });
    connect(m_camera, &CameraScanner::started, this, [this] {
        setStarting(false);
        // Asked at each start, because after a switch the new camera may differ in its torch.
        m_torch->setVisible(m_camera->torchSupported());
        m_switch->setVisible(m_camera->cameras().size() >= 2);
    });
    connect(m_camera, &CameraScanner::failed, this, &ScanOverlay::showFailure);
    // Captures the local pointer because m_view is a plain QWidget, which has no setFrame().
    connect(m_camera, &CameraScanner::preview, this, [view](const QImage &frame) { view->setFrame(frame); });
    connect(m_camera, &CameraScanner::decoded, this, [this](const QString &text) { m_session->decoded(text, m_clock.elapsed()); });
    connect(m_camera, &CameraScanner::emptyFrame, this, [this] { m_session->emptyFrame(m_clock.elapsed()); });
    connect(m_session, &ScanSession::tone, m_tones, &ScanTones::play);
    connect(m_session, &ScanSession::changed, this, &ScanOverlay::refresh);
    connect(m_session, &ScanSession::scanned, this, &ScanOverlay::scanned);
    connect(m_session, &ScanSession::finished, this, &ScanOverlay::closeRequested);
    // Fills in the title and the hint now, as the session's changed signal has not come yet.
    refresh();
}

ScanOverlay::~ScanOverlay()
{
    // The children are deleted only after this body, in the base class, so the camera is stopped
    // while the view and the session still exist.
    m_camera->stop();
}

QString ScanOverlay::titleText() const
{
    QString title = t("Scan barcode");
    // The count appears from the first good read on: after three, a continuous scan has the
    // title's text followed by " (3)".
    if (m_session->isContinuous() && m_session->okCount() > 0)
        title += QStringLiteral(" (%1)").arg(m_session->okCount());
    return title;
}

void ScanOverlay::startCamera()
{
    // Must come before setStarting(), which leaves the page alone while an error text is set;
    // otherwise the failure page would stay in front during a retry.
    m_errorText.clear();
    setStarting(true);
    m_camera->start();
}

void ScanOverlay::setStarting(bool starting)
{
    m_starting = starting;
    // A started signal that arrives after a failure does not hide the message; only startCamera()
    // clears it.
    if (m_errorText.isEmpty())
        m_stack->setCurrentIndex(starting ? 1 : 0);
}

void ScanOverlay::showFailure(const QString &message)
{
    m_starting = false;
    m_camera->stop();
    // The text from cameraErrorText() is stored, so errorText() returns what the user sees and not
    // the raw message.
    m_errorText = ScanSession::cameraErrorText(message);
    m_error->setText(m_errorText);
    // Selected directly, since setStarting() does not change pages once an error text is set.
    m_stack->setCurrentIndex(2);
}

void ScanOverlay::refresh()
{
    m_title->setText(titleText());
    m_hint->setText(m_session->hint());
    // takeAt() hands the item over and the layout no longer owns it, so the label and its item are
    // both deleted here. The remaining items move up, which is why index 0 is taken until none is
    // left.
    while (QLayoutItem *item = m_results->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // A single scan shows no result lines, only the title and the hint.
    if (!m_session->isContinuous())
        return;
    const QList<ScanVerdict> &results = m_session->results();
    for (int i = 0; i < results.size(); ++i) {
        const ScanVerdict &result = results.at(i);
        auto *line = new QLabel((result.ok ? QStringLiteral("\u2713  ") : QStringLiteral("\u2717  ")) + result.message);
        line->setAlignment(Qt::AlignCenter);
        // The first result is drawn at full strength and the ones after it at 0.55, so it stands
        // out.
        const double alpha = i == 0 ? 1.0 : 0.55;
        line->setStyleSheet(QStringLiteral("color: rgba(%1, %2); font-weight: 600;")
                                .arg(result.ok ? QStringLiteral("74, 222, 128") : QStringLiteral("248, 113, 113"))
                                .arg(alpha));
        m_results->addWidget(line);
    }
}

void ScanOverlay::keyPressEvent(QKeyEvent *event)
{
    // Escape sends the same request as the Close button; other keys get the default handling.
    if (event->key() == Qt::Key_Escape) {
        emit closeRequested();
        return;
    }
    QWidget::keyPressEvent(event);
}
