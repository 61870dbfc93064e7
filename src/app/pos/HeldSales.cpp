/*
 * Keeps the parked carts in memory and rewrites the whole list to web storage after each change.
 * Storage is read once, in the constructor; from then on the list in memory is what counts.
 * Holding copies the cart into the list and resets it, resuming takes the entry out and restores
 * it into the cart, and the other changes find their entry by id.
 */
#include "app/pos/HeldSales.h"

#include "app/core/Clock.h"
#include "app/shell/WebStorage.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>

HeldSales::HeldSales(WebStorage &storage)
    : m_storage(storage)
{
    const QJsonDocument document = QJsonDocument::fromJson(m_storage.getItem(STORAGE_KEY).toUtf8());
    // Missing or broken text yields no array and so an empty list; the next save then replaces
    // what was stored.
    if (!document.isArray())
        return;
    for (const QJsonValue &value : document.array())
        if (value.isObject())
            m_list.append(HeldSale::fromJson(value.toObject()));
}

void HeldSales::persistHeldSales()
{
    QJsonArray list;
    for (const HeldSale &held : m_list)
        list.append(held.toJson());
    // A failed write is logged and not passed on, so holding still goes on to reset the cart. The
    // change then lasts only as long as this object.
    try {
        m_storage.setItem(STORAGE_KEY, QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact)));
    } catch (const std::exception &error) {
        qWarning() << "keeping held sales failed" << error.what();
    }
}

QVariant HeldSales::labelOf(const QString &text)
{
    const QString trimmed = text.trimmed();
    // A label of spaces alone becomes a null variant, the same as no label.
    return trimmed.isEmpty() ? QVariant() : QVariant(trimmed);
}

int HeldSales::indexOf(const QString &id) const
{
    for (int i = 0; i < m_list.size(); ++i)
        if (m_list[i].id == id)
            return i;
    return -1;
}

std::optional<HeldSale> HeldSales::holdCurrentSale(Cart &cart, const QString &label, bool paidTyped)
{
    if (cart.isEmpty())
        return std::nullopt;
    const QDateTime now = Clock::current().now();
    HeldSale held;
    // The random part keeps two carts held in the same millisecond from sharing an id in all but
    // rare cases; the id is what later calls search for.
    held.id = QString::number(now.toMSecsSinceEpoch()) + QLatin1Char('-') +
              QString::number(QRandomGenerator::global()->bounded(1000000));
    held.label = labelOf(label);
    held.createdAt = now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    held.cart = cart.lines();
    held.pos = cart.pos();
    // Quantities are added whatever their unit: 2 pieces and 0.5 of a kilogram count as 2.5.
    for (const CartLine &line : held.cart)
        held.count += line.quantity;
    held.total = cart.totalDue();
    held.customerId = cart.pos().customerId;
    held.paidTyped = paidTyped;
    m_list.prepend(held);
    persistHeldSales();
    // The reset must come last, since lines, header and total are all read from the live cart
    // above.
    cart.resetCart();
    return held;
}

bool HeldSales::resumeHeldSale(Cart &cart, const QString &id, HeldSale *resumed)
{
    const int index = indexOf(id);
    if (index < 0)
        return false;
    // The entry is copied out and its removal saved before the cart is filled, so a second call
    // with the same id finds nothing and returns false.
    const HeldSale held = m_list.takeAt(index);
    persistHeldSales();
    cart.restore(held.cart, held.pos);
    if (resumed)
        *resumed = held;
    return true;
}

bool HeldSales::updateHeldSale(const QString &id, const QString &label)
{
    const int index = indexOf(id);
    if (index < 0)
        return false;
    m_list[index].label = labelOf(label);
    persistHeldSales();
    return true;
}

bool HeldSales::discardHeldSale(const QString &id)
{
    const int index = indexOf(id);
    if (index < 0)
        return false;
    m_list.removeAt(index);
    persistHeldSales();
    return true;
}

void HeldSales::clearHeldSales()
{
    m_list.clear();
    persistHeldSales();
}
