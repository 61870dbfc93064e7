/*
 * Shows a select field's options in a popup and reports the one picked. setOptions stores the
 * options and rebuild turns those that pass the filter into list items, each holding an index into
 * m_options through which a pick finds its option again. popup takes its height from the items
 * already in the list, so options are to be set before it is called. It puts the focus in the
 * filter box, whose arrow and Enter keys eventFilter hands on to the list.
 */
#include "app/shell/ui/SelectPopup.h"

#include "app/i18n/Translator.h"
#include "app/shell/ui/KitIcons.h"
#include "app/shell/ui/UiTheme.h"
#include "app/shell/ui/SearchInput.h"
#include "app/shell/ui/SelectOptionRow.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QVBoxLayout>

SelectPopup::SelectPopup(QWidget *parent)
    : QFrame(parent, Qt::Popup), m_filter(new QLineEdit), m_list(new QListWidget), m_empty(new QLabel)
{
    setObjectName(QStringLiteral("selectPopup"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(6);
    m_filter->setObjectName(QStringLiteral("selectFilter"));
    m_filter->addAction(KitIcons::icon(QStringLiteral("search"), UiTheme::colors().muted), QLineEdit::LeadingPosition);
    m_filter->setClearButtonEnabled(true);
    SearchInput::limit(m_filter); // remote pickers search the database with it
    m_filter->installEventFilter(this);
    m_list->setObjectName(QStringLiteral("selectList"));
    // Rows are 34 or 54 pixels high, so the list must not take one row's height for all.
    m_list->setUniformItemSizes(false);
    m_empty->setObjectName(QStringLiteral("selectEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    column->addWidget(m_filter);
    column->addWidget(m_list);
    column->addWidget(m_empty);

    connect(m_filter, &QLineEdit::textChanged, this, [this](const QString &text) {
        emit filterTyped(text);
        if (m_filterLocally)
            rebuild();
    });
    // The option is copied before hide(), because hiding clears the filter, and that can rebuild
    // the list and delete the very item that was activated.
    connect(m_list, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) {
        const int index = item->data(Qt::UserRole).toInt();
        if (index >= 0 && index < m_options.size()) {
            const SelectOption option = m_options.at(index);
            hide();
            emit chosen(option);
        }
    });
    // Lets one click pick an option even where the platform's style activates items on a double
    // click.
    connect(m_list, &QListWidget::itemClicked, m_list, &QListWidget::itemActivated);
}

void SelectPopup::setOptions(const SelectOptions &options, const QVariant &current, bool filterLocally)
{
    m_options = options;
    m_current = current;
    m_filterLocally = filterLocally;
    rebuild();
}

void SelectPopup::setLoading(bool loading)
{
    m_filter->setProperty("loading", loading);
}

void SelectPopup::setFilterPlaceholder(const QString &text)
{
    m_filter->setPlaceholderText(text);
}

void SelectPopup::rebuild()
{
    m_list->clear();
    // Trimmed, so a filter of spaces alone hides nothing.
    const QString filter = m_filterLocally ? m_filter->text().trimmed() : QString();
    for (int i = 0; i < m_options.size(); ++i) {
        const SelectOption &option = m_options.at(i);
        if (!filter.isEmpty() && !option.label.contains(filter, Qt::CaseInsensitive)
            && !option.detail.contains(filter, Qt::CaseInsensitive))
            continue;
        // An option with a detail is two lines, each whole: the list's own text is one line.
        auto *item = new QListWidgetItem(option.detail.isEmpty() ? option.label : QString());
        // The place in m_options, not the row: if the filter leaves only the third option, row 0
        // holds 2.
        item->setData(Qt::UserRole, i);
        item->setData(Qt::AccessibleTextRole, option.detail.isEmpty() ? option.label : option.label + QLatin1Char(' ') + option.detail);
        item->setSizeHint(QSize(0, option.detail.isEmpty() ? 34 : 54));
        m_list->addItem(item);
        // A widget can be set only on an item already in the list, hence after addItem.
        if (!option.detail.isEmpty())
            m_list->setItemWidget(item, new SelectOptionRow(option.label, option.detail));
        // A null current value means no choice, so an option whose value is null is not marked for
        // it.
        if (option.value == m_current && !m_current.isNull())
            m_list->setCurrentItem(item);
    }
    const bool empty = m_list->count() == 0;
    m_empty->setText(m_options.isEmpty() ? t("No available options") : t("No results found"));
    m_empty->setVisible(empty);
    m_list->setVisible(!empty);
}

void SelectPopup::popup(QWidget *anchor)
{
    setLayoutDirection(anchor->layoutDirection());
    const int width = qMax(anchor->width(), 240);
    int rows = 0;
    // Three one-line rows make 3 * 38 = 114, so the popup is 184 high; from eight on (304 + 70)
    // the limit of 340 holds and the list scrolls.
    for (int i = 0; i < m_list->count(); ++i)
        rows += m_list->item(i)->sizeHint().height() + 4;
    resize(width, qMin(340, 70 + qMax(38, rows)));
    QPoint at = anchor->mapToGlobal(QPoint(0, anchor->height() + 4));
    // Right to left, the right edges line up: over a field 180 wide, the popup of 240 reaches 60
    // pixels past its left edge.
    if (layoutDirection() == Qt::RightToLeft)
        at.setX(anchor->mapToGlobal(QPoint(anchor->width(), 0)).x() - width);
    if (QScreen *screen = anchor->screen()) {
        const QRect area = screen->availableGeometry();
        // No room below: the popup goes above the field with the same gap of 4.
        if (at.y() + height() > area.bottom())
            at.setY(anchor->mapToGlobal(QPoint(0, 0)).y() - height() - 4);
    }
    move(at);
    show();
    m_filter->setFocus();
}

void SelectPopup::hideEvent(QHideEvent *event)
{
    QFrame::hideEvent(event);
    // Clearing typed text also sends filterTyped with an empty text, before hidden goes out.
    m_filter->clear();
    emit hidden();
}

bool SelectPopup::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_filter && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up) {
            QCoreApplication::sendEvent(m_list, event);
            return true;
        }
        // Without a current row Enter is left to the filter box.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && m_list->currentItem()) {
            emit m_list->itemActivated(m_list->currentItem());
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}
