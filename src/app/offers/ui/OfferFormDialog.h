#pragma once

#include "app/offers/OfferForm.h"
#include "app/offers/ui/OfferProductLookup.h"
#include "host/sql/SqlRow.h"

#include <QDialog>
#include <QHash>
#include <QVariantMap>

#include <optional>

class FormDateTime;
class FormField;
class FormInput;
class FormNumber;
class FormSelect;
class OfferBranchesField;
class OfferStore;
class OfferTiersField;
class QGridLayout;
class QPushButton;
class QTimer;

// "Add New" / "Edit Record" of an offer. Only the fields of the chosen kind show, besides the
// name, the kind, the dates, the branches (with several branches on) and the active state.
// Save checks the form, then writes the offer with its branches and tiers in one go; a name
// or code found taken is marked on its field, also when the 500 ms check had not run yet.
class OfferFormDialog : public QDialog
{
    Q_OBJECT

public:
    static constexpr int UniqueDelayMs = 500;

    OfferFormDialog(OfferStore &store, OfferProductLookup products, std::optional<SqlRow> record = std::nullopt,
                    QWidget *parent = nullptr);

    bool isEditing() const { return m_record.has_value(); }
    OfferForm form() const;
    FormField *field(const QString &name) const { return m_fields.value(name); }
    // Whether the field shows for the chosen kind.
    bool isShown(const QString &name) const;
    void setType(const QString &type);
    bool validate();
    void submit();
    QPushButton *saveButton() const { return m_save; }

signals:
    void saved(qint64 id);

private:
    void build();
    void fill();
    void relayout();
    void refreshLabels();
    void watchUnique(FormField *field);
    void checkUnique(const QString &name);
    QString uniqueMessage(const QString &name) const;

    OfferStore &m_store;
    OfferProductLookup m_products;
    std::optional<SqlRow> m_record;
    bool m_branches = false;
    QHash<QString, FormField *> m_fields;
    QHash<QString, QWidget *> m_boxes; // what is shown and hidden: the field or its box with a hint
    QStringList m_order;
    QHash<QString, QTimer *> m_uniqueTimers;
    QGridLayout *m_grid = nullptr;
    FormSelect *m_type = nullptr;
    FormNumber *m_value = nullptr;
    FormSelect *m_discountKind = nullptr;
    FormNumber *m_buyQuantity = nullptr;
    FormSelect *m_rewardType = nullptr;
    FormNumber *m_rewardValue = nullptr;
    FormDateTime *m_startsAt = nullptr;
    FormDateTime *m_endsAt = nullptr;
    OfferTiersField *m_tiers = nullptr;
    OfferBranchesField *m_branchField = nullptr;
    QPushButton *m_save = nullptr;
};
