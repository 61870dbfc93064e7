/*
 * Lays out a painted hero column and a scrolling form column, and rearranges them whenever the
 * size changes. Pages add their fields through the form layout after construction, so the fields
 * are picked up on show, when an event filter is installed on each line edit. That filter and the
 * resize handler both lead to a delayed scroll that brings the focused field into view. Enter in a
 * field drops its focus once the field has handled the key.
 */
#include "app/shell/ui/pages/AuthLayout.h"

#include "app/i18n/Translator.h"
#include "app/shell/ui/layout/AppLogo.h"
#include "app/shell/ui/layout/ShellStyle.h"

#include <QApplication>
#include <QBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

namespace {

// The accent column: a diagonal gradient with a few soft rings.
class Hero : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
        gradient.setColorAt(0, ShellStyle::primaryShade(500));
        gradient.setColorAt(1, ShellStyle::primaryShade(800));
        p.fillRect(rect(), gradient);
        QColor ring(255, 255, 255, 26);
        p.setPen(QPen(ring, 2));
        p.setBrush(Qt::NoBrush);
        // Radii follow the longer side so the shapes keep their proportion: a 500 by 800 column
        // gets rings of 280 and 400 and a disc of 224.
        const double r = qMax(width(), height());
        p.drawEllipse(QPointF(width() * 0.9, height() * 0.1), r * 0.35, r * 0.35);
        p.drawEllipse(QPointF(width() * 0.9, height() * 0.1), r * 0.5, r * 0.5);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 18));
        p.drawEllipse(QPointF(width() * 0.08, height() * 0.92), r * 0.28, r * 0.28);
        // A halo behind the logo so the mark reads on the accent.
        QWidget *logo = findChild<AppLogo *>();
        if (logo && logo->isVisible()) {
            const QPointF centre = logo->geometry().center();
            // For a logo 120 px wide the radius is 90: nearly solid white to about 56 px, a steep
            // fall by about 59 px, then a faint fade to nothing at the rim.
            QRadialGradient halo(centre, logo->width() * 0.75);
            halo.setColorAt(0, QColor(255, 255, 255, 235));
            halo.setColorAt(0.62, QColor(255, 255, 255, 220));
            halo.setColorAt(0.66, QColor(255, 255, 255, 40));
            halo.setColorAt(1, QColor(255, 255, 255, 0));
            p.setBrush(halo);
            p.drawEllipse(centre, logo->width() * 0.75, logo->width() * 0.75);
        }
    }
};

} // namespace

// The hero is declared before the logo, heading and slogan in the class, so it already exists when
// they take it as their parent; keep that order.
AuthLayout::AuthLayout(const QString &title, QWidget *parent)
    : QWidget(parent), m_title(title), m_hero(new Hero(this)), m_logo(new AppLogo(120, AppLogo::Variant::Mark, true, m_hero)),
      m_heading(new QLabel(t(title), m_hero)), m_slogan(new QLabel(t(QStringLiteral("WELCOME TO QUVENDA POS")), m_hero)),
      m_formColumn(new QWidget(this))
{
    setObjectName(QStringLiteral("authLayout"));
    setStyleSheet(ShellStyle::sheet());
    auto *heroColumn = new QVBoxLayout(m_hero);
    heroColumn->setContentsMargins(32, 32, 32, 32);
    heroColumn->setSpacing(14);
    heroColumn->addStretch();
    heroColumn->addWidget(m_logo, 0, Qt::AlignHCenter);
    m_heading->setObjectName(QStringLiteral("heroTitle"));
    m_heading->setAlignment(Qt::AlignCenter);
    m_slogan->setObjectName(QStringLiteral("heroSlogan"));
    // Spaced capitals suit Latin text; Arabic letters must stay joined.
    if (layoutDirection() == Qt::RightToLeft)
        m_slogan->setStyleSheet(QStringLiteral("letter-spacing: 0px;"));
    m_slogan->setAlignment(Qt::AlignCenter);
    m_slogan->setWordWrap(true);
    heroColumn->addWidget(m_heading);
    heroColumn->addWidget(m_slogan);
    heroColumn->addStretch();

    m_formColumn->setObjectName(QStringLiteral("authForm"));
    m_formColumn->setAttribute(Qt::WA_StyledBackground);
    // The form scrolls when the window is shorter than it.
    auto *columnLayout = new QVBoxLayout(m_formColumn);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(m_formColumn);
    // The scrolled widget follows the viewport's width, so with the horizontal bar off only the
    // height scrolls.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    columnLayout->addWidget(m_scroll);
    auto *scrolled = new QWidget;
    scrolled->setObjectName(QStringLiteral("authForm"));
    scrolled->setAttribute(Qt::WA_StyledBackground);
    m_scroll->setWidget(scrolled);
    auto *outer = new QVBoxLayout(scrolled);
    outer->setContentsMargins(32, 32, 32, 32);
    outer->addStretch();
    auto *centred = new QHBoxLayout;
    centred->addStretch();
    auto *formHost = new QWidget(scrolled);
    // The form stays between 300 and 420 px wide, with the stretches around it keeping it centred.
    formHost->setMaximumWidth(420);
    formHost->setMinimumWidth(300);
    m_form = new QVBoxLayout(formHost);
    m_form->setContentsMargins(0, 0, 0, 0);
    m_form->setSpacing(14);
    centred->addWidget(formHost, 1);
    centred->addStretch();
    outer->addLayout(centred);
    outer->addStretch();

    auto *row = new QBoxLayout(QBoxLayout::LeftToRight, this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_hero, 5);
    row->addWidget(m_formColumn, 6);
    // Must come last, since arrange reads the layout just installed on this widget and changes the
    // labels and logo made above.
    arrange();
}

