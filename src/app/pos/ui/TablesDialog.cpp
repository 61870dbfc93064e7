/*
 * Shows the till's tables as coloured tiles and switches a table between busy and free when its
 * tile is pressed. Tiles are drawn from the product store's list, not from a read of their own, so
 * toggle() stores the new status, has the store load its lists again and then calls reload() to
 * redraw them.
 */
#include "app/pos/ui/TablesDialog.h"

#include "app/data/TableStatus.h"
#include "app/i18n/Translator.h"
#include "app/operations/TableStore.h"
#include "app/pos/TillProductStore.h"
#include "app/pos/TillSession.h"
#include "app/pos/ui/TillStyle.h"
#include "app/shell/PageSession.h"
#include "app/shell/ui/DialogFrame.h"
#include "app/shell/ui/ErrorToast.h"
#include "app/shell/ui/UiTheme.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

TablesDialog::TablesDialog(TillSession &till, QWidget *parent) : QDialog(parent), m_till(till)
{
    setObjectName(QStringLiteral("tablesDialog"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    setMinimumWidth(520);
    TillStyle::apply(this);
    const DialogFrame frame = DialogFrame::build(this, t("Tables"), t("Tap a table to toggle it between available and busy"));
    m_grid = new QGridLayout;
    m_grid->setSpacing(10);
    frame.body->addLayout(m_grid);
    auto *close = new QPushButton(t("Close"));
    close->setProperty("variant", "outlined");
    frame.footer->addStretch();
    frame.footer->addWidget(close);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    reload();
}

void TablesDialog::reload()
{
    while (QLayoutItem *item = m_grid->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // An empty list gets a single "No Data" label in place of tiles.
    const SqlRows &tables = m_till.products().tables();
    if (tables.isEmpty()) {
        auto *empty = new QLabel(t("No Data"));
        empty->setObjectName(QStringLiteral("tillEmpty"));
        m_grid->addWidget(empty, 0, 0);
        return;
    }
    const UiColors &c = UiTheme::colors();
    for (int i = 0; i < tables.size(); ++i) {
        const bool busy = tables.at(i).text("status") == storedText(TableStatus::Busy);
        auto *tile = new QPushButton(tables.at(i).text("name") + QStringLiteral("\n") + (busy ? t("Busy") : t("Available")));
        tile->setObjectName(QStringLiteral("tableTile"));
        tile->setMinimumSize(110, 72);
        const QColor color = busy ? c.danger : c.success;
        tile->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: 1px solid %2; border-radius: 12px; font-weight: 700; }")
                                .arg(UiTheme::soft(color, 0.16).name(), color.name()));
        // Four tiles to a row: the table at index 5 goes to row 1, column 1.
        m_grid->addWidget(tile, i / 4, i % 4);
        // The tile remembers its position in the list, not the table's id, so tiles and list must
        // stay in step; that is why toggle() ends with a redraw.
        connect(tile, &QPushButton::clicked, this, [this, i] { toggle(i); });
    }
}

void TablesDialog::toggle(int index)
{
    const SqlRows &tables = m_till.products().tables();
    // Guards against a position that the list no longer has.
    if (index < 0 || index >= tables.size())
        return;
    const SqlRow table = tables.at(index);
    try {
        // A "busy" table becomes "free", and one with any other status becomes "busy". If storing
        // fails, the lists are not loaded again; the error is shown and the tiles are redrawn from
        // the list already held.
        m_till.session().store<TableStore>().setTillStatus(table.value("id"),
                                                           table.text("status") == QLatin1String("busy") ? "free" : "busy");
        m_till.products().loadLists();
    } catch (const std::exception &error) {
        ErrorToast::show(error);
    }
    reload();
}
