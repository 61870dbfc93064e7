#pragma once

#include "app/catalog/ProductForm.h"
#include "host/sql/SqlRow.h"

#include <QDialog>
#include <QHash>
#include <QVariantMap>

#include <optional>

class ComboSection;
class FormCheckList;
class FormField;
class FormInput;
class FormSelect;
class PackUnitsSection;
class PageSession;
class ProductStore;
class QGridLayout;
class QLabel;
class QPushButton;
class QTimer;
class QVBoxLayout;
class VariationSection;

// Creates and edits single, variation and combo products. Sections show by the shop's
// settings; SKU and barcode are checked 500 ms after the last change; prices typed without
// tax are stored with it and shown as typed on reopening; pack prices follow the product's
// prices until typed by hand. Emits `saved` with the product id.
class ProductFormDialog : public QDialog
{
    Q_OBJECT

public:
    struct Options
    {
        std::optional<SqlRow> product;  // a list row to edit, none to create
        QString initialName;
        QString initialBarcode;
    };

    ProductFormDialog(PageSession &session, Options options, QWidget *parent = nullptr);

    // The record sent to the store (what Save would send), for callers and tests.
    ProductForm payload() const;
    // Save's tests: messages under the fields and sections; false keeps the dialog open.
    bool validate();
    void submit();

    FormField *field(const QString &name) const { return m_fields.value(name); }
    PackUnitsSection *packUnits() const { return m_units; }
    VariationSection *variations() const { return m_variations; }
    ComboSection *combo() const { return m_combo; }
    QWidget *section(const QString &name) const { return m_sections.value(name); }
    bool isCreating() const { return !m_product.has_value(); }

    // Narrow screens (a window at most 767 px wide): one field a line, pack units and
    // variants as cards. Follows the dialog's width.
    bool isNarrow() const { return m_narrow; }

signals:
    void saved(qint64 id);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void setNarrow(bool narrow);
    QWidget *addSection(QVBoxLayout *layout, const QString &name, const QString &title, const QString &hint = {});
    FormField *add(FormField *field, const QString &label = {});
    QWidget *withPlus(FormField *field, const QString &permission, const QString &entity);
    void loadOptions();
    // The combo's component choices: every other product, read when the combo section first
    // shows rather than with each form.
    void loadComboCandidates();
    void fillFromProduct();
    void refreshVisibility();
    void relayoutGrid();
    void followPackPrices();
    void checkCode(const QString &column);
    double taxRate() const;
    QString productType() const;
    void chooseImage();
    void openMasterData(const QString &entity, const QString &fieldName);

    PageSession &m_session;
    ProductStore &m_store;
    std::optional<SqlRow> m_product;
    Options m_options;
    QHash<QString, FormField *> m_fields;
    QHash<QString, QWidget *> m_sections;
    QHash<QString, QTimer *> m_codeTimers;
    QHash<QString, bool> m_codeTaken;
    SqlRows m_taxRates;
    SqlRows m_branches;
    bool m_comboCandidatesLoaded = false;
    PackUnitsSection *m_units = nullptr;
    VariationSection *m_variations = nullptr;
    ComboSection *m_combo = nullptr;
    QLabel *m_typeHint = nullptr;
    QLabel *m_imagePreview = nullptr;
    QLabel *m_branchError = nullptr;
    QString m_image;
    QPushButton *m_save = nullptr;
    QGridLayout *m_grid = nullptr;
    QList<QPair<QWidget *, int>> m_gridItems;
    bool m_narrow = false;
};
