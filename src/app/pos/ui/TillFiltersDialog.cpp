/*
 * Fills a form from the store's present filter and writes each new choice back to the store at
 * once, so the grid behind can follow while the dialog is still open. The store's filter is the
 * one state; the dialog keeps no copy of it once built, and Done has nothing left to apply.
 */
#include "app/pos/ui/TillFiltersDialog.h"

#include "app/i18n/Translator.h"
#include "app/pos/TillProductStore.h"
#include "app/pos/ui/TillStyle.h"
#include "app/shell/PageSession.h"
#include "app/shell/SettingStore.h"
#include "app/shell/ui/DialogFrame.h"

#include <QComboBox>
#include <QFormLayout>
#include <QPushButton>

namespace {

QComboBox *choices(const QString &empty, const SqlRows &rows, const QVariant &current)
{
    auto *box = new QComboBox;
    // The first entry holds an invalid QVariant, which stands for no restriction.
    box->addItem(empty, QVariant());
    for (const SqlRow &row : rows)
        box->addItem(row.text("name"), row.value("id"));
    // An id that is no longer in the list gives -1 and falls back to the first entry.
    const int at = box->findData(current);
    box->setCurrentIndex(at < 0 ? 0 : at);
    return box;
}

} // namespace

TillFiltersDialog::TillFiltersDialog(PageSession &session, TillProductStore &store, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("tillFiltersDialog"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    setMinimumWidth(420);
    TillStyle::apply(this);
    const DialogFrame frame = DialogFrame::build(this, t("Filters"));
    auto *form = new QFormLayout;
    form->setSpacing(10);
    const SettingStore &settings = session.settings();
    const TillGridFilter filter = store.filter();
    QComboBox *category = nullptr;
    QComboBox *brand = nullptr;
    QComboBox *warranty = nullptr;
    if (settings.allowCategory())
        form->addRow(t("Category"), category = choices(t("All categories"), store.categories(), filter.categoryId));
    if (settings.allowBrand())
        form->addRow(t("Brand"), brand = choices(t("All brands"), store.brands(), filter.brandId));
    if (settings.allowWarranty())
        form->addRow(t("Warranty"), warranty = choices(t("All warranties"), store.warranties(), filter.warrantyId));
    auto *offer = new QComboBox;
    offer->addItem(t("All products"), QString());
    offer->addItem(t("With offers"), QStringLiteral("with"));
    offer->addItem(t("Without offers"), QStringLiteral("without"));
    offer->setCurrentIndex(std::max(0, offer->findData(filter.offer)));
    form->addRow(t("Offers"), offer);
    frame.body->addLayout(form);
    auto *clear = new QPushButton(t("Clear"));
    clear->setProperty("variant", "text");
    clear->setEnabled(filter.activeCount() > 0);
    auto *done = new QPushButton(t("Done"));
    done->setProperty("variant", "primary");
    frame.footer->addWidget(clear);
    frame.footer->addStretch();
    frame.footer->addWidget(done);
    const auto apply = [&store, category, brand, warranty, offer] {
        // Starts from the store's current filter so that the search text survives; a field whose
        // setting is off has no box, and its part is reset to no restriction.
        TillGridFilter next = store.filter();
        next.categoryId = category ? category->currentData() : QVariant();
        next.brandId = brand ? brand->currentData() : QVariant();
        next.warrantyId = warranty ? warranty->currentData() : QVariant();
        next.offer = offer->currentData().toString();
        store.setFilter(next);
    };
    // Connected after the boxes have their starting entries, so building the dialog does not write
    // to the filter.
    for (QComboBox *box : {category, brand, warranty, offer})
        if (box)
            connect(box, &QComboBox::currentIndexChanged, this, apply);
    connect(clear, &QPushButton::clicked, this, [&store, this] {
        TillGridFilter next;
        // The search text belongs to the page's search field, which would otherwise still show
        // words the grid no longer filters by.
        next.search = store.filter().search;
        store.setFilter(next);
        accept();
    });
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
}
