#pragma once

#include "host/sql/SqlRow.h"

#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

// Where the kit's contact picker gets its rows: the contacts subsystem installs the real
// searches when its pages are registered, so the kit widget itself runs no query.
class ContactOptions
{
public:
    virtual ~ContactOptions() = default;

    // Up to a page of active contacts of `contactType` matching `text` (empty: the first by
    // name); each row holds id, name, business_name, mobile and phone.
    virtual SqlRows search(const QString &contactType, const QString &text) const = 0;
    // The same columns for one contact, whatever its type and state.
    virtual std::optional<SqlRow> find(const QVariant &id) const = 0;

    static void install(std::shared_ptr<const ContactOptions> options);
    // Null until installed.
    static std::shared_ptr<const ContactOptions> installed();
};
