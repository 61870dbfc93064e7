/*
 * Records a key combination through an event filter on the whole application. A click calls
 * startRecording(), which installs the filter and starts the blinking dot; eventFilter() then ends
 * the recording with a new value, or without one on Escape or a pointer press. The text, the clear
 * button and the frame derive from m_recording and m_value, so changes to those two go through
 * refresh(). setValue() stays silent, and valueChanged() is emitted just for the user's own edits.
 */
#include "app/admin/ui/ShortcutRecorder.h"

#include "app/shell/KeyboardShortcuts.h"
#include "app/i18n/Translator.h"
#include "app/shell/ui/KitIcons.h"
#include "app/shell/ui/UiTheme.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

ShortcutRecorder::ShortcutRecorder(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("shortcutRecorder"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(170, 38);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 4, 6, 4);
    m_text = new QLabel;
    m_text->setObjectName(QStringLiteral("shortcutText"));
    // Lets presses on the text fall through to the recorder; otherwise the label would be the
    // widget under the pointer.
    m_text->setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont mono(QStringLiteral("monospace"));
    mono.setStyleHint(QFont::Monospace);
    mono.setPixelSize(13);
    m_text->setFont(mono);
    row->addWidget(m_text, 1);
    m_clear = new QToolButton;
    m_clear->setObjectName(QStringLiteral("shortcutClear"));
    m_clear->setToolTip(t("Clear"));
    m_clear->setIcon(KitIcons::icon(QStringLiteral("close"), UiTheme::colors().muted, 12));
    m_clear->setStyleSheet(QStringLiteral("QToolButton { border-radius: 11px; min-width: 22px; min-height: 22px; }"));
    row->addWidget(m_clear);
    connect(m_clear, &QToolButton::clicked, this, [this] {
        // The value is replaced before the signal, so a listener that reads value() already sees
        // it empty.
        setValue(QString());
        emit valueChanged(QString());
    });
    m_blink.setInterval(500);
    connect(&m_blink, &QTimer::timeout, this, [this] {
        m_pulse = !m_pulse;
        update();
    });
    refresh();
}

ShortcutRecorder::~ShortcutRecorder()
{
    // Takes the application filter away before the object is gone. The label and the clear button
    // are still alive here, since QWidget's destructor deletes children after this body, so the
    // refresh() inside is valid.
    stopRecording();
}

void ShortcutRecorder::setValue(const QString &value)
{
    m_value = value;
    refresh();
}

QString ShortcutRecorder::shownText() const
{
    return m_text->text();
}

void ShortcutRecorder::startRecording()
{
    if (m_recording)
        return;
    m_recording = true;
    // A filter on the application object sees events before their receivers do, so keys are caught
    // even when focus is on another widget.
    qApp->installEventFilter(this);
    m_blink.start();
    refresh();
}

void ShortcutRecorder::stopRecording()
{
    if (!m_recording)
        return;
    m_recording = false;
    // The application object may already be gone when a recorder is destroyed late.
    if (qApp)
        qApp->removeEventFilter(this);
    m_blink.stop();
    refresh();
}

void ShortcutRecorder::refresh()
{
    if (m_recording)
        m_text->setText(t("Press keys…"));
    else
        m_text->setText(m_value.isEmpty() ? t("Not set") : QStringLiteral("\u200E") + shortcuts::displayShortcut(m_value));
    m_clear->setVisible(!m_recording && !m_value.isEmpty());
    update();
}

void ShortcutRecorder::mousePressEvent(QMouseEvent *event)
{
    // Taken here, so that the press does not travel on to the parent and end the recording.
    event->accept();
    if (!m_recording)
        startRecording();
}

bool ShortcutRecorder::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_recording)
        return false;
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Accepting the override tells Qt to deliver the key as a plain key press instead of
        // firing a matching shortcut; the press then arrives in the next case.
        event->accept();
        return true;
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape) {
            stopRecording();
            return true;
        }
        const QString combo = shortcuts::shortcutFromEvent(*key);
        if (combo.isEmpty())
            return true;   // a modifier alone: keep waiting
        // Recording ends before the value is set and announced, so listeners find the recorder
        // idle and the filter removed.
        stopRecording();
        setValue(combo);
        emit valueChanged(combo);
        return true;
    }
    case QEvent::KeyRelease:
        return true;
    case QEvent::MouseButtonPress:
        // A press anywhere, this box included, ends the recording without a change.
        if (watched->isWidgetType())
            stopRecording();
        // The press is swallowed just for this box: passed on, it would reach mousePressEvent()
        // and start a new recording at once. Presses elsewhere still do their normal work.
        return watched == this;
    default:
        return false;
    }
}

void ShortcutRecorder::paintEvent(QPaintEvent *)
{
    const UiColors &colors = UiTheme::colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(m_recording ? colors.primary : colors.border, 1));
    painter.setBrush(m_recording ? UiTheme::soft(colors.primary, 0.08) : colors.surface);
    // The half pixel inset puts the 1 pixel pen inside the widget's edge.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), colors.radius, colors.radius);
    if (m_recording) {
        QColor dot = colors.danger;
        dot.setAlphaF(m_pulse ? 0.45 : 1.0);
        painter.setPen(Qt::NoPen);
        painter.setBrush(dot);
        // The dot sits 8 pixels from the leading edge, so its place is mirrored by hand for
        // right-to-left layouts.
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        painter.drawEllipse(QPointF(rtl ? width() - 8 : 8, height() / 2.0), 3.5, 3.5);
    }
}
