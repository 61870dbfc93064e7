#pragma once

#include "app/rules/ContactOptions.h"
#include "app/shell/ui/FormSelect.h"
#include "host/sql/SqlRow.h"

#include <memory>

// A remote select over contacts of one type ("customer" by default, or "supplier"): the
// search looks at the name, business name, mobile and phone; each option shows the name
// (or the business name) with the mobile, else the phone, in small text under it. Its rows
// come from a ContactOptions (the installed one unless given), so the widget runs no query;
// the till hands in its own search and lookup instead (the customers with their pricing).
class FormContactSelect : public FormSelect
{
    Q_OBJECT

public:
    explicit FormContactSelect(const QString &name, const QString &contactType = QStringLiteral("customer"),
                               QWidget *parent = nullptr);
    FormContactSelect(const QString &name, const QString &contactType, std::shared_ptr<const ContactOptions> options,
                      QWidget *parent = nullptr);
    FormContactSelect(const QString &name, RemoteOptions::SearchFn search, RemoteOptions::ResolveFn resolve,
                      QWidget *parent = nullptr);

    static SelectOption optionOf(const SqlRow &contact);
    static SelectOptions optionsOf(const SqlRows &contacts);
    // Searches and resolves through `options`; nothing without one.
    static SelectOptions search(const ContactOptions *options, const QString &contactType, const QString &text);
    static std::optional<SelectOption> resolve(const ContactOptions *options, const QVariant &id);
};
