/*
 * Builds the starting state for tests of the till screen and gives them ways to inspect what it
 * shows. Construction registers the pages, signs in and starts recording toasts; a test then seeds
 * products straight into the tables, opens the till and queries its widgets. Toasts gather in one
 * list for the fixture's whole life, which the toast check searches.
 */
#pragma once

#include "app/data/QueryBuilder.h"
#include "app/pos/TillSession.h"
#include "app/pos/ui/PosRoutes.h"
#include "app/pos/ui/TillPage.h"
#include "app/shell/SettingStore.h"
#include "app/shell/ui/ToastService.h"
#include "support/ScreenFixture.h"

#include <QLabel>
#include <QTextLayout>
#include <QtTest>

// A signed-in shop with the till's pages registered, products seeded by the tests, the till
// opened by route and every toast recorded.
class TillScreenFixture : public ScreenFixture
{
public:
    explicit TillScreenFixture(const QString &locale = QStringLiteral("en"), const QString &mode = QStringLiteral("light"))
        : ScreenFixture(locale, mode)
    {
        registerPosPages();
        signInOnboardedAdmin();
        QObject::connect(toasts.get(), &ToastService::shown, toasts.get(), [this](const ToastMessage &m) { shown.append(m); });
    }

    // The sign of `stock` picks the case: 10 turns stock tracking on and books an "in" movement of
    // 10 for branch 1, 0 turns it on with no movement, and -1 turns it off. Cost is half the
    // price, so 5 is stored with a cost of 2.5.
    static qint64 addProduct(const QString &name, double price, const QVariant &barcode = {}, double stock = 10,
                             const QVariant &sku = {}, const QString &type = QStringLiteral("single"), const QVariant &parent = {})
    {
        const qint64 id = QueryBuilder::table("products")
                              .insert({{"name", name},
                                       {"product_type", type},
                                       {"sale_price", price},
                                       {"cost_price", price / 2},
                                       {"allow_stock", stock >= 0 ? 1 : 0},
                                       {"barcode", barcode},
                                       {"sku", sku},
                                       {"parent_id", parent},
                                       {"is_active", 1}})
                              .lastInsertId;
        if (stock > 0)
            QueryBuilder::table("stock_movements")
                .insert({{"branch_id", 1}, {"product_id", id}, {"type", "in"}, {"quantity", stock}, {"unit_cost", price / 2},
                         {"occurred_at", "2026-01-01 08:00:00"}});
        return id;
    }

    // Returns null when the router refuses the route, so check the result before using it.
    TillPage *openTill(const QSize &size = QSize(1366, 768))
    {
        show(size);
        if (!session->router().push(QStringLiteral("pos.modern")))
            return nullptr;
        // Lets pending events run before the page is looked up.
        QTest::qWait(0);
        return page<TillPage>();
    }

    // Needs the exact summary, and also matches toasts from earlier steps unless the test clears
    // `shown`.
    bool toasted(const QString &summary) const
    {
        for (const ToastMessage &m : shown)
            if (m.summary == summary)
                return true;
        return false;
    }

    QList<ToastMessage> shown;

    // The label under `parent` whose text holds `part`, or null.
    static QLabel *labelWith(const QWidget *parent, const QString &part)
    {
        for (QLabel *label : parent->findChildren<QLabel *>())
            if (label->text().contains(part))
                return label;
        return nullptr;
    }

    // Where the label draws the character at `index` of its text, left to right: what a
    // reader sees first in a line of mixed scripts.
    static qreal drawnAt(const QLabel *label, qsizetype index)
    {
        QTextLayout layout(label->text(), label->font());
        QTextOption option;
        // The base direction decides where mixed runs land, so it has to match the label's own.
        option.setTextDirection(label->layoutDirection());
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        layout.endLayout();
        return line.cursorToX(int(index));
    }
};
