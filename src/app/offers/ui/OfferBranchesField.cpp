/*
 * Shows one check box per branch in a grid and reports the ids of the checked ones as its value.
 * The boxes are the only state: value reads them and setValue writes them, so setBranches has to
 * run before a value can stick.
 */
#include "app/offers/ui/OfferBranchesField.h"

#include <QCheckBox>
#include <QGridLayout>

OfferBranchesField::OfferBranchesField(const QString &name, QWidget *parent) : FormField(name, parent)
{
    auto *editor = new QWidget;
    editor->setObjectName(QStringLiteral("branchChecks"));
    m_grid = new QGridLayout(editor);
    m_grid->setContentsMargins(0, 4, 0, 4);
    m_grid->setHorizontalSpacing(18);
    m_grid->setVerticalSpacing(6);
    setEditor(editor);
}

void OfferBranchesField::setBranches(const QList<QPair<qint64, QString>> &branches)
{
    // Read before the boxes are deleted, then restored below; an id missing from the new list
    // drops out.
    const QVariant kept = value();
    for (const auto &entry : std::as_const(m_boxes))
        delete entry.second;
    m_boxes.clear();
    int index = 0;
    for (const auto &[id, name] : branches) {
        auto *box = new QCheckBox(name);
        box->setObjectName(QStringLiteral("branch_%1").arg(id));
        // Three to a row: the fifth box, index 4, lands in row 1, column 1.
        m_grid->addWidget(box, index / 3, index % 3);
        connect(box, &QCheckBox::toggled, this, [this] {
            emit valueChanged(value());
            emit edited();
        });
        m_boxes.append({id, box});
        ++index;
    }
    setValue(kept);
}

QVariant OfferBranchesField::value() const
{
    QVariantList ids;
    for (const auto &[id, box] : m_boxes) {
        if (box->isChecked())
            ids << id;
    }
    return ids;
}

void OfferBranchesField::setValue(const QVariant &value)
{
    QList<qint64> wanted;
    for (const QVariant &id : value.toList())
        wanted << id.toLongLong();
    for (const auto &[id, box] : m_boxes) {
        // Without the blocker each changed box would emit valueChanged and edited; this way one
        // valueChanged follows.
        const QSignalBlocker quiet(box);
        box->setChecked(wanted.contains(id));
    }
    emit valueChanged(this->value());
}
