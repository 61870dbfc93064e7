/*
 * Builds and edits a product's variants in memory from the attributes and values the user ticks.
 * m_variants holds the data while the row editors hold what was typed, so an edit follows one
 * path: readRows copies the editors into m_variants, the list is changed, and rebuildRows deletes
 * the widgets and makes new ones. A second path serves the selection: rebuildValueLists makes a
 * value list for a ticked attribute, and generate turns the ticked values into variants. The store
 * is called here just to create attributes and values; the variants leave through variants().
 */
#include "app/catalog/ui/VariationSection.h"

#include "app/catalog/FormValue.h"
#include "app/catalog/ProductStore.h"
#include "app/catalog/VariantGenerator.h"
#include "app/catalog/ui/CardFields.h"
#include "app/catalog/ui/CodeScanAction.h"
#include "app/catalog/ui/FormCheckList.h"
#include "app/core/AppError.h"
#include "app/core/Numbers.h"
#include "app/i18n/Translator.h"
#include "app/rules/FailureText.h"
#include "app/rules/Formatting.h"
#include "app/shell/ui/CanGuard.h"
#include "app/shell/ui/KitIcons.h"

#include <QCheckBox>
#include <QDoubleValidator>
#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QLabel *muted(const QString &text)
{
    auto *label = new QLabel(text);
    label->setObjectName(QStringLiteral("fieldLabel"));
    return label;
}

// An attribute's values as check list options.
SelectOptions valueOptions(const QVariantList &values)
{
    // The option carries the value's id, which later comes back from the check list as the choice;
    // the text is for display and has to be looked up again by id in generate.
    SelectOptions options;
    for (const QVariant &value : values) {
        const QVariantMap map = value.toMap();
        options.append({map.value(QStringLiteral("id")), map.value(QStringLiteral("value")).toString(), {}, {}});
    }
    return options;
}

// Null or missing gives a blank field, so "no price" stays distinct from a price of 0. It also
// serves the opening stock.
QString priceString(const QVariant &value)
{
    return value.isNull() || !value.isValid() ? QString() : num::shortest(FormValue::number(value));
}

// A price or a stock figure: digits and one point only, never below 0.
void takeFiguresOnly(QLineEdit *edit)
{
    // Up to four decimals pass: "12.5" can be typed, "12.50001" and "-1" cannot. The edit owns the
    // validator.
    auto *validator = new QDoubleValidator(0, 1e12, 4, edit);
    // The validator's default also takes exponents, so "1e5" could be typed without this.
    validator->setNotation(QDoubleValidator::StandardNotation);
    // The C locale fixes the decimal point as ".", whatever the user's language writes; a comma
    // locale would otherwise refuse "12.5".
    validator->setLocale(QLocale::c());
    edit->setValidator(validator);
}

} // namespace

