#pragma once

#include "host/sql/SqlRow.h"

#include <QString>
#include <QVariant>

class PageSession;

// What the quick-create panel saves: a name and a mobile, and for a marketer the terms.
struct QuickContact
{
    QString contactType; // "customer", "supplier", "delivery" or "marketer"
    QString name;
    QString mobile;
    QString commissionType = QStringLiteral("amount");
    QVariant commissionValue = 0;
};

// Creates a contact from the till or the purchase form with the next number of its type
// (allocated inside the insert's transaction) and returns the stored row. A marketer sets
// commission terms, so creating one asks for `marketers.create`; customers, suppliers and
// delivery agents stay open to the cashier.
class QuickContactCreator
{
public:
    explicit QuickContactCreator(PageSession &session) : m_session(session) {}

    SqlRow create(const QuickContact &contact) const;

private:
    PageSession &m_session;
};