// Derives both modes from the current size, a zero width or height counting as roomy. At 1000 by
// 600 the columns stay side by side but the page is compact, so the logo is 56 and the slogan
// hidden. At 800 by 700 the hero moves on top with the small logo and the slogan still shown. The
// cast relies on the constructor having installed a QBoxLayout.
void AuthLayout::arrange()
{
    m_compact = height() > 0 && height() < CompactHeight;
    m_twoColumns = width() == 0 || width() >= TwoColumnWidth;
    auto *row = static_cast<QBoxLayout *>(layout());
    row->setDirection(m_twoColumns ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    // Stacked, the hero has no stretch, so the spare height goes to the form.
    row->setStretch(0, m_twoColumns ? 5 : 0);
    row->setStretch(1, 6);
    m_logo->setLogoSize(m_compact || !m_twoColumns ? 56 : 120);
    m_slogan->setVisible(!m_compact);
    m_heading->setStyleSheet(m_compact || !m_twoColumns ? QStringLiteral("font-size: 22px;") : QString());
}

void AuthLayout::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrange();
    // A smaller window can push the field being edited out of the viewport, so it is revealed
    // again.
    if (auto *focus = qobject_cast<QLineEdit *>(QApplication::focusWidget()); focus && isAncestorOf(focus))
        revealLater(focus);
}

void AuthLayout::revealLater(QWidget *field)
{
    // The field may be deleted during the delay, which the guarded pointer detects; the timer
    // itself is dropped if this layout goes first.
    QPointer<QWidget> target(field);
    QTimer::singleShot(RevealDelayMs, this, [this, target] {
        if (!target)
            return;
        // The whole field, not only its cursor, comes into view with the margin around it.
        const QPoint centre = target->mapTo(m_scroll->widget(), target->rect().center());
        // Half the height is added because the point is the field's centre: for a field 40 px high
        // the vertical margin is 44, leaving 24 px clear above and below.
        m_scroll->ensureVisible(centre.x(), centre.y(), RevealMargin, target->height() / 2 + RevealMargin);
    });
}

void AuthLayout::releaseFocus()
{
    if (QWidget *focus = focusWidget())
        focus->clearFocus();
}

void AuthLayout::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    watchInputs();
}

// The property marks fields that already have the filter, so each later show handles just those
// added since.
void AuthLayout::watchInputs()
{
    for (QLineEdit *edit : findChildren<QLineEdit *>()) {
        if (edit->property("authWatched").toBool())
            continue;
        edit->setProperty("authWatched", true);
        edit->installEventFilter(this);
    }
}

bool AuthLayout::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn)
        revealLater(static_cast<QWidget *>(watched));
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Let the field handle the key (a submit), then drop the focus.
            auto *edit = qobject_cast<QLineEdit *>(watched);
            // The zero timer fires only after this key event has been delivered, and having the
            // field as its context cancels the call if handling the key deletes the field.
            QTimer::singleShot(0, edit, [edit] { edit->clearFocus(); });
        }
    }
    return QWidget::eventFilter(watched, event);
}
