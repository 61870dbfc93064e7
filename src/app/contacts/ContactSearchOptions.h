#pragma once

#include "app/rules/ContactOptions.h"

// The contact picker's rows from the contact searches.
class ContactSearchOptions : public ContactOptions
{
public:
    SqlRows search(const QString &contactType, const QString &text) const override;
    std::optional<SqlRow> find(const QVariant &id) const override;
};
