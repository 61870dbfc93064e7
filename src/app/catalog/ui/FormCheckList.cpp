/*
 * Keeps a list of checked option values and mirrors it in the check boxes of a list widget. A
 * click changes m_checked through itemChanged, while setValue, check and setOptions write the
 * boxes with m_updating set, so that the redraw is not taken for a click. The search box is built
 * on first demand; its text drives applyFilter, which hides rows without touching the checked
 * values. When nothing matches, createFromFilter passes the text to the creator, which may in turn
 * call setOptions on this list.
 */
#include "app/catalog/ui/FormCheckList.h"

#include "app/i18n/Translator.h"
#include "app/shell/ui/KitIcons.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

FormCheckList::FormCheckList(const QString &name, QWidget *parent)
    : FormField(name, parent), m_box(new QWidget), m_list(new QListWidget)
{
    m_list->setObjectName(QStringLiteral("checkList_") + name);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setMaximumHeight(150);
    auto *layout = new QVBoxLayout(m_box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(m_list);
    setEditor(m_box);
    connect(m_list, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        // Check states set by code raise itemChanged too; passing them on would report edited()
        // for something the user did not do.
        if (m_updating)
            return;
        const QVariant value = item->data(Qt::UserRole);
        if (item->checkState() == Qt::Checked) {
            if (!m_checked.contains(value))
                m_checked.append(value);
        } else {
            m_checked.removeAll(value);
        }
        emit valueChanged(m_checked);
        emit edited();
    });
}

void FormCheckList::setFilterPlaceholder(const QString &text)
{
    // Built once; a later call changes only the placeholder. Before the first call the filter, the
    // message and the Create button are null, so other methods have to test for them.
    if (!m_filter) {
        m_filter = new QLineEdit;
        m_filter->setObjectName(QStringLiteral("checkListFilter"));
        m_filter->setClearButtonEnabled(true);
        m_filter->addAction(KitIcons::icon(QStringLiteral("search")), QLineEdit::LeadingPosition);
        m_filter->installEventFilter(this);
        connect(m_filter, &QLineEdit::textChanged, this, &FormCheckList::applyFilter);

        m_noResults = new QWidget;
        m_noResults->setObjectName(QStringLiteral("checkListNoResults"));
        auto *line = new QHBoxLayout(m_noResults);
        line->setContentsMargins(4, 0, 4, 0);
        line->setSpacing(8);
        m_noResultsText = new QLabel;
        m_noResultsText->setObjectName(QStringLiteral("dialogSubtitle"));
        m_noResultsText->setWordWrap(true);
        m_create = new QPushButton(t(QStringLiteral("Create")));
        m_create->setObjectName(QStringLiteral("checkListCreate"));
        m_create->setProperty("variant", "outlined");
        m_create->setIcon(KitIcons::icon(QStringLiteral("plus")));
        // The creator may have been set before the button existed, so its state is taken over
        // here; setCreator covers the other order.
        m_create->setVisible(bool(m_creator));
        connect(m_create, &QPushButton::clicked, this, &FormCheckList::createFromFilter);
        line->addWidget(m_noResultsText, 1);
        line->addWidget(m_create);
        m_noResults->hide();
        auto *layout = static_cast<QVBoxLayout *>(m_box->layout());
        layout->insertWidget(0, m_filter);
        layout->addWidget(m_noResults);
    }
    m_filter->setPlaceholderText(text);
}

void FormCheckList::setCreator(Creator creator)
{
    m_creator = std::move(creator);
    if (m_create)
        m_create->setVisible(bool(m_creator));
}

bool FormCheckList::showsNoResults() const
{
    // isHidden() reads the flag that applyFilter set, whereas isVisible() would also be false
    // while the dialog itself is not on screen.
    return m_noResults && !m_noResults->isHidden();
}

void FormCheckList::applyFilter()
{
    if (!m_filter)
        return;
    const QString text = m_filter->text();
    int shown = 0;
    for (int i = 0; i < m_list->count(); ++i) {
        QListWidgetItem *item = m_list->item(i);
        const bool match = text.isEmpty() || item->text().contains(text, Qt::CaseInsensitive);
        item->setHidden(!match);
        shown += match ? 1 : 0;
    }
    // Spaces alone do not count as a failed search, so the message needs a text left after
    // trimming as well as no match.
    const bool none = !text.trimmed().isEmpty() && shown == 0;
    m_noResultsText->setText(t(QStringLiteral("No results for")) + QStringLiteral(" \"%1\"").arg(text.trimmed()));
    m_noResults->setVisible(none);
    m_list->setVisible(!none);
}

void FormCheckList::createFromFilter()
{
    if (!m_creator || !m_filter)
        return;
    const QString text = m_filter->text().trimmed();
    if (text.isEmpty())
        return;
    // A refused entry keeps the text, so that it can be corrected.
    if (m_creator(text))
        m_filter->clear();
}

bool FormCheckList::eventFilter(QObject *watched, QEvent *event)
{
    // Enter in the search box creates (when offered) and never reaches the dialog's default
    // button.
    if (watched == m_filter && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (showsNoResults() && m_create && !m_create->isHidden())
                createFromFilter();
            return true;
        }
    }
    return FormField::eventFilter(watched, event);
}

void FormCheckList::setOptions(const SelectOptions &options)
{
    m_updating = true;
    m_list->clear();
    QVariantList kept;
    for (const SelectOption &option : options) {
        auto *item = new QListWidgetItem(option.detail.isEmpty() ? option.label : option.label + QStringLiteral("  ·  ") + option.detail);
        item->setData(Qt::UserRole, option.value);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(m_checked.contains(option.value) ? Qt::Checked : Qt::Unchecked);
        m_list->addItem(item);
        if (m_checked.contains(option.value))
            kept.append(option.value);
    }
    // Keep the order of checking for the options that remain.
    QVariantList ordered;
    // With 3, 1, 2 checked and new options 1 and 3, kept holds 1, 3 but the value becomes 3, 1.
    // The checked 2 has no option any more and is dropped.
    for (const QVariant &value : std::as_const(m_checked)) {
        if (kept.contains(value))
            ordered.append(value);
    }
    m_checked = ordered;
    // One option gives 38, raised to 44; three give 98; five give 158, cut to 150, and the list
    // scrolls from there.
    m_list->setFixedHeight(qBound(44, options.size() * 30 + 8, 150));
    m_updating = false;
    // The new items start out shown, so a text still in the search box has to be applied again.
    applyFilter();
}

// Replaces the checked values, leaving out nulls and duplicates; an invalid QVariant gives an
// empty list and so clears the field. It emits valueChanged but not edited, which is kept for the
// user's clicks.
void FormCheckList::setValue(const QVariant &value)
{
    m_checked.clear();
    for (const QVariant &entry : value.toList()) {
        if (!entry.isNull() && !m_checked.contains(entry))
            m_checked.append(entry);
    }
    sync();
    emit valueChanged(m_checked);
}

// The value may lack an option at this point: it then counts as checked without a visible tick,
// and the next setOptions drops it if the option is still missing.
void FormCheckList::check(const QVariant &value)
{
    if (!m_checked.contains(value))
        m_checked.append(value);
    sync();
    emit valueChanged(m_checked);
}

void FormCheckList::sync()
{
    m_updating = true;
    for (int i = 0; i < m_list->count(); ++i) {
        QListWidgetItem *item = m_list->item(i);
        item->setCheckState(m_checked.contains(item->data(Qt::UserRole)) ? Qt::Checked : Qt::Unchecked);
    }
    m_updating = false;
}
