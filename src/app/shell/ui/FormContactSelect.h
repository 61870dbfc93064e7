#pragma once

#include "app/shell/ui/FormSelect.h"
#include "host/sql/SqlRow.h"

// A remote select over contacts of one type ("customer" by default, or "supplier"): the
// search looks at the name, business name, mobile and phone; each option shows the name
// (or the business name) with the mobile, else the phone, in small text under it. The
// contact screens may hand in their own search and lookup instead of the plain ones.
class FormContactSelect : public FormSelect
{
    Q_OBJECT

public:
    explicit FormContactSelect(const QString &name, const QString &contactType = QStringLiteral("customer"),
                               QWidget *parent = nullptr);
    FormContactSelect(const QString &name, RemoteOptions::SearchFn search, RemoteOptions::ResolveFn resolve,
                      QWidget *parent = nullptr);

    static SelectOption optionOf(const SqlRow &contact);
    static SelectOptions search(const QString &contactType, const QString &text);
    static std::optional<SelectOption> resolve(const QVariant &id);

    static constexpr int SearchLimit = 20;
};
