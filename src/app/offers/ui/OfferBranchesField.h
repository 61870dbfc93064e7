#pragma once

#include "app/shell/ui/FormField.h"

#include <QList>

class QCheckBox;
class QGridLayout;

// Several branches picked by check boxes; the value is the list of the checked ids.
class OfferBranchesField : public FormField
{
    Q_OBJECT

public:
    explicit OfferBranchesField(const QString &name, QWidget *parent = nullptr);

    // Rows of {id, name}.
    void setBranches(const QList<QPair<qint64, QString>> &branches);
    QVariant value() const override;
    void setValue(const QVariant &value) override;
    bool isEmptyValue() const override { return value().toList().isEmpty(); }

private:
    QList<QPair<qint64, QCheckBox *>> m_boxes;
    QGridLayout *m_grid;
};
