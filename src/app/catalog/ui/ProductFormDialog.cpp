/*
 * Runs the form that creates or edits one product. The constructor builds the fields, registers
 * them by name in m_fields, then loads the option lists, fills in the product or the defaults, and
 * works out what is visible. Changes to kind, tax, stock or expiry go through refreshVisibility(),
 * which also re-flows the grid. Saving goes from submit() through validate() and payload() to the
 * store. Sale and wholesale prices are converted between their stored and shown form on the way in
 * and out.
 */
#include "app/catalog/ui/ProductFormDialog.h"

#include "app/catalog/FormValue.h"
#include "app/catalog/MasterDataEntity.h"
#include "app/catalog/MasterDataStore.h"
#include "app/catalog/ProductFormRules.h"
#include "app/catalog/ProductStore.h"
#include "app/catalog/ui/ComboSection.h"
#include "app/catalog/ui/FormCheckList.h"
#include "app/catalog/ui/MasterDataDialog.h"
#include "app/operations/ui/InstallmentPlanDialog.h"
#include "app/catalog/ui/PackUnitsSection.h"
#include "app/catalog/ui/VariationSection.h"
#include "app/core/AppError.h"
#include "app/core/Numbers.h"
#include "app/i18n/Translator.h"
#include "app/shell/BranchStore.h"
#include "app/rules/FailureText.h"
#include "app/rules/Formatting.h"
#include "app/shell/PageSession.h"
#include "app/shell/SettingStore.h"
#include "app/shell/ui/BarcodeScanButton.h"
#include "app/shell/ui/CanGuard.h"
#include "app/shell/ui/DialogFrame.h"
#include "app/shell/ui/FormInput.h"
#include "app/shell/ui/FormNumber.h"
#include "app/shell/ui/FormSelect.h"
#include "app/shell/ui/FormTextarea.h"
#include "app/shell/ui/KitIcons.h"
#include "app/shell/ui/ToastService.h"

#include <QFileDialog>
#include <algorithm>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

namespace {

// Maps rows to choices with the id as the value and the name as the label, so the query behind the
// rows has to deliver columns called id and name.
SelectOptions optionsOf(const SqlRows &rows)
{
    SelectOptions options;
    for (const SqlRow &row : rows)
        options.append({row.value(QStringLiteral("id")), row.text(QStringLiteral("name")), {}, {}});
    return options;
}

SelectOptions activeOptions()
{
    return {{1, t(QStringLiteral("Active")), {}, {}}, {0, t(QStringLiteral("Not Active")), {}, {}}};
}

// NaN as the fallback keeps unreadable input apart from a real 0. Callers test the result with
// std::isfinite() before comparing it, because a comparison such as NaN < 0 is false and would let
// bad input through.
double numberOrNaN(const QVariant &value)
{
    return FormValue::number(value, std::numeric_limits<double>::quiet_NaN());
}

// A missing or blank value stays blank instead of turning into 0, so an unset price or pack size
// opens as an empty field.
QString numberText(const QVariant &value)
{
    if (!value.isValid() || value.isNull() || value.toString().trimmed().isEmpty())
        return {};
    return num::shortest(FormValue::number(value));
}

} // namespace