// The widgets made here live as long as the section. Just the value lists inside m_valuesHost and
// the rows inside m_rowsHost are thrown away and remade later. Both attribute creation controls
// depend on the same permission.
VariationSection::VariationSection(ProductStore &store, QWidget *parent) : QWidget(parent), m_store(store)
{
    setObjectName(QStringLiteral("variationSection"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);

    auto *attributeRow = new QHBoxLayout;
    m_attributeList = new FormCheckList(QStringLiteral("attributes"));
    m_attributeList->setLabel(t(QStringLiteral("Select attributes")));
    m_attributeList->setFilterPlaceholder(t(QStringLiteral("Search or type a new attribute")));
    if (hasPermission(QStringLiteral("variation_attributes.create")))
        m_attributeList->setCreator([this](const QString &name) { return chooseOrCreateAttribute(name); });
    attributeRow->addWidget(m_attributeList, 1);
    if (hasPermission(QStringLiteral("variation_attributes.create"))) {
        auto *plus = new QToolButton;
        plus->setObjectName(QStringLiteral("addAttribute"));
        plus->setIcon(KitIcons::icon(QStringLiteral("plus")));
        plus->setToolTip(t(QStringLiteral("Add New")));
        connect(plus, &QToolButton::clicked, this, [this] {
            // The callback is set from outside by setAttributeCreator, and calling an empty
            // std::function throws.
            if (m_createAttribute)
                m_createAttribute();
        });
        attributeRow->addWidget(plus, 0, Qt::AlignBottom);
    }
    layout->addLayout(attributeRow);
    // Ticking or unticking an attribute changes which value lists must exist; the variants already
    // listed stay as they are until the next generate.
    connect(m_attributeList, &FormCheckList::valueChanged, this, [this] { rebuildValueLists(); });

    m_valuesHost = new QWidget;
    m_valuesLayout = new QVBoxLayout(m_valuesHost);
    m_valuesLayout->setContentsMargins(0, 0, 0, 0);
    m_valuesLayout->setSpacing(8);
    layout->addWidget(m_valuesHost);

    auto *generate = new QPushButton(t(QStringLiteral("Generate Variants")));
    generate->setObjectName(QStringLiteral("generateVariants"));
    generate->setProperty("variant", "primary");
    // The click itself generates nothing. The default prices for new variants are not known in
    // this section, so the signal's receiver has to call generate with them.
    connect(generate, &QPushButton::clicked, this, &VariationSection::generateRequested);
    layout->addWidget(generate, 0, Qt::AlignLeading);

    m_error = new QLabel;
    m_error->setObjectName(QStringLiteral("variationError"));
    m_error->setStyleSheet(QStringLiteral("color: #ef4444;"));
    m_error->setWordWrap(true);
    m_error->hide();
    layout->addWidget(m_error);

    // The title over the fields, so that the row fits a narrow screen too.
    layout->addWidget(muted(t(QStringLiteral("Apply price to all variants"))));
    auto *apply = new QHBoxLayout;
    apply->setSpacing(8);
    m_applyCost = new QLineEdit;
    m_applyCost->setPlaceholderText(t(QStringLiteral("Cost Price")));
    m_applySale = new QLineEdit;
    m_applySale->setPlaceholderText(t(QStringLiteral("Sale Price")));
    m_applyWholesale = new QLineEdit;
    m_applyWholesale->setPlaceholderText(t(QStringLiteral("Wholesale Price")));
    auto *applyButton = new QPushButton(t(QStringLiteral("Apply")));
    applyButton->setObjectName(QStringLiteral("applyToVariants"));
    applyButton->setProperty("variant", "outlined");
    // There is nothing to apply while the three inputs are blank; the handler below switches the
    // button on as text arrives.
    applyButton->setEnabled(false);
    m_applyCost->setObjectName(QStringLiteral("applyCost"));
    m_applySale->setObjectName(QStringLiteral("applySale"));
    m_applyWholesale->setObjectName(QStringLiteral("applyWholesale"));
    for (QLineEdit *edit : {m_applyCost, m_applySale, m_applyWholesale}) {
        takeFiguresOnly(edit);
        apply->addWidget(edit, 1);
        // Uses the same tests as applyToAll: a hidden cost or wholesale input does not count,
        // because its text would be skipped there. With the button as context object, the
        // connection ends when the button is destroyed.
        connect(edit, &QLineEdit::textChanged, applyButton, [this, applyButton] {
            applyButton->setEnabled((m_applyCost->isVisible() && !m_applyCost->text().trimmed().isEmpty())
                                    || !m_applySale->text().trimmed().isEmpty()
                                    || (m_applyWholesale->isVisible() && !m_applyWholesale->text().trimmed().isEmpty()));
        });
    }
    apply->addWidget(applyButton);
    connect(applyButton, &QPushButton::clicked, this, &VariationSection::applyToAll);
    layout->addLayout(apply);

    m_rowsHost = new QWidget;
    m_rowsGrid = new QGridLayout(m_rowsHost);
    m_rowsGrid->setContentsMargins(0, 0, 0, 0);
    m_rowsGrid->setHorizontalSpacing(6);
    m_rowsGrid->setVerticalSpacing(6);
    layout->addWidget(m_rowsHost);
}

// Replaces the known attributes and rebuilds the value lists from them. The copy in m_attributes
// is what names and values are looked up in later, so it has to be set before rebuildValueLists
// runs.
void VariationSection::setAttributes(const QList<QVariantMap> &attributes)
{
    m_attributes = attributes;
    SelectOptions options;
    for (const QVariantMap &attribute : attributes)
        options.append({attribute.value(QStringLiteral("id")), attribute.value(QStringLiteral("name")).toString(), {}, {}});
    m_attributeList->setOptions(options);
    rebuildValueLists();
}

void VariationSection::selectAttribute(qint64 id)
{
    m_attributeList->check(id);
}

// Hiding a column loses no data: its editors are still created, just not shown, and readRows goes
// on reading them. The rows must be read first, because rebuildRows deletes the editors along with
// anything typed in them.
void VariationSection::setColumns(const Columns &columns)
{
    readRows();
    m_columns = columns;
    m_applyCost->setVisible(columns.cost);
    m_applyWholesale->setVisible(columns.wholesale);
    rebuildRows();
}

// Recognises a duplicate by the word "unique" in the error text, in any case, as in "UNIQUE
// constraint failed". It therefore depends on the wording of that message; other errors get the
// general user text. `field` is the translated field name put into the message.
void VariationSection::showCreateFailure(const std::exception &error, const QString &field)
{
    // The name of a switched-off entry is still taken: say so rather than show the database's
    // own words.
    if (errorText(error).contains(QLatin1String("unique"), Qt::CaseInsensitive))
        setError(t(QStringLiteral("validate.unique"), {{QStringLiteral("field"), field}}));
    else
        setError(FailureText::forUser(error));
}

// Looks among the loaded attributes before asking the store, so typing "color" when "Color" is
// listed ticks that one and creates no second. A name missing from m_attributes goes to the store,
// which may still refuse it; that ends in a message and false. A blank name returns false without
// a message.
bool VariationSection::chooseOrCreateAttribute(const QString &name)
{
    const QString wanted = name.trimmed();
    if (wanted.isEmpty())
        return false;
    for (const QVariantMap &attribute : std::as_const(m_attributes)) {
        if (attribute.value(QStringLiteral("name")).toString().compare(wanted, Qt::CaseInsensitive) == 0) {
            // Clears a refusal left by an earlier attempt, which would otherwise stay under the
            // section after a success.
            setError({});
            selectAttribute(attribute.value(QStringLiteral("id")).toLongLong());
            return true;
        }
    }
    QVariantMap created;
    try {
        created = m_store.createAttribute(wanted);
    } catch (const std::exception &error) {
        showCreateFailure(error, t(QStringLiteral("Name")));
        return false;
    }
    setError({});
    // Works on a copy, as setAttributes assigns m_attributes itself.
    QList<QVariantMap> attributes = m_attributes;
    attributes.append(created);
    // Puts the new name in its alphabetical place by the rules of the user's locale instead of
    // leaving it at the end.
    std::stable_sort(attributes.begin(), attributes.end(), [](const QVariantMap &a, const QVariantMap &b) {
        return a.value(QStringLiteral("name")).toString().localeAwareCompare(b.value(QStringLiteral("name")).toString()) < 0;
    });
    // The options must be set before the new id is ticked, since until then the check list has no
    // entry for it.
    setAttributes(attributes);
    selectAttribute(created.value(QStringLiteral("id")).toLongLong());
    return true;
}

// Works like chooseOrCreateAttribute, but within one attribute, which must be selected at the
// moment: without its value list there is nothing to tick, and the method returns false. The same
// value text may exist under another attribute, as the search looks at this attribute alone.
bool VariationSection::chooseOrCreateValue(qint64 attributeId, const QString &value)
{
    const QString wanted = value.trimmed();
    FormCheckList *list = valueList(attributeId);
    if (wanted.isEmpty() || !list)
        return false;
    // The loop variable is a non-const reference because a new value is written back into
    // m_attributes below.
    for (QVariantMap &attribute : m_attributes) {
        if (attribute.value(QStringLiteral("id")).toLongLong() != attributeId)
            continue;
        QVariantList values = attribute.value(QStringLiteral("values")).toList();
        for (const QVariant &entry : std::as_const(values)) {
            const QVariantMap map = entry.toMap();
            if (map.value(QStringLiteral("value")).toString().compare(wanted, Qt::CaseInsensitive) == 0) {
                setError({});
                list->check(map.value(QStringLiteral("id")));
                return true;
            }
        }
        QVariantMap created;
        try {
            created = m_store.createAttributeValue(attributeId, wanted);
        } catch (const std::exception &error) {
            showCreateFailure(error, t(QStringLiteral("Value")));
            return false;
        }
        setError({});
        values.append(created);
        // m_attributes must learn of the new value too: generate looks up value texts there, and
        // rebuildValueLists takes its options from there. With the list alone updated, the ticked
        // value would be left out of the variants.
        attribute.insert(QStringLiteral("values"), values);
        // The list is the one whose button runs this: it gets the new option in place.
        list->setOptions(valueOptions(values));
        list->check(created.value(QStringLiteral("id")));
        return true;
    }
    return false;
}

// Returns null for an attribute that is not selected, so callers have to check. The pointer is
// good until the next rebuildValueLists, which deletes the lists.
FormCheckList *VariationSection::valueList(qint64 attributeId) const
{
    for (const auto &[id, list] : m_valueLists) {
        if (id == attributeId)
            return list;
    }
    return nullptr;
}

// Makes new value lists for the selected attributes, in the order the attribute list reports them,
// and carries over the values ticked so far. A choice survives only while its attribute stays
// selected: untick "Size" and tick it again, and the values ticked before are gone.
void VariationSection::rebuildValueLists()
{
    QHash<qint64, QVariant> chosen;
    // The choices have to be saved before the next loop deletes the widgets that hold them.
    for (const auto &[id, list] : std::as_const(m_valueLists))
        chosen.insert(id, list->value());
    for (const auto &[id, list] : std::as_const(m_valueLists))
        delete list;
    // The pointers are dangling after the deletes, so the list is emptied before it is filled
    // again.
    m_valueLists.clear();
    for (const QVariant &attributeId : m_attributeList->value().toList()) {
        const qint64 id = attributeId.toLongLong();
        // A selected id that is not in m_attributes finds no match here and gets no list.
        for (const QVariantMap &attribute : std::as_const(m_attributes)) {
            if (attribute.value(QStringLiteral("id")).toLongLong() != id)
                continue;
            auto *list = new FormCheckList(QStringLiteral("values_%1").arg(id));
            list->setLabel(attribute.value(QStringLiteral("name")).toString() + QStringLiteral(" — ") + t(QStringLiteral("Select values")));
            list->setOptions(valueOptions(attribute.value(QStringLiteral("values")).toList()));
            list->setFilterPlaceholder(t(QStringLiteral("Search or type a new value")));
            // The store takes a new value from a user who may create or edit attributes.
            if (hasPermission(QStringLiteral("variation_attributes.create")) || hasPermission(QStringLiteral("variation_attributes.edit")))
                list->setCreator([this, id](const QString &text) { return chooseOrCreateValue(id, text); });
            list->setValue(chosen.value(id));
            m_valuesLayout->addWidget(list);
            list->show();
            m_valueLists.append({id, list});
        }
    }
}

// Collects the ticked values as pairs of id and text, one choice per value list, and hands them to
// VariantGenerator together with the current variants. When the result is empty, m_variants and
// the rows stay as they were and a message is shown.
bool VariationSection::generate(const QVariantMap &prices)
{
    // The current variants are passed to the generator, so they must hold the latest typed text;
    // otherwise a variant that is kept would fall back to older values.
    readRows();
    QList<VariantAttributeChoice> choices;
    for (const auto &[id, list] : std::as_const(m_valueLists)) {
        VariantAttributeChoice choice;
        choice.attributeId = id;
        for (const QVariant &valueId : list->value().toList()) {
            // The check list returns ids alone, so the text is looked up in m_attributes. An id no
            // longer found there is dropped.
            for (const QVariantMap &attribute : std::as_const(m_attributes)) {
                if (attribute.value(QStringLiteral("id")).toLongLong() != id)
                    continue;
                for (const QVariant &value : attribute.value(QStringLiteral("values")).toList()) {
                    const QVariantMap map = value.toMap();
                    if (map.value(QStringLiteral("id")) == valueId)
                        choice.values.append({valueId.toLongLong(), map.value(QStringLiteral("value")).toString()});
                }
            }
        }
        // An attribute with nothing ticked is passed on as well, with an empty value list.
        choices.append(choice);
    }
    const QList<QVariantMap> generated = VariantGenerator::generate(choices, m_variants, prices);
    if (generated.isEmpty()) {
        setError(t(QStringLiteral("Select at least one attribute value to generate variants.")));
        return false;
    }
    setError({});
    m_variants = generated;
    rebuildRows();
    return true;
}

// Replaces the variants and works the selection out backwards from them. Two stored variants,
// Small/Red and Medium/Red, give the attributes size and colour, with Small and Medium ticked for
// size and Red ticked once for colour. Text typed in the old rows is dropped on purpose: readRows
// is not called, as it would write the old editors into the new variants.
void VariationSection::loadVariants(const QList<QVariantMap> &stored)
{
    m_variants.clear();
    QVariantList attributeIds;
    QHash<qint64, QVariantList> values;
    for (const QVariantMap &child : stored) {
        m_variants.append(VariantGenerator::fromStored(child));
        for (const QVariant &entry : child.value(QStringLiteral("attributes")).toList()) {
            const QVariantMap pair = entry.toMap();
            const QVariant attribute = pair.value(QStringLiteral("attribute_id"));
            // Keeps an attribute once, in the order it is first met, which then sets the order of
            // the value lists.
            if (!attributeIds.contains(attribute))
                attributeIds.append(attribute);
            // operator[] creates an empty list the first time an attribute is met, and the
            // reference lets the lines below add to it in place.
            QVariantList &chosen = values[attribute.toLongLong()];
            if (!chosen.contains(pair.value(QStringLiteral("attribute_value_id"))))
                chosen.append(pair.value(QStringLiteral("attribute_value_id")));
        }
    }
    // The order counts: the attributes are ticked first, then rebuildValueLists makes a list for
    // each one found, and only then is there something to tick the values in.
    m_attributeList->setValue(attributeIds);
    rebuildValueLists();
    for (const auto &[id, list] : std::as_const(m_valueLists))
        list->setValue(values.value(id));
    rebuildRows();
}

// Row i of the widgets belongs to variant i, so m_variants must not be reordered or replaced
// before this is called. The casts rely on the order in which rebuildRows fills the widget list.
// Figures are stored as the text typed, not as numbers. The double bound copes with the two lists
// differing in length.
void VariationSection::readRows()
{
    for (qsizetype i = 0; i < m_rowWidgets.size() && i < m_variants.size(); ++i) {
        const QList<QWidget *> &widgets = m_rowWidgets.at(i);
        QVariantMap &variant = m_variants[i];
        variant.insert(QStringLiteral("sku"), static_cast<QLineEdit *>(widgets.at(0))->text());
        variant.insert(QStringLiteral("barcode"), static_cast<QLineEdit *>(widgets.at(1))->text());
        variant.insert(QStringLiteral("cost_price"), static_cast<QLineEdit *>(widgets.at(2))->text());
        variant.insert(QStringLiteral("sale_price"), static_cast<QLineEdit *>(widgets.at(3))->text());
        variant.insert(QStringLiteral("wholesale_price"), static_cast<QLineEdit *>(widgets.at(4))->text());
        variant.insert(QStringLiteral("opening_stock"), static_cast<QLineEdit *>(widgets.at(5))->text());
        variant.insert(QStringLiteral("is_active"), static_cast<QCheckBox *>(widgets.at(6))->isChecked() ? 1 : 0);
    }
}

QList<QVariantMap> VariationSection::variants() const
{
    // Typed text reaches m_variants only through readRows, so even this const getter has to run it
    // first. The cast holds as long as the section object itself is not declared const.
    const_cast<VariationSection *>(this)->readRows();
    return m_variants;
}

// A blank input leaves its column alone: with cost "5" and the other two empty, the cost becomes 5
// in the listed variants and their sale and wholesale prices stay. The rows are read first so that
// other edits survive the rebuild.
void VariationSection::applyToAll()
{
    readRows();
    for (QVariantMap &variant : m_variants) {
        if (m_applyCost->isVisible() && !m_applyCost->text().trimmed().isEmpty())
            variant.insert(QStringLiteral("cost_price"), m_applyCost->text().trimmed());
        if (!m_applySale->text().trimmed().isEmpty())
            variant.insert(QStringLiteral("sale_price"), m_applySale->text().trimmed());
        if (m_applyWholesale->isVisible() && !m_applyWholesale->text().trimmed().isEmpty())
            variant.insert(QStringLiteral("wholesale_price"), m_applyWholesale->text().trimmed());
    }
    rebuildRows();
}

// Rebuilds the rows from m_variants alone and never reads the old editors, so a caller that wants
// to keep typed text must call readRows before it. It works in both layouts: a grid with a header
// row, or one card per variant when narrow.
void VariationSection::rebuildRows()
{
    // takeAt hands over the layout item but not its widget, so both are deleted. Deleting a card
    // also deletes the editors inside it.
    while (QLayoutItem *item = m_rowsGrid->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // These pointers refer to the widgets just deleted; a readRows after an early return below
    // would otherwise use them.
    m_rowWidgets.clear();
    if (m_variants.isEmpty())
        return;
    const QStringList headers{t(QStringLiteral("Variant")), t(QStringLiteral("SKU")), t(QStringLiteral("Barcode")),
                              t(QStringLiteral("Cost Price")), t(QStringLiteral("Sale Price")),
                              t(QStringLiteral("Wholesale Price")), t(QStringLiteral("Opening Stock")),
                              t(QStringLiteral("Is Active")), QString(), t(QStringLiteral("Image"))};
    // Indexed by grid column: 0 is the label, 1 to 7 the row widgets, 8 the delete button and 9
    // the image. Widget c therefore looks up its flag at c + 1.
    const QList<bool> shown{true, m_columns.sku, m_columns.barcode, m_columns.cost, true, m_columns.wholesale,
                            m_columns.openingStock, true, true, true};
    for (int c = 0; c < headers.size() && !m_narrow; ++c) {
        QLabel *header = muted(headers.at(c));
        header->setVisible(shown.at(c));
        m_rowsGrid->addWidget(header, 0, c);
    }
    for (qsizetype i = 0; i < m_variants.size(); ++i) {
        const QVariantMap &variant = m_variants.at(i);
        // Grid row 0 belongs to the headers, so variant 0 sits in row 1.
        const int r = int(i) + 1;
        auto edit = [](const QString &text) {
            auto *line = new QLineEdit(text);
            line->setMinimumWidth(64);
            return line;
        };
        QList<QWidget *> widgets{edit(variant.value(QStringLiteral("sku")).toString()),
                                 edit(variant.value(QStringLiteral("barcode")).toString()),
                                 edit(priceString(variant.value(QStringLiteral("cost_price")))),
                                 edit(priceString(variant.value(QStringLiteral("sale_price")))),
                                 edit(priceString(variant.value(QStringLiteral("wholesale_price")))),
                                 edit(priceString(variant.value(QStringLiteral("opening_stock"))))};
        const QStringList figures{QStringLiteral("variantCost"), QStringLiteral("variantSale"),
                                  QStringLiteral("variantWholesale"), QStringLiteral("variantOpeningStock")};
        // Figures start at widget 2, after SKU and barcode: c = 0 names the cost editor at 2, c =
        // 3 the opening stock at 5.
        for (int c = 0; c < figures.size(); ++c) {
            auto *figure = static_cast<QLineEdit *>(widgets.at(c + 2));
            figure->setObjectName(figures.at(c));
            takeFiguresOnly(figure);
        }
        auto *active = new QCheckBox;
        // A variant without an is_active entry counts as active.
        active->setChecked(FormValue::truthy(variant.value(QStringLiteral("is_active"), 1)));
        widgets.append(active);
        // A saved variant's opening stock is its history; only a new one takes one.
        const bool saved = !variant.value(QStringLiteral("id")).isNull() && variant.value(QStringLiteral("id")).isValid();
        // Besides locking the field, the disabled state tells variantCard to leave it out.
        widgets.at(5)->setEnabled(!saved);
        auto *remove = new QToolButton;
        remove->setIcon(KitIcons::icon(QStringLiteral("trash")));
        remove->setToolTip(t(QStringLiteral("Delete")));
        // The captured index stays right because a removal is followed by a rebuild, which makes
        // new buttons with new indexes. The rows are read before the removal, while widgets and
        // variants still line up.
        connect(remove, &QToolButton::clicked, this, [this, i] {
            readRows();
            if (i < m_variants.size())
                m_variants.removeAt(i);
            // Queued because rebuildRows deletes this very button, which must not happen while its
            // clicked signal is still being handled.
            QMetaObject::invokeMethod(this, [this] { rebuildRows(); }, Qt::QueuedConnection);
        });
        m_rowWidgets.append(widgets);
        QWidget *image = imageCell(i);
        if (m_narrow) {
            QWidget *card = variantCard(variant, widgets, shown, remove);
            // Row 99 is far enough down to keep the image below the card's fields; empty grid rows
            // take no height.
            static_cast<QGridLayout *>(card->layout())->addWidget(image, 99, 0, 1, 2, Qt::AlignLeading);
            m_rowsGrid->addWidget(card, r, 0, 1, 10);
            continue;
        }
        auto *label = new QLabel(variant.value(QStringLiteral("label")).toString());
        label->setObjectName(QStringLiteral("variantLabel"));
        m_rowsGrid->addWidget(label, r, 0);
        for (int c = 0; c < widgets.size(); ++c) {
            m_rowsGrid->addWidget(widgets.at(c), r, c + 1);
            widgets.at(c)->setVisible(shown.at(c + 1));
        }
        m_rowsGrid->addWidget(remove, r, 8);
        m_rowsGrid->addWidget(image, r, 9);
    }
}

// Shows the variant's own picture if its stored text can be decoded, else an icon whose tip says
// the product's image is used. The remove button appears only in the first case. The handlers
// capture the index, not the variant, so the cell must be remade when the list changes.
QWidget *VariationSection::imageCell(qsizetype index)
{
    const QString image = m_variants.at(index).value(QStringLiteral("image")).toString();
    auto *cell = new QWidget;
    cell->setObjectName(QStringLiteral("variantImage"));
    auto *row = new QHBoxLayout(cell);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    auto *pick = new QToolButton;
    pick->setObjectName(QStringLiteral("variantImagePick"));
    pick->setIconSize(QSize(32, 32));
    QImage picture;
    // The picture is stored as text with base64 after the first comma:
    // "data:image/jpeg;base64,AAAA" yields "AAAA". Text without a comma yields nothing, and the
    // picture stays null.
    if (!image.isEmpty())
        picture.loadFromData(QByteArray::fromBase64(image.section(QLatin1Char(','), 1).toLatin1()));
    if (!picture.isNull()) {
        pick->setIcon(QPixmap::fromImage(picture.scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        pick->setToolTip(t(QStringLiteral("Image")));
    } else {
        pick->setIcon(KitIcons::icon(QStringLiteral("image"), {}, 20));
        pick->setToolTip(t(QStringLiteral("Using product image")));
    }
    row->addWidget(pick);
    connect(pick, &QToolButton::clicked, this, [this, index] { chooseImage(index); });
    if (!picture.isNull()) {
        auto *remove = new QToolButton;
        remove->setObjectName(QStringLiteral("variantImageRemove"));
        remove->setIcon(KitIcons::icon(QStringLiteral("close"), {}, 14));
        remove->setToolTip(t(QStringLiteral("Remove")));
        row->addWidget(remove);
        connect(remove, &QToolButton::clicked, this, [this, index] {
            readRows();
            // A null image reads back as an empty string, which brings the cell back to the
            // product image.
            if (index < m_variants.size())
                m_variants[index].insert(QStringLiteral("image"), QVariant());
            // Queued for the same reason as the row's delete button: the rebuild deletes the
            // button being clicked.
            QMetaObject::invokeMethod(this, [this] { rebuildRows(); }, Qt::QueuedConnection);
        });
    }
    return cell;
}

// Stores a scaled-down copy of the chosen file in the variant, as text. If reading it throws, the
// failure is just logged and the variant keeps the picture it had.
void VariationSection::chooseImage(qsizetype index)
{
    const QString path = QFileDialog::getOpenFileName(this, t(QStringLiteral("Image")), {},
                                                      t(QStringLiteral("Images")) + QStringLiteral(" (*.png *.jpg *.jpeg *.webp *.bmp *.gif)"));
    // An empty path means the dialog was cancelled.
    if (path.isEmpty())
        return;
    try {
        const std::optional<QString> picture = downscaleImage(path, 400, QStringLiteral("image/jpeg"), 0.8);
        if (!picture)
            return;
        readRows();
        // The dialog runs its own event loop, so the variants may have changed since the click;
        // the index is checked again before use.
        if (index < m_variants.size())
            m_variants[index].insert(QStringLiteral("image"), *picture);
        // The call comes from the pick button's click, and the rebuild deletes that button, so it
        // waits for the event loop.
        QMetaObject::invokeMethod(this, [this] { rebuildRows(); }, Qt::QueuedConnection);
    } catch (const std::exception &error) {
        qWarning("variant image not read: %s", error.what());
    }
}

// Lays out the editors already made by rebuildRows; the card becomes their parent, so deleting the
// card deletes them. The positions in `widgets` are the ones readRows uses, which is why saving
// works the same in both layouts.
QWidget *VariationSection::variantCard(const QVariantMap &variant, const QList<QWidget *> &widgets, const QList<bool> &shown,
                                       QWidget *remove) const
{
    // The application's card look (#card); the role names it for callers.
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("card"));
    card->setProperty("role", QStringLiteral("variantCard"));
    auto *grid = new QGridLayout(card);
    grid->setContentsMargins(12, 10, 12, 12);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(8);
    auto *title = new QLabel(variant.value(QStringLiteral("label")).toString());
    title->setObjectName(QStringLiteral("variantLabel"));
    title->setStyleSheet(QStringLiteral("font-weight: 700;"));
    auto *top = new QHBoxLayout;
    top->addWidget(title, 1);
    auto *active = static_cast<QCheckBox *>(widgets.at(6));
    // The card has no column headers, so the check box has to carry its own caption.
    active->setText(t(QStringLiteral("Active")));
    top->addWidget(active);
    top->addWidget(remove);
    grid->addLayout(top, 0, 0, 1, 2);
    CodeScanAction::attach(static_cast<QLineEdit *>(widgets.at(1)));
    const QStringList titles{t(QStringLiteral("SKU")), t(QStringLiteral("Barcode")), t(QStringLiteral("Cost Price")),
                             t(QStringLiteral("Sale Price")), t(QStringLiteral("Wholesale Price")), t(QStringLiteral("Opening Stock"))};
    // Every editor goes into the card (reading the rows does not depend on the layout); a
    // saved variant's opening stock is not shown at all.
    CardFields fields(card, grid, 1);
    // Covers the six text editors; the check box is already in the top row. The flag is at c + 1
    // because `shown` starts with the label column, and position 5 is the opening stock.
    for (int c = 0; c < titles.size(); ++c)
        fields.add(titles.at(c), widgets.at(c), shown.at(c + 1) && (c != 5 || widgets.at(5)->isEnabled()));
    return card;
}

// Switching the layout remakes the row widgets, so the typed text is read first. A call that
// changes nothing returns early and leaves the editors, and the cursor in them, alone.
void VariationSection::setNarrow(bool narrow)
{
    if (narrow == m_narrow)
        return;
    readRows();
    m_narrow = narrow;
    rebuildRows();
}

// An empty message hides the label, which is how callers clear an earlier error.
void VariationSection::setError(const QString &message)
{
    m_error->setText(message);
    m_error->setVisible(!message.isEmpty());
}
