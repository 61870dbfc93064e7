/*
 * Shows the active branch as a pill and lets the user switch through a popover. A click goes to
 * togglePopover(), which builds the list anew at each opening, and a click on a row goes to
 * choose(), which changes the branch store and then asks the router to reload. refresh() runs
 * once, from the constructor, so the pill shows the state of that moment. m_switching holds the
 * branch being switched to and blocks a second switch meanwhile.
 */
#include "app/shell/ui/layout/BranchIndicator.h"

#include "app/i18n/Translator.h"
#include "app/shell/BranchStore.h"
#include "app/shell/PageSession.h"
#include "app/shell/Router.h"
#include "app/shell/SettingStore.h"
#include "app/shell/ToolStore.h"
#include "app/shell/ui/layout/MenuButton.h"
#include "app/shell/ui/layout/MenuIcons.h"
#include "app/shell/ui/layout/Popover.h"
#include "app/shell/ui/layout/ShellStyle.h"
#include "app/shell/ui/ElidedLabel.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QVBoxLayout>

BranchIndicator::BranchIndicator(PageSession &session, std::optional<bool> compact, bool block, QWidget *parent)
    : QWidget(parent), m_session(session), m_compact(compact), m_block(block), m_pill(new QWidget(this)),
      m_icon(new QLabel(m_pill)), m_caption(new QLabel(m_pill)), m_name(new ElidedLabel(m_pill)), m_caret(new QLabel(m_pill))
{
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_pill, m_block ? 1 : 0);
    m_pill->setObjectName(QStringLiteral("branchPill"));
    m_pill->setAttribute(Qt::WA_StyledBackground);
    // Covers the labels inside too, so a click anywhere on the pill reaches the mousePressEvent()
    // of the indicator itself.
    m_pill->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *row = new QHBoxLayout(m_pill);
    row->setContentsMargins(10, 5, 10, 5);
    row->setSpacing(8);
    m_icon->setFixedSize(18, 18);
    // Rendered for the screen's pixel ratio so the icon stays sharp on dense displays.
    m_icon->setPixmap(MenuIcons::pixmap(QStringLiteral("building"), ShellStyle::primary(), 18, devicePixelRatioF()));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    m_caption->setObjectName(QStringLiteral("branchCaption"));
    m_name->setObjectName(QStringLiteral("branchName"));
    // The pill asks for the whole name; only a bar without room for it cuts it.
    m_name->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    ShellStyle::alignStart(m_name);
    ShellStyle::alignStart(m_caption);
    texts->addWidget(m_caption);
    texts->addWidget(m_name);
    m_caret->setFixedSize(14, 14);
    m_caret->setPixmap(MenuIcons::pixmap(QStringLiteral("angle-down"), ShellStyle::muted(), 14, devicePixelRatioF()));
    row->addWidget(m_icon);
    row->addLayout(texts, 1);
    row->addWidget(m_caret);
    // Comes last because it writes to the labels set up above.
    refresh();
}

bool BranchIndicator::isShown() const
{
    return m_session.settings().allowBranches() && m_session.branches().activeId().has_value();
}

bool BranchIndicator::isCompact() const
{
    // A value given to the constructor wins; otherwise the screen size is asked at each call.
    return m_compact.value_or(m_session.tool().isMobileScreen());
}

bool BranchIndicator::canSwitch() const
{
    return m_session.branches().canSwitch();
}

bool BranchIndicator::isPopoverOpen() const
{
    return m_popover && m_popover->isVisible();
}

void BranchIndicator::refresh()
{
    // The rest is filled in even when the pill is hidden.
    setVisible(isShown());
    const QString name = m_session.branches().activeName().trimmed();
    m_caption->setText(t(QStringLiteral("Branch")));
    m_caption->setVisible(!isCompact());
    // A branch with a blank name shows the translated word "Branch" instead.
    m_name->setText(name.isEmpty() ? t(QStringLiteral("Branch")) : name);
    m_name->setVisible(!isCompact());
    m_caret->setVisible(canSwitch());
    ShellStyle::setFlag(m_pill, "switchable", canSwitch());
    setCursor(canSwitch() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // Compact mode hides the name, so the tooltip carries it in full.
    setToolTip(isCompact() ? m_name->fullText() : QString());
}

void BranchIndicator::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && canSwitch())
        togglePopover();
    QWidget::mousePressEvent(event);
}

void BranchIndicator::togglePopover()
{
    // Repeats the check of mousePressEvent() because this method is public and can be called
    // directly.
    if (!canSwitch())
        return;
    if (isPopoverOpen()) {
        m_popover->close();
        return;
    }
    buildPopover();
    // The cast holds because buildPopover() is the one place that sets m_popover, and it stores a
    // Popover there.
    static_cast<Popover *>(m_popover.data())->showUnder(this);
}