// Members are initialised in the order the class declares them, not the order written here, so
// m_product, which reads options, has to be declared ahead of m_options, which moves options away.
ProductFormDialog::ProductFormDialog(PageSession &session, Options options, QWidget *parent)
    : QDialog(parent), m_session(session), m_store(session.store<ProductStore>()), m_product(options.product),
      m_options(std::move(options))
{
    setObjectName(QStringLiteral("productFormDialog"));
    setModal(true);
    // Wide enough for two fields a line where the screen allows; a phone-sized window gets
    // the narrow layout instead of a dialog wider than itself.
    setMinimumWidth(340);
    const DialogFrame frame = DialogFrame::build(
        this, isCreating() ? t(QStringLiteral("Add New")) : t(QStringLiteral("Edit Record")),
        isCreating() ? t(QStringLiteral("Please fill in the required information to create a new record"))
                     : t(QStringLiteral("Update the information and save your changes")));
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("productFormScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The form's own scroll holds the sections; the dialog takes the screen's height (below)
    // and never more, so Save stays in view on a laptop screen.
    scroll->setMinimumHeight(200);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget#productFormContent { background: transparent; }"));
    auto *content = new QWidget;
    // The style sheet above selects the content widget by this name; changing one without the
    // other loses the transparent background.
    content->setObjectName(QStringLiteral("productFormContent"));
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 12, 0);
    layout->setSpacing(18);
    scroll->setWidget(content);
    frame.body->addWidget(scroll);
    const SettingStore &settings = session.settings();

    // Kind.
    QWidget *kind = addSection(layout, QStringLiteral("type"), QString());
    auto *type = static_cast<FormSelect *>(add(new FormSelect(QStringLiteral("product_type")), t(QStringLiteral("Product Type"))));
    SelectOptions kinds{{QStringLiteral("single"), t(QStringLiteral("Single")), {}, {}}};
    // A stored variation product keeps its own kind in the list even when the setting is off;
    // otherwise the select would have no option for the value it is given.
    const bool editingVariation = m_product && m_product->text(QStringLiteral("product_type")) == QLatin1String("variation");
    if (settings.allowVariationAttribute() || editingVariation)
        kinds.append({QStringLiteral("variation"), t(QStringLiteral("Variations")), {}, {}});
    kinds.append({QStringLiteral("combo"), t(QStringLiteral("Combo")), {}, {}});
    type->setOptions(kinds);
    // The kind can be chosen for a new product only. Variants, pack units and components belong to
    // a kind, and an edit fills just the section of the kind it was stored with.
    type->setEnabled(isCreating());
    m_typeHint = new QLabel;
    m_typeHint->setObjectName(QStringLiteral("dialogSubtitle"));
    m_typeHint->setWordWrap(true);
    kind->layout()->addWidget(type);
    kind->layout()->addWidget(m_typeHint);

    // Main fields, two columns.
    QWidget *main = addSection(layout, QStringLiteral("main"), t(QStringLiteral("Product")));
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(18);
    grid->setVerticalSpacing(14);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    static_cast<QVBoxLayout *>(main->layout())->addLayout(grid);
    m_grid = grid;
    // Parented now, placed by relayoutGrid once the settings say which fields show.
    auto place = [this, main](QWidget *widget, int span = 1) {
        widget->setParent(main);
        // The order of the place() calls is the order on the form, since relayoutGrid() walks this
        // list from front to back. The span is the number of columns wanted, 1 or 2.
        m_gridItems.append({widget, span});
    };
    FormField *name = add(new FormInput(QStringLiteral("name")));
    name->setRequired(true);
    place(name);
    place(withPlus(add(new FormSelect(QStringLiteral("category_id")), t(QStringLiteral("Category"))), QStringLiteral("categories.create"),
                   QStringLiteral("category")));
    for (const QString &code : {QStringLiteral("sku"), QStringLiteral("barcode")}) {
        auto *input = static_cast<FormInput *>(add(new FormInput(code), code == QLatin1String("sku") ? t(QStringLiteral("SKU")) : t(QStringLiteral("Barcode"))));
        input->setScan(true);
        // Each edit restarts this single-shot timer, so the uniqueness query waits for a pause in
        // typing: edits at 0, 200 and 400 ms lead to one check at 900 ms. There is one timer per
        // code, kept in m_codeTimers so that validate() can see whether a check is still due.
        auto *timer = new QTimer(this);
        timer->setSingleShot(true);
        timer->setInterval(500);
        m_codeTimers.insert(code, timer);
        connect(timer, &QTimer::timeout, this, [this, code] { checkCode(code); });
        connect(input, &FormField::edited, timer, qOverload<>(&QTimer::start));
        // A scan delivers the complete code at once, so it is checked without waiting; checkCode()
        // also stops a timer that the same input may have started.
        connect(input, &FormInput::scanned, this, [this, code] { checkCode(code); });
        place(input);
    }
    for (const QString &price : {QStringLiteral("cost_price"), QStringLiteral("sale_price"), QStringLiteral("wholesale_price")}) {
        FormField *field = add(new FormNumber(price, 2));
        place(field);
        // A change to any of the three product prices is passed on to the pack rows, which
        // recalculate those prices that were not typed by hand.
        connect(field, &FormField::valueChanged, this, [this] { followPackPrices(); });
    }
    // The mark shown on the field is separate from the check: validate() asks for a sale price for
    // single and combo products, not for variations, where the field is hidden.
    m_fields.value(QStringLiteral("sale_price"))->setRequired(true);
    place(withPlus(add(new FormSelect(QStringLiteral("unit_id")), t(QStringLiteral("Unit"))), QStringLiteral("units.create"),
                   QStringLiteral("unit")));
    place(withPlus(add(new FormSelect(QStringLiteral("tax_rate_id")), t(QStringLiteral("Tax Rate"))), QStringLiteral("tax_rates.create"),
                   QStringLiteral("taxRate")));
    auto *includes = static_cast<FormSelect *>(add(new FormSelect(QStringLiteral("price_includes_tax")), t(QStringLiteral("Sale Price Includes Tax?"))));
    includes->setOptions({{0, t(QStringLiteral("Excludes Tax")), {}, {}}, {1, t(QStringLiteral("Includes Tax")), {}, {}}});
    place(includes);
    place(withPlus(add(new FormSelect(QStringLiteral("brand_id")), t(QStringLiteral("Brand"))), QStringLiteral("brands.create"),
                   QStringLiteral("brand")));
    place(withPlus(add(new FormSelect(QStringLiteral("warranty_id")), t(QStringLiteral("Warranty"))), QStringLiteral("warranties.create"),
                   QStringLiteral("warranty")));
    auto *stock = static_cast<FormSelect *>(add(new FormSelect(QStringLiteral("allow_stock")), t(QStringLiteral("Stock"))));
    stock->setOptions({{1, t(QStringLiteral("Track Stock (hide in POS when out of stock)")), {}, {}},
                       {0, t(QStringLiteral("Ignore Stock (always available)")), {}, {}}});
    place(stock);
    place(add(new FormNumber(QStringLiteral("min_stock_level"), 2)));
    place(add(new FormNumber(QStringLiteral("opening_stock"), 2)));
    auto *expiry = static_cast<FormSelect *>(add(new FormSelect(QStringLiteral("allow_expiry")), t(QStringLiteral("Expiry"))));
    expiry->setOptions({{1, t(QStringLiteral("Track Expiry Date")), {}, {}}, {0, t(QStringLiteral("No Expiry Date")), {}, {}}});
    place(expiry);
    place(add(new FormNumber(QStringLiteral("expire_after_value"), 0), t(QStringLiteral("Expire After"))));
    auto *period = static_cast<FormSelect *>(add(new FormSelect(QStringLiteral("expire_after_type")), t(QStringLiteral("Period"))));
    period->setOptions({{QStringLiteral("years"), t(QStringLiteral("Years")), {}, {}},
                        {QStringLiteral("months"), t(QStringLiteral("Months")), {}, {}},
                        {QStringLiteral("days"), t(QStringLiteral("Days")), {}, {}}});
    place(period);
    place(add(new FormNumber(QStringLiteral("min_expiry_level"), 0), t(QStringLiteral("Min Expiry Level (days)"))));
    auto *active = static_cast<FormSelect *>(add(new FormSelect(QStringLiteral("is_active")), t(QStringLiteral("Is Active"))));
    active->setOptions(activeOptions());
    place(active);
    auto *branches = static_cast<FormCheckList *>(add(new FormCheckList(QStringLiteral("branch_ids")), t(QStringLiteral("Sold in Branches"))));
    place(branches, 2);
    auto *branchHint = new QLabel(t(QStringLiteral("The product only shows in the POS and lists of the branches selected here.")));
    branchHint->setObjectName(QStringLiteral("dialogSubtitle"));
    branchHint->setWordWrap(true);
    // The hint is not a form field and so has no entry in m_fields. Hanging it on the branch list
    // as a property lets refreshVisibility() find it and hide both together.
    m_fields.value(QStringLiteral("branch_ids"))->setProperty("hint", QVariant::fromValue<QObject *>(branchHint));
    place(branchHint, 2);
    m_branchError = new QLabel;
    m_branchError->setStyleSheet(QStringLiteral("color: #ef4444;"));
    m_branchError->hide();
    place(m_branchError, 2);
    place(add(new FormTextarea(QStringLiteral("description"))), 2);

    // Image.
    auto *imageRow = new QWidget;
    auto *imageLine = new QHBoxLayout(imageRow);
    imageLine->setContentsMargins(0, 0, 0, 0);
    imageLine->setSpacing(10);
    m_imagePreview = new QLabel;
    m_imagePreview->setObjectName(QStringLiteral("imagePreview"));
    m_imagePreview->setFixedSize(64, 64);
    m_imagePreview->setAlignment(Qt::AlignCenter);
    m_imagePreview->setPixmap(KitIcons::pixmap(QStringLiteral("image"), QColor(0x71, 0x71, 0x7a), 28));
    auto *choose = new QPushButton(t(QStringLiteral("Image")));
    choose->setObjectName(QStringLiteral("chooseImage"));
    choose->setProperty("variant", "outlined");
    choose->setIcon(KitIcons::icon(QStringLiteral("upload")));
    auto *removeImage = new QPushButton(t(QStringLiteral("Remove")));
    removeImage->setObjectName(QStringLiteral("removeImage"));
    removeImage->setProperty("variant", "outlined");
    connect(choose, &QPushButton::clicked, this, &ProductFormDialog::chooseImage);
    // Clearing m_image is what removes the picture on save, as payload() then sends a null image;
    // the icon just puts the preview back to its starting look.
    connect(removeImage, &QPushButton::clicked, this, [this] {
        m_image.clear();
        m_imagePreview->setPixmap(KitIcons::pixmap(QStringLiteral("image"), QColor(0x71, 0x71, 0x7a), 28));
    });
    imageLine->addWidget(m_imagePreview);
    imageLine->addWidget(choose);
    imageLine->addWidget(removeImage);
    imageLine->addStretch();
    place(imageRow, 2);

    // Kind sections.
    QWidget *variation = addSection(layout, QStringLiteral("variation"), t(QStringLiteral("Variations")));
    m_variations = new VariationSection(m_store);
    variation->layout()->addWidget(m_variations);
    m_variations->setAttributeCreator([this] { openMasterData(QStringLiteral("variationAttribute"), QStringLiteral("attributes")); });
    // The prices are read at the moment of the click, so new variants start from what the main
    // fields hold then.
    connect(m_variations, &VariationSection::generateRequested, this, [this] {
        m_variations->generate({{QStringLiteral("cost_price"), m_fields.value(QStringLiteral("cost_price"))->value()},
                                {QStringLiteral("sale_price"), m_fields.value(QStringLiteral("sale_price"))->value()},
                                {QStringLiteral("wholesale_price"), m_fields.value(QStringLiteral("wholesale_price"))->value()}});
    });
    QWidget *combo = addSection(layout, QStringLiteral("combo"), t(QStringLiteral("Combo Components")));
    m_combo = new ComboSection;
    m_combo->setDigits(settings.roundingDigits());
    combo->layout()->addWidget(m_combo);
    QWidget *units = addSection(layout, QStringLiteral("units"), t(QStringLiteral("Pack Units")));
    m_units = new PackUnitsSection;
    units->layout()->addWidget(m_units);
    // The values are positional and must follow the order in PackUnitsSection::Columns: cost,
    // wholesale, barcode, sku. All four are bools, so a swapped pair would compile and hide the
    // wrong column.
    m_units->setColumns({settings.allowStock(), settings.allowWholesalePrice(), settings.allowBarcode(), settings.allowSku()});
    connect(m_units, &PackUnitsSection::factorChanged, this, &ProductFormDialog::followPackPrices);
    QWidget *modifiers = addSection(layout, QStringLiteral("modifiers"), t(QStringLiteral("Modifiers")),
                                    t(QStringLiteral("Optional add-ons offered at the POS (e.g. extra cheese). Manage the list on the Modifiers page.")));
    // Sits outside the main grid, so its visibility comes from its section and relayoutGrid()
    // never moves it. As it is still registered through add(), its value reaches payload() like
    // the others.
    modifiers->layout()->addWidget(withPlus(add(new FormCheckList(QStringLiteral("modifierIds")), t(QStringLiteral("Select modifiers"))),
                                            QStringLiteral("modifiers.create"), QStringLiteral("modifier")));
    QWidget *plans = addSection(layout, QStringLiteral("plans"), t(QStringLiteral("Installment Plans")),
                                t(QStringLiteral("The payment plans this product can be sold on at the POS. Manage the plans and their schedules on the Installment Plans page.")));
    plans->layout()->addWidget(withPlus(add(new FormCheckList(QStringLiteral("installmentPlanIds")), t(QStringLiteral("Select installment plans"))),
                                        QStringLiteral("installment_plans.create"), QStringLiteral("installmentPlan")));
    layout->addStretch();

    auto *cancel = new QPushButton(t(QStringLiteral("Cancel")));
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setProperty("variant", "outlined");
    m_save = new QPushButton(t(QStringLiteral("Save")));
    m_save->setObjectName(QStringLiteral("saveButton"));
    m_save->setProperty("variant", "primary");
    m_save->setDefault(true);
    frame.footer->addStretch();
    frame.footer->addWidget(cancel);
    frame.footer->addWidget(m_save);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &ProductFormDialog::submit);

    // These four fields decide whether others are shown. Another field that controls visibility
    // has to be added here, or the form would keep its old layout until something else triggers a
    // refresh.
    for (const QString &watched : {QStringLiteral("product_type"), QStringLiteral("tax_rate_id"), QStringLiteral("allow_stock"),
                                   QStringLiteral("allow_expiry")})
        connect(m_fields.value(watched), &FormField::valueChanged, this, [this] { refreshVisibility(); });
    connect(m_fields.value(QStringLiteral("product_type")), &FormField::valueChanged, this, [this] {
        const QString kindName = productType();
        m_typeHint->setText(kindName == QLatin1String("variation")
                                ? t(QStringLiteral("A parent product with multiple sellable variants (each with its own SKU, price and stock)."))
                            : kindName == QLatin1String("combo")
                                ? t(QStringLiteral("A bundle sold as one unit; selling it deducts stock from its component products."))
                                : t(QStringLiteral("A standalone sellable product with its own stock.")));
    });

    // The order matters. loadOptions() fills m_taxRates and m_branches, which fillFromProduct()
    // needs to convert prices and tick the branches, and refreshVisibility() decides from the
    // values that have just been filled in.
    loadOptions();
    fillFromProduct();
    refreshVisibility();
    if (const QScreen *shown = screen()) {
        const QRect room = shown->availableGeometry();
        // On a screen area of 1366 by 728 this gives 980 by 688; on one 360 wide the width would
        // be 328 and is raised to the minimum of 340.
        resize(qBound(340, room.width() - 32, 980), std::min(room.height() - 40, 860));
    }
}

