/*
 * Splits a sale's lines into kitchen tickets by category. Stored id lists are parsed into numbers,
 * the mappings become a lookup from category to printer, and the lines are then walked once,
 * opening tickets and groups as they are first needed. Category ids are doubles throughout, so
 * parsed ids and line ids match by exact value.
 */
#include "app/printing/TicketRouting.h"

#include "app/core/Numbers.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

QList<double> TicketRouting::parseCategoryIds(const QVariant &stored)
{
    QJsonArray array;
    if (stored.userType() == QMetaType::QVariantList || stored.userType() == QMetaType::QStringList) {
        array = QJsonArray::fromVariantList(stored.toList());
    } else if (stored.userType() == QMetaType::QJsonArray) {
        array = stored.toJsonArray();
    } else {
        // Any other type is read as JSON text; text that is not a JSON array, empty text included,
        // yields no ids.
        const QJsonDocument document = QJsonDocument::fromJson(stored.toString().toUtf8());
        if (!document.isArray())
            return {};
        array = document.array();
    }
    QList<double> ids;
    for (const QJsonValue &element : array) {
        // Like Number(x): numbers as they are, numeric texts read, everything else dropped.
        double id = NAN;
        // For example [3, "4", true, null, {}] gives 3, 4, 1, 0: the object leaves id at NaN and
        // is dropped below.
        if (element.isDouble())
            id = element.toDouble();
        else if (element.isString())
            id = num::fromText(element.toString(), NAN);
        else if (element.isBool())
            id = element.toBool() ? 1 : 0;
        else if (element.isNull())
            id = 0;
        if (std::isfinite(id))
            ids.append(id);
    }
    return ids;
}

QList<TicketRouting::Ticket> TicketRouting::route(const QList<PrintedLine> &lines, const QList<Mapping> &mappings)
{
    // Insert replaces an earlier entry, which is how the last mapping wins. With A listing 1 and
    // 2, and B listing 2, category 2 goes to B.
    QHash<double, QString> printerOf;
    for (const Mapping &mapping : mappings) {
        for (double id : mapping.categoryIds)
            printerOf.insert(id, mapping.printerName);
    }
    QList<Ticket> tickets;
    if (printerOf.isEmpty())
        return tickets;
    for (const PrintedLine &line : lines) {
        const double category = line.categoryId.isNull() || !line.categoryId.isValid() ? 0 : num::fromValue(line.categoryId);
        const auto printer = printerOf.constFind(category);
        if (printer == printerOf.constEnd())
            continue;
        // A linear search over the list, rather than a hash, keeps the tickets in order of first
        // appearance.
        auto ticket = std::find_if(tickets.begin(), tickets.end(), [&](const Ticket &t) { return t.printer == *printer; });
        if (ticket == tickets.end()) {
            tickets.append({*printer, {}});
            // The append may move the list's storage, so the iterator is taken anew.
            ticket = tickets.end() - 1;
        }
        auto group = std::find_if(ticket->groups.begin(), ticket->groups.end(), [&](const Group &g) { return g.categoryId == category; });
        if (group == ticket->groups.end()) {
            // The group takes its name from the first line of its category; later lines do not
            // change it.
            ticket->groups.append({category, line.categoryName, {}});
            group = ticket->groups.end() - 1;
        }
        group->lines.append(line);
    }
    return tickets;
}
