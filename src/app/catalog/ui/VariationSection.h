#pragma once

#include <QList>
#include <QVariantMap>
#include <QWidget>

#include <exception>
#include <functional>

class FormCheckList;
class ProductStore;
class QGridLayout;
class QLabel;
class QLineEdit;
class QVBoxLayout;

// The variation part of the product form: attributes and their chosen values, "Generate
// Variants" (the Cartesian product of the chosen values, keeping variants already listed),
// "Apply price to all variants" and one editable row per variant.
class VariationSection : public QWidget
{
    Q_OBJECT

public:
    struct Columns
    {
        bool sku = true;
        bool barcode = true;
        bool cost = true;
        bool wholesale = true;
        bool openingStock = true;  // while the product tracks stock
    };

    VariationSection(ProductStore &store, QWidget *parent = nullptr);

    void setAttributes(const QList<QVariantMap> &attributes);
    void setColumns(const Columns &columns);
    // Variants of a stored product: the attributes and values they use become the selection.
    void loadVariants(const QList<QVariantMap> &stored);
    // The variants as the form sends them (prices as typed; the dialog converts).
    QList<QVariantMap> variants() const;
    // Generates from the current selection with `prices` for new variants; false (with the
    // message shown) when no value is chosen.
    bool generate(const QVariantMap &prices);
    void setError(const QString &message);
    // Narrow screens: each variant is a card of labelled fields, its barcode with a camera button.
    void setNarrow(bool narrow);
    bool isNarrow() const { return m_narrow; }
    // Attribute ids selected, in order, and each one's chosen value ids.
    FormCheckList *attributeList() const { return m_attributeList; }
    FormCheckList *valueList(qint64 attributeId) const;
    // Opens the attribute form of the master data (the "+" button).
    void setAttributeCreator(std::function<void()> create) { m_createAttribute = std::move(create); }
    void selectAttribute(qint64 id);
    // The "Create" of the filters: selects the attribute (or the attribute's value) of that
    // name, any case, or creates it through the store and selects it. A refusal shows under
    // the section and leaves the selection as it was; returns whether one was selected.
    bool chooseOrCreateAttribute(const QString &name);
    bool chooseOrCreateValue(qint64 attributeId, const QString &value);

signals:
    void generateRequested();

private:
    void rebuildValueLists();
    void rebuildRows();
    // The variant's own picture: a thumbnail that picks a file, and a remove button.
    QWidget *imageCell(qsizetype index);
    void chooseImage(qsizetype index);
    void applyToAll();
    void readRows();
    void showCreateFailure(const std::exception &error, const QString &field);
    QWidget *variantCard(const QVariantMap &variant, const QList<QWidget *> &widgets, const QList<bool> &shown,
                         QWidget *remove) const;

    ProductStore &m_store;
    QList<QVariantMap> m_attributes;
    QList<QVariantMap> m_variants;
    Columns m_columns;
    bool m_narrow = false;
    FormCheckList *m_attributeList;
    QWidget *m_valuesHost;
    QVBoxLayout *m_valuesLayout;
    QList<QPair<qint64, FormCheckList *>> m_valueLists;
    QWidget *m_rowsHost;
    QGridLayout *m_rowsGrid;
    QLabel *m_error;
    QLineEdit *m_applyCost;
    QLineEdit *m_applySale;
    QLineEdit *m_applyWholesale;
    std::function<void()> m_createAttribute;
    // Row widgets by variant index: sku, barcode, cost, sale, wholesale, opening, active.
    QList<QList<QWidget *>> m_rowWidgets;
};