// The section is stored in m_sections under its name, which refreshVisibility() and validate() use
// to show it or ask whether it is hidden. Title and hint are left out when empty. The layout is a
// QVBoxLayout, and the constructor casts to that type for the main section.
QWidget *ProductFormDialog::addSection(QVBoxLayout *layout, const QString &name, const QString &title, const QString &hint)
{
    auto *section = new QWidget;
    section->setObjectName(QStringLiteral("section_") + name);
    auto *box = new QVBoxLayout(section);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(10);
    if (!title.isEmpty()) {
        auto *header = new QLabel(title);
        header->setObjectName(QStringLiteral("productSection"));
        header->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: 700;"));
        box->addWidget(header);
    }
    if (!hint.isEmpty()) {
        auto *text = new QLabel(hint);
        text->setObjectName(QStringLiteral("dialogSubtitle"));
        text->setWordWrap(true);
        box->addWidget(text);
    }
    layout->addWidget(section);
    m_sections.insert(name, section);
    return section;
}

// Registers the field under its own name, which is also the key it has in the payload, so names
// must be unique: a second field with the same name would push the first out of the map, and its
// value would no longer be saved. An empty label leaves the field's own title alone. The field has
// no place in a layout yet.
FormField *ProductFormDialog::add(FormField *field, const QString &label)
{
    if (!label.isEmpty())
        field->setLabel(label);
    m_fields.insert(field->name(), field);
    return field;
}

// Wraps a field together with a button that creates a new entry for its list. The host's name,
// host_ plus the field name, is a contract with refreshVisibility(), which hides the host rather
// than the field so that the button does not stay behind. Without the permission the host holds
// the field alone.
QWidget *ProductFormDialog::withPlus(FormField *field, const QString &permission, const QString &entity)
{
    auto *host = new QWidget;
    host->setObjectName(QStringLiteral("host_") + field->name());
    auto *line = new QHBoxLayout(host);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    line->addWidget(field, 1, Qt::AlignTop);
    if (hasPermission(permission)) {
        auto *plus = new QToolButton;
        plus->setObjectName(QStringLiteral("plus_") + field->name());
        plus->setIcon(KitIcons::icon(QStringLiteral("plus")));
        plus->setToolTip(t(QStringLiteral("Add New")));
        const QString name = field->name();
        connect(plus, &QToolButton::clicked, this, [this, entity, name] { openMasterData(entity, name); });
        plus->setFixedSize(40, 40);
        // Level with the editor under the field's label.
        auto *column = new QVBoxLayout;
        // The 27 pixels make up for the label above the editor; a field without a title has its
        // editor at the top, and so the button starts there too.
        column->setContentsMargins(0, field->title().isEmpty() ? 0 : 27, 0, 0);
        column->addWidget(plus);
        column->addStretch();
        line->addLayout(column);
    }
    return host;
}

