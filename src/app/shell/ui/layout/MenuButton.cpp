/*
 * Composes a push button from three child labels in a row, leaving the button's own text empty.
 * The setters for icon, colour and trailing mark store their value and then call refreshIcons, the
 * one place where pixmaps are chosen and coloured.
 */
#include "app/shell/ui/layout/MenuButton.h"

#include "app/shell/ui/layout/MenuIcons.h"
#include "app/shell/ui/layout/ShellStyle.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

MenuButton::MenuButton(const QString &icon, const QString &label, QWidget *parent)
    : QPushButton(parent), m_icon(icon), m_iconLabel(new QLabel(this)), m_label(new QLabel(label, this)),
      m_trailing(new QLabel(this))
{
    setCursor(Qt::PointingHandCursor);
    // The button has no text of its own, so assistive tools get the label from here.
    setAccessibleName(label);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 12, 6);
    row->setSpacing(10);
    m_iconLabel->setFixedSize(20, 20);
    m_iconLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_trailing->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_trailing->setFixedSize(16, 16);
    m_trailing->hide();
    row->addWidget(m_iconLabel);
    row->addWidget(m_label, 1);
    row->addWidget(m_trailing);
    refreshIcons();
}

void MenuButton::setIconName(const QString &icon)
{
    m_icon = icon;
    refreshIcons();
}

void MenuButton::setIconColor(const QColor &color)
{
    m_iconColor = color;
    refreshIcons();
}

void MenuButton::setLabelVisible(bool visible)
{
    m_label->setVisible(visible);
    // The mark follows the label: an icon-only button shows neither, and the name kept in
    // m_trailingIcon brings the mark back later.
    m_trailing->setVisible(visible && !m_trailingIcon.isEmpty());
    setToolTip(visible ? QString() : m_label->text());
}

void MenuButton::setTrailing(const QString &icon)
{
    m_trailingIcon = icon;
    // isVisibleTo also answers correctly before the button is on screen, when isVisible would be
    // false.
    m_trailing->setVisible(!icon.isEmpty() && m_label->isVisibleTo(this));
    refreshIcons();
}

void MenuButton::setIndent(int pixels)
{
    auto *row = static_cast<QHBoxLayout *>(layout());
    // The indent replaces the previous one: setIndent(16) gives a left margin of 28 however often
    // it is called.
    row->setContentsMargins(12 + pixels, 6, 12, 6);
}

void MenuButton::setLabelText(const QString &label)
{
    m_label->setText(label);
    setAccessibleName(label);
}

QString MenuButton::labelText() const
{
    return m_label->text();
}

void MenuButton::changeEvent(QEvent *event)
{
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::DynamicPropertyChange)
        refreshIcons();
}

void MenuButton::refreshIcons()
{
    // An explicit icon colour wins over the state colours; setting an invalid QColor returns to
    // them. Disabling fades only the leading icon, as the trailing mark is drawn in the plain
    // muted colour.
    const bool active = property("active").toBool() || property("marked").toBool();
    QColor color = m_iconColor.isValid() ? m_iconColor : (active ? ShellStyle::primary() : ShellStyle::muted());
    if (!isEnabled())
        color.setAlphaF(0.45);
    m_iconLabel->setVisible(!m_icon.isEmpty());
    if (!m_icon.isEmpty())
        m_iconLabel->setPixmap(MenuIcons::pixmap(m_icon, color, 20, devicePixelRatioF()));
    if (!m_trailingIcon.isEmpty())
        m_trailing->setPixmap(MenuIcons::pixmap(m_trailingIcon, ShellStyle::muted(), 16, devicePixelRatioF()));
}
