/*
 * Edits the values of an attribute as a column of widget rows. The row layout is the only store:
 * value, editors and isEmptyValue read the widgets back each time, and a value's id and active
 * flag travel as dynamic properties on its row. Changes made by the user emit edited, while
 * setValue rebuilds the rows and emits valueChanged.
 */
#include "app/catalog/ui/AttributeValuesField.h"

#include "app/catalog/MasterDataStore.h"
#include "app/i18n/Translator.h"
#include "app/shell/ui/KitIcons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

AttributeValuesField::AttributeValuesField(const QString &name, qint64 attributeId, QWidget *parent)
    : FormField(name, parent), m_attributeId(attributeId)
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    m_rowsHost = new QWidget;
    m_rows = new QVBoxLayout(m_rowsHost);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(8);
    m_hint = new QLabel(t(QStringLiteral("Add at least one value (e.g. Small, Medium, Large)")));
    m_hint->setObjectName(QStringLiteral("dialogSubtitle"));
    m_hint->setWordWrap(true);
    auto *add = new QPushButton(t(QStringLiteral("Add Value")));
    add->setObjectName(QStringLiteral("addValue"));
    add->setProperty("variant", "outlined");
    add->setIcon(KitIcons::icon(QStringLiteral("plus")));
    // addRow emits nothing itself, since setValue and the constructor use it too, so the click
    // reports the edit here.
    connect(add, &QPushButton::clicked, this, [this] {
        addRow();
        emit edited();
    });
    layout->addWidget(m_rowsHost);
    layout->addWidget(m_hint);
    layout->addWidget(add, 0, Qt::AlignLeading);
    setEditor(box);
    // Has to follow the creation of m_rows and m_hint, both of which addRow uses.
    addRow();
}

// A map without is_active counts as active, and one without an id leaves valueId invalid, which is
// how value reports a row that has none.
void AttributeValuesField::addRow(const QVariantMap &value)
{
    auto *row = new QWidget;
    row->setProperty("valueId", value.value(QStringLiteral("id")));
    row->setProperty("valueActive", value.value(QStringLiteral("is_active"), 1));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    auto *editor = new QLineEdit(value.value(QStringLiteral("value")).toString());
    editor->setObjectName(QStringLiteral("valueEditor"));
    editor->setPlaceholderText(t(QStringLiteral("Value")));
    auto *remove = new QToolButton;
    remove->setObjectName(QStringLiteral("removeValue"));
    remove->setIcon(KitIcons::icon(QStringLiteral("trash")));
    remove->setToolTip(t(QStringLiteral("Delete")));
    line->addWidget(editor, 1);
    line->addWidget(remove);
    m_rows->addWidget(row);
    row->show();
    // textEdited fires for typing but not for setText, so filling an editor from code does not
    // count as an edit.
    connect(editor, &QLineEdit::textEdited, this, [this] { emit edited(); });
    // The clicked button belongs to the row, so the row is deleted later rather than inside its
    // own signal. It must leave the layout before refreshHint, which counts the layout's items.
    connect(remove, &QToolButton::clicked, this, [this, row] {
        row->hide();
        row->deleteLater();
        m_rows->removeWidget(row);
        refreshHint();
        emit edited();
    });
    refreshHint();
}

QList<QLineEdit *> AttributeValuesField::editors() const
{
    QList<QLineEdit *> list;
    for (int i = 0; i < m_rows->count(); ++i) {
        if (QWidget *row = m_rows->itemAt(i)->widget())
            list.append(row->findChild<QLineEdit *>(QStringLiteral("valueEditor")));
    }
    return list;
}

// Blank rows are included and the text is not trimmed, so a caller that wants neither has to
// filter the list itself.
QVariant AttributeValuesField::value() const
{
    QVariantList values;
    for (int i = 0; i < m_rows->count(); ++i) {
        QWidget *row = m_rows->itemAt(i)->widget();
        if (!row)
            continue;
        values.append(QVariantMap{{QStringLiteral("id"), row->property("valueId")},
                                  {QStringLiteral("value"), row->findChild<QLineEdit *>()->text()},
                                  {QStringLiteral("is_active"), row->property("valueActive")}});
    }
    return values;
}

void AttributeValuesField::setValue(const QVariant &value)
{
    // takeAt hands over the layout item but does not touch its widget, so both are deleted here.
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    QVariantList values = value.toList();
    // An empty list for a stored attribute means its values are loaded from the store. For a new
    // attribute, whose id is 0, the list stays empty and a blank row is added below.
    if (values.isEmpty() && m_attributeId > 0) {
        for (const SqlRow &row : MasterDataStore::loadValues(m_attributeId))
            values.append(row.toMap());
    }
    if (values.isEmpty())
        addRow();
    for (const QVariant &entry : values)
        addRow(entry.toMap());
    refreshHint();
    // The parameter hides the method of the same name, hence `this->`. The signal carries the rows
    // as built, including loaded or blank ones, not the argument.
    emit valueChanged(this->value());
}

// Text of spaces alone counts as empty, and so does having no rows at all.
bool AttributeValuesField::isEmptyValue() const
{
    for (QLineEdit *editor : editors()) {
        if (editor && !editor->text().trimmed().isEmpty())
            return false;
    }
    return true;
}

void AttributeValuesField::refreshHint()
{
    m_hint->setVisible(m_rows->count() == 0);
}