// Opens the matching dialog on top of the form and returns at once. When the new entry is saved,
// the lists are loaded again first, because the new id can be selected only after it is among the
// options.
void ProductFormDialog::openMasterData(const QString &entity, const QString &fieldName)
{
    if (entity == QLatin1String("installmentPlan")) {
        // Plans are not master data: their own dialog, then the list again with the new plan ticked.
        auto *plan = new InstallmentPlanDialog(m_session, std::nullopt, this);
        plan->setAttribute(Qt::WA_DeleteOnClose);
        connect(plan, &InstallmentPlanDialog::saved, this, [this, fieldName](qint64 id) {
            loadOptions();
            if (auto *list = qobject_cast<FormCheckList *>(m_fields.value(fieldName)))
                list->check(id);
        });
        plan->open();
        return;
    }
    // The dialog needs the store at construction, so the store is created first and then handed to
    // the dialog as its parent. Closing the dialog deletes it, and the store goes with it.
    auto *store = new MasterDataStore(m_session, MasterDataEntity::byKey(entity));
    auto *dialog = new MasterDataDialog(store, std::nullopt, this);
    store->setParent(dialog);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &DialogForm::saved, this, [this, fieldName](qint64 id) {
        loadOptions();
        // The name attributes belongs to the variation section and matches no form field, so it is
        // handled before the lookups. A check list gets the new id ticked beside the existing
        // ticks, while a select takes it as its new value.
        if (fieldName == QLatin1String("attributes")) {
            m_variations->selectAttribute(id);
        } else if (auto *list = qobject_cast<FormCheckList *>(m_fields.value(fieldName))) {
            list->check(id);
        } else if (FormField *field = m_fields.value(fieldName)) {
            field->setValue(id);
        }
    });
    dialog->open();
}

// Called when the form opens and again after an entry is created from it. The lists are loaded one
// after another inside a single try, so an exception leaves those not yet reached as they were and
// shows one toast.
void ProductFormDialog::loadOptions()
{
    const SettingStore &settings = m_session.settings();
    try {
        // Kept as a member because the number of branches decides whether the branch list is
        // shown, and because a product without branch links gets all of these ticked.
        m_branches = ProductStore::loadBranches();
        static_cast<FormCheckList *>(m_fields.value(QStringLiteral("branch_ids")))->setOptions(optionsOf(m_branches));
        static_cast<FormSelect *>(m_fields.value(QStringLiteral("category_id")))->setOptions(optionsOf(ProductStore::loadCategories()));
        const SelectOptions units = optionsOf(ProductStore::loadUnits());
        static_cast<FormSelect *>(m_fields.value(QStringLiteral("unit_id")))->setOptions(units);
        // The pack rows offer the same units as the product's own unit field, so both are set from
        // one query.
        m_units->setUnitOptions(units);
        // The rows are kept beside the options because the select knows the id alone, and
        // taxRate() looks up the percentage here.
        m_taxRates = ProductStore::loadTaxRates();
        SelectOptions taxes;
        // The percentage becomes part of the label: a rate named VAT with 15 reads VAT (15%).
        for (const SqlRow &rate : std::as_const(m_taxRates))
            taxes.append({rate.value(QStringLiteral("id")),
                          rate.text(QStringLiteral("name")) + QStringLiteral(" (") + num::shortest(rate.toDouble(QStringLiteral("rate"))) + QStringLiteral("%)"),
                          {}, {}});
        static_cast<FormSelect *>(m_fields.value(QStringLiteral("tax_rate_id")))->setOptions(taxes);
        static_cast<FormSelect *>(m_fields.value(QStringLiteral("brand_id")))->setOptions(optionsOf(ProductStore::loadBrands()));
        static_cast<FormSelect *>(m_fields.value(QStringLiteral("warranty_id")))->setOptions(optionsOf(ProductStore::loadWarranties()));
        SelectOptions modifiers;
        for (const SqlRow &modifier : ProductStore::loadModifiers()) {
            // A modifier that costs nothing is labelled Free instead of 0; other prices are
            // rounded as the settings ask.
            const double price = modifier.toDouble(QStringLiteral("price"));
            modifiers.append({modifier.value(QStringLiteral("id")), modifier.text(QStringLiteral("name")),
                              price > 0 ? num::shortest(settings.round(price)) : t(QStringLiteral("Free")), {}});
        }
        static_cast<FormCheckList *>(m_fields.value(QStringLiteral("modifierIds")))->setOptions(modifiers);
        // With the setting off the plans are neither queried here nor filled in later, and
        // payload() leaves their key out for the same reason.
        if (settings.allowInstallmentPlans()) {
            SelectOptions plans;
            for (const SqlRow &plan : ProductStore::loadInstallmentPlans()) {
                // Parts that are zero are left out. A plan of 12 payments with 20 percent down and
                // no interest reads "12 payments · 20% down".
                QString detail = t(QStringLiteral("{n} payments"), {{QStringLiteral("n"), plan.toInt(QStringLiteral("payments_count"))}});
                if (plan.toDouble(QStringLiteral("down_payment_percent")) > 0)
                    detail += QStringLiteral(" · ") + num::shortest(plan.toDouble(QStringLiteral("down_payment_percent"))) + QStringLiteral("% ") + t(QStringLiteral("down"));
                if (plan.toDouble(QStringLiteral("interest_percent")) > 0)
                    detail += QStringLiteral(" · ") + num::shortest(plan.toDouble(QStringLiteral("interest_percent"))) + QStringLiteral("% ") + t(QStringLiteral("interest"));
                plans.append({plan.value(QStringLiteral("id")), plan.text(QStringLiteral("name")), detail, {}});
            }
            static_cast<FormCheckList *>(m_fields.value(QStringLiteral("installmentPlanIds")))->setOptions(plans);
        }
        m_variations->setAttributes(ProductStore::loadVariationAttributes());
    } catch (const std::exception &error) {
        ToastService::current().error(t(QStringLiteral("Rejected Proccess")), FailureText::forUser(error), 4000);
    }
}

// Runs from refreshVisibility() the first time the kind is combo, so other products never pay for
// loading the candidate list.
void ProductFormDialog::loadComboCandidates()
{
    if (m_comboCandidatesLoaded)
        return;
    // Set before the query, so a failed load is reported once and not again at each later refresh
    // of the form.
    m_comboCandidatesLoaded = true;
    try {
        const std::optional<qint64> self = m_product ? std::optional<qint64>(m_product->toInt(QStringLiteral("id"))) : std::nullopt;
        // The rows already set keep their products and quantities; the cost follows the candidates.
        m_combo->setCandidates(ProductStore::loadComponentProducts(self), self);
    } catch (const std::exception &error) {
        ToastService::current().error(t(QStringLiteral("Rejected Proccess")), FailureText::forUser(error), 4000);
    }
}