MenuButton *BranchIndicator::rowFor(qint64 branchId) const
{
    if (!m_popover)
        return nullptr;
    // Rows are recognised by the "branchId" property that buildPopover() puts on them, so nothing
    // is found before the first opening.
    for (MenuButton *row : m_popover->findChildren<MenuButton *>())
        if (row->property("branchId").toLongLong() == branchId)
            return row;
    return nullptr;
}

void BranchIndicator::buildPopover()
{
    // deleteLater() puts the removal off to the event loop, so a popover still handling an event
    // is not destroyed under it. m_popover moves to the new one at once, so rowFor() no longer
    // sees the old rows.
    if (m_popover)
        m_popover->deleteLater();
    auto *popover = new Popover(this, 260);
    m_popover = popover;
    QVBoxLayout *column = popover->column();
    auto *header = new QHBoxLayout;
    header->setContentsMargins(8, 0, 8, 6);
    auto *title = new QLabel(t(QStringLiteral("Switch Branch")), m_popover);
    title->setObjectName(QStringLiteral("popoverTitle"));
    const SqlRows &assigned = m_session.branches().assigned();
    auto *count = new QLabel(QString::number(assigned.size()), m_popover);
    count->setObjectName(QStringLiteral("popoverCount"));
    header->addWidget(title, 1);
    header->addWidget(count);
    column->addLayout(header);
    const std::optional<qint64> active = m_session.branches().activeId();
    for (const SqlRow &branch : assigned) {
        const qint64 id = branch.toInt(QStringLiteral("id"));
        const QString name = branch.text(QStringLiteral("name")).trimmed();
        const QString code = branch.text(QStringLiteral("code")).trimmed();
        // The badge holds the first letter, "C" for "Centro", or "#" for a blank name.
        const QString badge = name.isEmpty() ? QStringLiteral("#") : name.left(1).toUpper();
        // With the code "C01" the row reads "Centro  ·  C01"; without a code it is the name alone.
        auto *row = new MenuButton({}, code.isEmpty() ? name : QStringLiteral("%1  ·  %2").arg(name, code), m_popover);
        row->setObjectName(QStringLiteral("popoverItem"));
        row->setProperty("branchId", id);
        auto *badgeLabel = new QLabel(badge, row);
        badgeLabel->setAlignment(Qt::AlignCenter);
        badgeLabel->setFixedSize(26, 26);
        badgeLabel->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 13px; font-weight: 800;")
                                      .arg(ShellStyle::primaryShade(ShellStyle::dark() ? 800 : 100).name(),
                                           ShellStyle::primary().name()));
        // Puts the badge in front of the row's own content. The cast is unchecked and relies on
        // MenuButton using a QHBoxLayout.
        static_cast<QHBoxLayout *>(row->layout())->insertWidget(0, badgeLabel);
        // With no active branch, no row gets the check mark.
        const bool current = active && *active == id;
        ShellStyle::setFlag(row, "current", current);
        row->setTrailing(current ? QStringLiteral("check") : QString());
        // The id is captured by value because the loop variable is gone by the time of the click.
        connect(row, &QPushButton::clicked, this, [this, id] { choose(id); });
        column->addWidget(row);
    }
}

void BranchIndicator::choose(qint64 branchId)
{
    const std::optional<qint64> active = m_session.branches().activeId();
    // m_switching is tested for being set, not for its value, so a switch to any id blocks the
    // next one.
    if ((active && *active == branchId) || m_switching) {
        if (m_popover)
            m_popover->close();
        return;
    }
    // Set before the signal, so a slot that calls choose() again ends in the early return above.
    m_switching = branchId;
    if (m_popover)
        for (MenuButton *row : m_popover->findChildren<MenuButton *>()) {
            // All rows are locked during the switch, and the chosen one trades its trailing icon
            // for "refresh".
            row->setEnabled(false);
            if (row->property("branchId").toLongLong() == branchId)
                row->setTrailing(QStringLiteral("refresh"));
        }
    // Sent before the store changes, so directly connected slots still find the previous branch
    // active.
    emit branchChosen(branchId);
    // The mark goes whatever happens below.
    struct ClearMark
    {
        BranchIndicator *self;
        ~ClearMark()
        {
            self->m_switching.reset();
            if (self->m_popover)
                self->m_popover->close();
        }
    } clear{this};
    // The store comes first, so that the reload runs with the new branch already active.
    m_session.branches().setActive(branchId);
    m_session.router().reloadKeepingRoute();
}
