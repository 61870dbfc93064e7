#pragma once

#include "app/printing/PrintedLine.h"

#include <QList>
#include <QString>
#include <QVariant>

// Which lines of a sale go to which kitchen printer. A category belongs to the printer of the
// last active mapping that lists it; a line without category counts as category 0.
class TicketRouting
{
public:
    struct Mapping
    {
        QString printerName;
        QList<double> categoryIds;
    };

    struct Group
    {
        double categoryId = 0;
        QString categoryName;
        QList<PrintedLine> lines;
    };

    struct Ticket
    {
        QString printer;
        QList<Group> groups;
    };

    // The ids of a stored `category_ids` text (or list): a JSON array of numbers; anything
    // else gives none, and elements that are not finite numbers are dropped.
    static QList<double> parseCategoryIds(const QVariant &stored);

    // One ticket per printer, in the order the printers first appear among the lines; each
    // printer's groups in the order their categories first appear; lines without a printer
    // are left out.
    static QList<Ticket> route(const QList<PrintedLine> &lines, const QList<Mapping> &mappings);
};