// Takes one of two paths. A new product gets defaults from the settings and the caller's options,
// then returns; an existing one gets its row, converted prices, image and the rows of its kind.
// Both need the option lists loaded beforehand.
void ProductFormDialog::fillFromProduct()
{
    const SettingStore &settings = m_session.settings();
    // Tolerates a name without a field, so a value for a field that was never added is dropped
    // silently.
    auto set = [this](const QString &name, const QVariant &value) {
        if (FormField *field = m_fields.value(name))
            field->setValue(value);
    };
    if (!m_product) {
        QString kindName = settings.defaultProductType();
        // The variation kind is not offered when its setting is off, so a default that still names
        // it falls back to single, as does an empty default.
        if (kindName == QLatin1String("variation") && !settings.allowVariationAttribute())
            kindName = QStringLiteral("single");
        if (kindName.isEmpty())
            kindName = QStringLiteral("single");
        set(QStringLiteral("product_type"), kindName);
        set(QStringLiteral("name"), m_options.initialName.trimmed());
        set(QStringLiteral("barcode"), m_options.initialBarcode.trimmed());
        if (settings.allowTax() && settings.defaultTaxRateId())
            set(QStringLiteral("tax_rate_id"), qint64(*settings.defaultTaxRateId()));
        set(QStringLiteral("price_includes_tax"), settings.priceIncludesTax() ? 1 : 0);
        set(QStringLiteral("min_stock_level"), 0);
        set(QStringLiteral("opening_stock"), 0);
        set(QStringLiteral("allow_stock"), settings.allowStock() ? 1 : 0);
        set(QStringLiteral("allow_expiry"), 0);
        set(QStringLiteral("expire_after_value"), 0);
        set(QStringLiteral("expire_after_type"), QStringLiteral("months"));
        set(QStringLiteral("min_expiry_level"), 0);
        set(QStringLiteral("is_active"), 1);
        set(QStringLiteral("branch_ids"), QVariantList{m_session.branches().currentBranchId()});
        // The barcode was handed in by the caller and not typed, so the timer is started by hand
        // to give it the same delayed uniqueness check.
        if (!m_options.initialBarcode.trimmed().isEmpty())
            m_codeTimers.value(QStringLiteral("barcode"))->start();
        return;
    }
    const SqlRow &row = *m_product;
    const qint64 id = row.toInt(QStringLiteral("id"));
    // These columns go into the fields unchanged. Prices are absent from the list because their
    // shown value depends on tax, and opening stock because an edit always starts it at 0.
    for (const QString &name : {QStringLiteral("product_type"), QStringLiteral("name"), QStringLiteral("description"), QStringLiteral("sku"),
                                QStringLiteral("barcode"), QStringLiteral("category_id"), QStringLiteral("unit_id"), QStringLiteral("tax_rate_id"),
                                QStringLiteral("brand_id"), QStringLiteral("warranty_id"), QStringLiteral("min_stock_level"),
                                QStringLiteral("allow_stock"), QStringLiteral("allow_expiry"), QStringLiteral("expire_after_value"),
                                QStringLiteral("expire_after_type"), QStringLiteral("min_expiry_level"), QStringLiteral("is_active")})
        set(name, row.value(name));
    set(QStringLiteral("opening_stock"), 0);
    // A product that has no value here counts as including tax: the field is set to 1 and
    // shownWithoutTax stays false. Only an explicit false value switches to prices without tax.
    const QVariant includes = row.value(QStringLiteral("price_includes_tax"));
    set(QStringLiteral("price_includes_tax"), includes.isNull() ? 1 : FormValue::flag(includes));
    const bool shownWithoutTax = !includes.isNull() && !FormValue::truthy(includes);
    // taxRate() reads the select and not the row, so tax_rate_id must have been set by the loop
    // above.
    const double rate = taxRate();
    const int digits = settings.roundingDigits();
    // The counterpart of gross() in payload(): the tax flag, the rate and the rounding digits go
    // into both conversions. Sale and wholesale prices pass through it, for the product, its
    // variants and its packs; cost prices do not.
    auto shown = [&](const QVariant &stored) {
        return num::shortest(ProductFormRules::shownPrice(FormValue::number(stored), !shownWithoutTax, rate, digits));
    };
    set(QStringLiteral("cost_price"), numberText(row.value(QStringLiteral("cost_price"))));
    set(QStringLiteral("sale_price"), shown(row.value(QStringLiteral("sale_price"))));
    set(QStringLiteral("wholesale_price"), shown(row.value(QStringLiteral("wholesale_price"))));
    m_image = row.text(QStringLiteral("image"));
    if (!m_image.isEmpty()) {
        QImage image;
        // The stored text carries a prefix that ends at the first comma, and the base64 data
        // follows it. Data that cannot be decoded leaves the icon in the preview, while m_image
        // still holds the text and is saved back unchanged.
        image.loadFromData(QByteArray::fromBase64(m_image.section(QLatin1Char(','), 1).toLatin1()));
        if (!image.isNull())
            m_imagePreview->setPixmap(QPixmap::fromImage(image.scaled(64, 64, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    }
    try {
        const QString kindName = row.text(QStringLiteral("product_type"));
        if (kindName == QLatin1String("variation")) {
            QList<QVariantMap> children = ProductStore::loadVariants(id);
            // The children are changed in place, by reference, so the variation section receives
            // prices already in their shown form and needs no tax rule of its own.
            for (QVariantMap &child : children) {
                child.insert(QStringLiteral("sale_price"), shown(child.value(QStringLiteral("sale_price"))));
                child.insert(QStringLiteral("wholesale_price"), shown(child.value(QStringLiteral("wholesale_price"))));
            }
            m_variations->loadVariants(children);
        } else if (kindName == QLatin1String("combo")) {
            QList<ComboComponentRow> rows;
            // Only the product and the quantity are passed on; names and costs come with the
            // candidates that loadComboCandidates() sets later.
            for (const SqlRow &item : ProductStore::loadComboItems(id))
                rows.append({item.value(QStringLiteral("component_product_id")), item.toDouble(QStringLiteral("quantity"))});
            m_combo->setRows(rows);
        } else {
            QList<PackUnitRow> rows;
            for (const SqlRow &unit : ProductStore::loadProductUnits(id)) {
                PackUnitRow pack;
                pack.id = unit.value(QStringLiteral("id"));
                pack.unitId = unit.value(QStringLiteral("unit_id"));
                pack.factor = numberText(unit.value(QStringLiteral("factor")));
                pack.costPrice = numberText(unit.value(QStringLiteral("cost_price")));
                pack.salePrice = shown(unit.value(QStringLiteral("sale_price")));
                pack.wholesalePrice = shown(unit.value(QStringLiteral("wholesale_price")));
                pack.barcode = unit.text(QStringLiteral("barcode"));
                pack.sku = unit.text(QStringLiteral("sku"));
                // Stored pack prices count as typed by hand. Without these flags the next
                // followPrices() call would replace them with the product price times the pack
                // size, and a special pack price would be lost.
                pack.costEdited = pack.saleEdited = pack.wholesaleEdited = true;
                rows.append(pack);
            }
            m_units->setRows(rows);
        }
        set(QStringLiteral("modifierIds"), ProductStore::loadProductModifierIds(id));
        if (settings.allowInstallmentPlans())
            set(QStringLiteral("installmentPlanIds"), ProductStore::loadProductInstallmentPlanIds(id));
        QVariantList branchIds = ProductStore::loadProductBranchIds(id);
        // No links means the product is sold everywhere, so every loaded branch is ticked. An
        // empty list would look like no branch at all and would fail validate() where the list is
        // shown.
        if (branchIds.isEmpty()) {
            for (const SqlRow &branch : std::as_const(m_branches))
                branchIds.append(branch.value(QStringLiteral("id")));
        }
        set(QStringLiteral("branch_ids"), branchIds);
    } catch (const std::exception &error) {
        ToastService::current().error(t(QStringLiteral("Rejected Proccess")), FailureText::forUser(error), 4000);
    }
}

// The one place that decides what an empty select means: single. Going through it spares the
// callers a fourth case, and payload() writes its result over the raw field value.
QString ProductFormDialog::productType() const
{
    const QString kindName = m_fields.value(QStringLiteral("product_type"))->value().toString();
    return kindName.isEmpty() ? QStringLiteral("single") : kindName;
}

// Returns the percentage of the selected rate, such as 15, and 0 when nothing is selected or the
// id is not among the loaded rates. With a rate of 0 there is no tax to add or take off.
double ProductFormDialog::taxRate() const
{
    const QVariant id = m_fields.value(QStringLiteral("tax_rate_id"))->value();
    for (const SqlRow &rate : m_taxRates) {
        // The null test comes first because a null id would convert to 0 and could then match a
        // row whose id reads as 0.
        if (!id.isNull() && rate.toInt(QStringLiteral("id")) == id.toLongLong())
            return rate.toDouble(QStringLiteral("rate"));
    }
    return 0;
}

// Works out the visibility of everything from the settings, the kind and the current values,
// without relying on what was shown before, so it can be called at any time after the options are
// loaded. Hidden fields keep their values and payload() still collects them.
void ProductFormDialog::refreshVisibility()
{
    const SettingStore &settings = m_session.settings();
    const QString kindName = productType();
    const bool variation = kindName == QLatin1String("variation");
    const bool combo = kindName == QLatin1String("combo");
    const bool tracking = FormValue::truthy(m_fields.value(QStringLiteral("allow_stock"))->value());
    const bool expiry = FormValue::truthy(m_fields.value(QStringLiteral("allow_expiry"))->value());
    // Prefers the host made by withPlus(), so that the field and its button disappear together; a
    // field without a host is switched directly.
    auto show = [this](const QString &name, bool visible) {
        if (QWidget *host = findChild<QWidget *>(QStringLiteral("host_") + name))
            host->setVisible(visible);
        else if (FormField *field = m_fields.value(name))
            field->setVisible(visible);
    };
    show(QStringLiteral("category_id"), settings.allowCategory());
    show(QStringLiteral("sku"), !variation && settings.allowSku());
    show(QStringLiteral("barcode"), !variation && settings.allowBarcode());
    // Hidden for a combo because payload() replaces the value with the estimate from its
    // components, so a typed cost would have no effect.
    show(QStringLiteral("cost_price"), !variation && !combo && settings.allowStock());
    show(QStringLiteral("sale_price"), !variation);
    show(QStringLiteral("wholesale_price"), !variation && settings.allowWholesalePrice());
    show(QStringLiteral("unit_id"), settings.allowUnits());
    show(QStringLiteral("tax_rate_id"), settings.allowTax() && !m_taxRates.isEmpty());
    // The question makes sense only with a rate selected, which is why tax_rate_id is among the
    // watched fields.
    show(QStringLiteral("price_includes_tax"), settings.allowTax() && !m_fields.value(QStringLiteral("tax_rate_id"))->value().isNull());
    show(QStringLiteral("brand_id"), settings.allowBrand());
    show(QStringLiteral("warranty_id"), settings.allowWarranty());
    show(QStringLiteral("min_stock_level"), tracking);
    // Opening stock can be entered once, while creating a single product that tracks stock.
    // Variants carry their own, and a combo has none here.
    show(QStringLiteral("opening_stock"), tracking && isCreating() && !variation && !combo);
    show(QStringLiteral("allow_expiry"), settings.allowExpiry());
    for (const QString &name : {QStringLiteral("expire_after_value"), QStringLiteral("expire_after_type"), QStringLiteral("min_expiry_level")})
        show(name, settings.allowExpiry() && expiry);
    // With a single branch there is nothing to choose. Hiding the list also switches off the rule
    // in validate() that at least one branch must be ticked.
    const bool branches = settings.allowBranches() && m_branches.size() > 1;
    show(QStringLiteral("branch_ids"), branches);
    if (auto *hint = qobject_cast<QWidget *>(m_fields.value(QStringLiteral("branch_ids"))->property("hint").value<QObject *>()))
        hint->setVisible(branches);
    // Must come after the calls above, since it asks the widgets whether they are hidden to decide
    // which ones get a cell.
    relayoutGrid();
    m_sections.value(QStringLiteral("variation"))->setVisible(variation);
    if (combo)
        loadComboCandidates();
    m_sections.value(QStringLiteral("combo"))->setVisible(combo);
    m_sections.value(QStringLiteral("units"))->setVisible(!variation && !combo && settings.allowUnits());
    m_sections.value(QStringLiteral("modifiers"))->setVisible(settings.allowModifier());
    m_sections.value(QStringLiteral("plans"))->setVisible(settings.allowInstallmentPlans());
    // Positional like the pack columns, though in another order: sku, barcode, stock, wholesale,
    // and last whether this product tracks stock.
    m_variations->setColumns({settings.allowSku(), settings.allowBarcode(), settings.allowStock(), settings.allowWholesalePrice(),
                              tracking});
    m_combo->setScanVisible(settings.allowBarcode() || settings.allowSku());
    m_combo->setCodeColumns({settings.allowBarcode(), settings.allowSku()});
}

// Takes all items out of the grid and puts the visible ones back in their original order, so a
// field that reappears returns to its old place among its neighbours.
void ProductFormDialog::relayoutGrid()
{
    // Hidden fields leave no holes: the visible ones flow two a row (one on a narrow screen).
    for (const auto &[widget, span] : std::as_const(m_gridItems))
        m_grid->removeWidget(widget);
    const int columns = m_narrow ? 1 : 2;
    // In the narrow layout the second column is empty; a stretch left on it would still claim half
    // of the width.
    m_grid->setColumnStretch(1, m_narrow ? 0 : 1);
    int cell = 0;
    for (const auto &[widget, span] : std::as_const(m_gridItems)) {
        // isHidden() and not !isVisible(): while the dialog itself is not yet shown no child is
        // visible, and the first layout, made in the constructor, would come out empty.
        if (widget->isHidden())
            continue;
        const int width = qMin(span, columns);
        // An item two columns wide has to start a row. After three single fields the counter is 3,
        // so it moves to 4, which is row 2, column 0, and ends at 6. In the narrow layout the
        // width is cut to 1 and this never applies.
        if (width == 2 && cell % 2 == 1)
            ++cell;
        m_grid->addWidget(widget, cell / columns, cell % columns, 1, width, Qt::AlignTop);
        cell += width;
    }
}

// The layout is chosen again at each size change, so turning a device or dragging the window
// switches between the wide and the narrow form.
void ProductFormDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    setNarrow(BarcodeScanButton::isSmallScreen(this));
}

void ProductFormDialog::setNarrow(bool narrow)
{
    // Resizing calls this over and over; leaving early keeps the sections and the grid from being
    // rebuilt while the layout stays the same.
    if (narrow == m_narrow)
        return;
    m_narrow = narrow;
    m_units->setNarrow(narrow);
    m_variations->setNarrow(narrow);
    relayoutGrid();
}

// Hands over the prices as typed, before any tax conversion, so pack prices are on the same basis
// as the product's. payload() converts each pack price by itself. At a sale price of 5, a pack of
// 12 follows with 60.
void ProductFormDialog::followPackPrices()
{
    m_units->followPrices(m_fields.value(QStringLiteral("cost_price"))->value().toString(),
                          m_fields.value(QStringLiteral("sale_price"))->value().toString(),
                          m_fields.value(QStringLiteral("wholesale_price"))->value().toString(),
                          m_session.settings().roundingDigits());
}

// Looks up whether another product already uses the code, stores the answer in m_codeTaken and
// shows it at the field. validate() relies on the stored answer, so a change to the code has to
// pass through here before saving.
void ProductFormDialog::checkCode(const QString &column)
{
    FormField *field = m_fields.value(column);
    // Stopping the timer marks the check as done; otherwise the same query would run a second time
    // after a scan or a save.
    if (QTimer *timer = m_codeTimers.value(column))
        timer->stop();
    bool taken = false;
    const QString value = field->value().toString().trimmed();
    // An empty code is never a clash, as any number of products may go without one, and an earlier
    // answer of taken is reset.
    if (!value.isEmpty()) {
        try {
            // An edited product also passes its id column and id, so it can be told apart from
            // others with the same code; a new product has neither to give.
            taken = !m_store.isUnique(column, value, m_product ? QStringLiteral("id") : QString(),
                                      m_product ? m_product->value(QStringLiteral("id")) : QVariant());
        } catch (const std::exception &) {
            taken = false;  // the database refuses a real clash on save
        }
    }
    m_codeTaken.insert(column, taken);
    if (taken)
        field->setError(t(QStringLiteral("validate.unique"), {{QStringLiteral("field"), field->title()}}));
    else
        field->clearError();
}

void ProductFormDialog::chooseImage()
{
    const QString path = QFileDialog::getOpenFileName(this, t(QStringLiteral("Image")), {},
                                                      t(QStringLiteral("Images")) + QStringLiteral(" (*.png *.jpg *.jpeg *.webp *.bmp *.gif)"));
    // Cancelling the file dialog leaves the current image in place.
    if (path.isEmpty())
        return;
    try {
        // The result has the same text form as a stored image, base64 after the first comma, so it
        // can be decoded for the preview as in fillFromProduct() and saved as it is.
        m_image = downscaleImage(path, 400, QStringLiteral("image/jpeg"), 0.8).value_or(QString());
        QImage image;
        image.loadFromData(QByteArray::fromBase64(m_image.section(QLatin1Char(','), 1).toLatin1()));
        m_imagePreview->setPixmap(QPixmap::fromImage(image.scaled(64, 64, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    } catch (const std::exception &error) {
        ToastService::current().error(t(QStringLiteral("Rejected Proccess")), FailureText::forUser(error), 4000);
    }
}

// Checks the whole form and marks every problem it finds instead of stopping at the first, so the
// user sees them together. The order inside matters: pending code checks, then clearing old
// messages, then the rules.
bool ProductFormDialog::validate()
{
    for (auto it = m_codeTimers.cbegin(); it != m_codeTimers.cend(); ++it) {
        // Someone who types a code and presses Save within 500 ms would otherwise be judged by the
        // answer for the previous text.
        if (it.value()->isActive())
            checkCode(it.key());
    }
    bool valid = true;
    // This also wipes the message that checkCode() may have set a moment ago, which is why the
    // taken codes are marked again further down from m_codeTaken.
    for (FormField *field : std::as_const(m_fields))
        field->clearError();
    m_branchError->hide();
    const QString kindName = productType();
    FormField *branches = m_fields.value(QStringLiteral("branch_ids"));
    // A hidden list, with branches switched off or a single branch, is not required. isHidden()
    // reports what refreshVisibility() decided.
    if (!branches->isHidden() && branches->isEmptyValue()) {
        m_branchError->setText(t(QStringLiteral("Choose at least one branch.")));
        m_branchError->show();
        valid = false;
    }
    auto required = [&](const QString &name) {
        FormField *field = m_fields.value(name);
        if (field->isEmptyValue()) {
            field->setError(t(QStringLiteral("validate.required"), {{QStringLiteral("field"), field->title()}}));
            valid = false;
        }
    };
    // Empty input passes, because required() deals with that separately. A value of 0 passes too;
    // -1 and text that is no number are refused, the latter through the NaN fallback.
    auto numeric = [&](const QString &name) {
        FormField *field = m_fields.value(name);
        if (field->isEmptyValue())
            return;
        const double number = numberOrNaN(field->value());
        if (!std::isfinite(number) || number < 0) {
            field->setError(t(QStringLiteral("validate.numeric"), {{QStringLiteral("field"), field->title()}}));
            valid = false;
        }
    };
    required(QStringLiteral("name"));
    // A variation's prices and codes live in its variants, and the main fields for them are
    // hidden, so an error there would block saving with nothing to see.
    if (kindName != QLatin1String("variation")) {
        required(QStringLiteral("sale_price"));
        for (const QString &name : {QStringLiteral("cost_price"), QStringLiteral("sale_price"), QStringLiteral("wholesale_price"),
                                    QStringLiteral("min_stock_level"), QStringLiteral("opening_stock")})
            numeric(name);
        for (const QString &code : {QStringLiteral("sku"), QStringLiteral("barcode")}) {
            if (m_codeTaken.value(code)) {
                m_fields.value(code)->setError(t(QStringLiteral("validate.unique"), {{QStringLiteral("field"), m_fields.value(code)->title()}}));
                valid = false;
            }
        }
    }
    // The expiry numbers are checked just when their fields are shown; a leftover value in a
    // hidden field does not stop the save.
    if (m_session.settings().allowExpiry() && FormValue::truthy(m_fields.value(QStringLiteral("allow_expiry"))->value())) {
        numeric(QStringLiteral("expire_after_value"));
        numeric(QStringLiteral("min_expiry_level"));
    }
    m_units->setError({});
    m_variations->setError({});
    m_combo->setError({});
    if (kindName == QLatin1String("single") && !m_sections.value(QStringLiteral("units"))->isHidden()) {
        // The product's own codes go along with the rows, so they can be compared with the pack
        // codes. The result is a text to translate, and an empty one means there is no problem.
        const QString problem = ProductFormRules::packUnitProblem(m_units->rows(), m_fields.value(QStringLiteral("sku"))->value().toString(),
                                                                  m_fields.value(QStringLiteral("barcode"))->value().toString());
        if (!problem.isEmpty()) {
            m_units->setError(t(problem));
            valid = false;
        }
    }
    if (kindName == QLatin1String("variation")) {
        const QList<QVariantMap> variants = m_variations->variants();
        QString problem;
        if (variants.isEmpty())
            problem = QStringLiteral("Generate at least one variant.");
        // The first problem found is kept, as each test is skipped once a text is set. A blank
        // sale price is an error, while a blank opening stock is allowed.
        for (const QVariantMap &variant : variants) {
            const double sale = numberOrNaN(variant.value(QStringLiteral("sale_price")));
            if (problem.isEmpty() && (variant.value(QStringLiteral("sale_price")).toString().trimmed().isEmpty() || !std::isfinite(sale) || sale < 0))
                problem = QStringLiteral("Each variant needs a valid sale price.");
            const QString opening = variant.value(QStringLiteral("opening_stock")).toString().trimmed();
            const double stock = numberOrNaN(opening);
            if (problem.isEmpty() && !opening.isEmpty() && (!std::isfinite(stock) || stock < 0))
                problem = QStringLiteral("Each variant needs a valid opening stock.");
        }
        if (!problem.isEmpty()) {
            m_variations->setError(t(problem));
            valid = false;
        }
    }
    if (kindName == QLatin1String("combo")) {
        bool any = false;
        // One complete row is enough. Rows without a product or with a quantity of 0 raise no
        // error, and payload() drops them by the same test.
        for (const ComboComponentRow &row : m_combo->rows())
            any = any || (!row.productId.isNull() && row.quantity > 0);
        if (!any) {
            m_combo->setError(t(QStringLiteral("Add at least one component with a quantity.")));
            valid = false;
        }
    }
    return valid;
}

// Starts from the raw value of every field, hidden ones included, then overwrites those that need
// a fixed type or a tax conversion and adds the rows of the product's kind. It reports no input
// errors to the user, so submit() calls validate() first.
ProductForm ProductFormDialog::payload() const
{
    const SettingStore &settings = m_session.settings();
    const int digits = settings.roundingDigits();
    const bool includes = FormValue::truthy(m_fields.value(QStringLiteral("price_includes_tax"))->value());
    const double rate = taxRate();
    // Turns a typed price into its stored form, using the tax choice on the form. It is applied to
    // sale and wholesale prices at all levels, so products, packs and variants are stored on the
    // same basis.
    auto gross = [&](const QVariant &typed) { return ProductFormRules::storedPrice(FormValue::number(typed), includes, rate, digits); };
    QVariantMap form;
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it)
        form.insert(it.key(), it.value()->value());
    // The select may be empty, so the resolved kind replaces its value; the branch further down
    // uses the same rule, and the stored kind matches the rows sent with it.
    form.insert(QStringLiteral("product_type"), productType());
    form.insert(QStringLiteral("price_includes_tax"), includes ? 1 : 0);
    form.insert(QStringLiteral("sale_price"), gross(form.value(QStringLiteral("sale_price"))));
    form.insert(QStringLiteral("wholesale_price"), gross(form.value(QStringLiteral("wholesale_price"))));
    form.insert(QStringLiteral("image"), m_image.isEmpty() ? QVariant() : QVariant(m_image));
    // The list was never loaded with the setting off, so it would come out empty regardless of the
    // plans the product has. Leaving the key out avoids sending that empty list as if it had been
    // chosen.
    if (!settings.allowInstallmentPlans())
        form.remove(QStringLiteral("installmentPlanIds"));
    const QString kindName = productType();
    if (kindName == QLatin1String("single")) {
        QVariantList units;
        for (const PackUnitRow &row : m_units->rows()) {
            const double factor = numberOrNaN(row.factor);
            // Unfinished rows, without a unit or with a pack size that is blank, not a number or
            // not above 0, are left out of the save.
            if (FormValue::idOrNull(row.unitId).isNull() || !std::isfinite(factor) || factor <= 0)
                continue;
            // The row's id goes along, so a stored pack can be told from a new one. Blank codes
            // become null, not empty text. The cost price is a plain number, without the tax
            // conversion.
            units.append(QVariantMap{{QStringLiteral("id"), row.id},
                                     {QStringLiteral("unit_id"), row.unitId},
                                     {QStringLiteral("factor"), factor},
                                     {QStringLiteral("cost_price"), FormValue::number(row.costPrice)},
                                     {QStringLiteral("sale_price"), gross(row.salePrice)},
                                     {QStringLiteral("wholesale_price"), gross(row.wholesalePrice)},
                                     {QStringLiteral("barcode"), FormValue::textOrNull(row.barcode)},
                                     {QStringLiteral("sku"), FormValue::textOrNull(row.sku)}});
        }
        form.insert(QStringLiteral("units"), units);
    } else if (kindName == QLatin1String("variation")) {
        QVariantList variants;
        for (QVariantMap variant : m_variations->variants()) {
            // A variant that already has an id is stored, and its opening stock is sent as 0
            // whatever the cell holds; a new one sends the number typed.
            const bool saved = variant.value(QStringLiteral("id")).isValid() && !variant.value(QStringLiteral("id")).isNull();
            variant.insert(QStringLiteral("cost_price"), FormValue::number(variant.value(QStringLiteral("cost_price"))));
            variant.insert(QStringLiteral("sale_price"), gross(variant.value(QStringLiteral("sale_price"))));
            variant.insert(QStringLiteral("wholesale_price"), gross(variant.value(QStringLiteral("wholesale_price"))));
            variant.insert(QStringLiteral("opening_stock"), saved ? 0.0 : FormValue::number(variant.value(QStringLiteral("opening_stock"))));
            variants.append(variant);
        }
        form.insert(QStringLiteral("variants"), variants);
    } else {
        QVariantList components;
        for (const ComboComponentRow &row : m_combo->rows()) {
            // The same test as in validate(), so a combo that passed there has at least one
            // component here.
            if (!row.productId.isNull() && row.quantity > 0)
                components.append(QVariantMap{{QStringLiteral("component_product_id"), row.productId},
                                              {QStringLiteral("quantity"), row.quantity}});
        }
        form.insert(QStringLiteral("components"), components);
        // Replaces the value of the hidden cost field with the sum worked out by the combo
        // section.
        form.insert(QStringLiteral("cost_price"), m_combo->estimatedCost());
    }
    // Every field of the dialog is read by name, checked: a name no field has is a fault.
    return ProductForm::fromValues(CheckedMap(form, QStringLiteral("the product form")),
                                   ProductForm::Reads::EveryField);
}

// Saves when the form is valid and closes it on success. On failure the dialog stays open with the
// input intact and the button enabled again, so the user can correct it and try once more.
void ProductFormDialog::submit()
{
    if (!validate())
        return;
    // Disabled for the length of the save, so a second press cannot store the product twice.
    m_save->setEnabled(false);
    try {
        // payload() is called inside the try, so an exception raised while the form is being
        // assembled reaches the user as a toast like one from the store. An id means update; no id
        // means a new record.
        const qint64 id = m_store.save(payload(), m_product ? std::optional<qint64>(m_product->toInt(QStringLiteral("id"))) : std::nullopt);
        ToastService::current().recordSaved(!isCreating());
        m_save->setEnabled(true);
        accept();
        // Sent after accept(), so receivers act on the new id once the dialog has been accepted.
        emit saved(id);
    } catch (const std::exception &error) {
        m_save->setEnabled(true);
        const QString text = errorText(error);
        // The backstop for codes that checkCode() could not judge or that were taken in the
        // meantime: an error text that mentions unique, in any case, is shown as a duplicate code,
        // and others get the general wording.
        ToastService::current().error(t(QStringLiteral("Rejected Proccess")),
                                      text.contains(QLatin1String("unique"), Qt::CaseInsensitive)
                                          ? t(QStringLiteral("A SKU or barcode is already in use."))
                                          : FailureText::forUser(error),
                                      4000);
    }
}
