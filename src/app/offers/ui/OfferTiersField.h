#pragma once

#include "app/shell/ui/FormField.h"

#include <QList>

class FormNumber;
class FormSelect;
class QPushButton;
class QVBoxLayout;

// The tiers of a tiered discount: per tier a minimum quantity, a discount type and a value
// (at most 100 for a percentage), each with a delete button, and "Add Tier". The value is a
// list of {min_quantity, discount_type, discount_value}.
class OfferTiersField : public FormField
{
    Q_OBJECT

public:
    explicit OfferTiersField(QWidget *parent = nullptr);

    QVariant value() const override;
    void setValue(const QVariant &value) override;
    bool isEmptyValue() const override { return m_rows.isEmpty(); }

    int tierCount() const { return int(m_rows.size()); }
    void addTier(const QVariantMap &tier = {});
    void removeTier(int index);
    QPushButton *addButton() const { return m_add; }

private:
    struct Row
    {
        QWidget *box;
        FormNumber *minimum;
        FormSelect *type;
        FormNumber *value;
    };
    void changed();

    QList<Row> m_rows;
    QVBoxLayout *m_list;
    QPushButton *m_add;
};
