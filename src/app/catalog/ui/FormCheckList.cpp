#include "app/catalog/ui/FormCheckList.h"

#include <QListWidget>

FormCheckList::FormCheckList(const QString &name, QWidget *parent) : FormField(name, parent), m_list(new QListWidget)
{
    m_list->setObjectName(QStringLiteral("checkList_") + name);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setMaximumHeight(150);
    setEditor(m_list);
    connect(m_list, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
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
    for (const QVariant &value : std::as_const(m_checked)) {
        if (kept.contains(value))
            ordered.append(value);
    }
    m_checked = ordered;
    m_list->setFixedHeight(qBound(44, options.size() * 30 + 8, 150));
    m_updating = false;
}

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
