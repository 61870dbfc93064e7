#include "app/shell/ui/FormContactSelect.h"

#include "app/data/QueryBuilder.h"
#include "app/i18n/Translator.h"

FormContactSelect::FormContactSelect(const QString &name, const QString &contactType, QWidget *parent)
    : FormContactSelect(
          name, [contactType](const QString &text) { return search(contactType, text); }, &FormContactSelect::resolve,
          parent)
{
}

FormContactSelect::FormContactSelect(const QString &name, RemoteOptions::SearchFn searchFn,
                                     RemoteOptions::ResolveFn resolveFn, QWidget *parent)
    : FormSelect(name, parent)
{
    setFilterPlaceholder(t("Search by name or mobile"));
    setRemote(std::move(searchFn), std::move(resolveFn));
}

SelectOption FormContactSelect::optionOf(const SqlRow &contact)
{
    SelectOption option;
    option.value = contact.value(QStringLiteral("id"));
    const QString name = contact.text(QStringLiteral("name"));
    option.label = name.isEmpty() ? contact.text(QStringLiteral("business_name")) : name;
    const QString mobile = contact.text(QStringLiteral("mobile"));
    const QString number = mobile.isEmpty() ? contact.text(QStringLiteral("phone")) : mobile;
    // Phone numbers read left to right in both languages.
    option.detail = number.isEmpty() ? QString() : QStringLiteral("\u200E") + number;
    option.record = contact.toMap();
    return option;
}

SelectOptions FormContactSelect::search(const QString &contactType, const QString &text)
{
    QueryBuilder query = QueryBuilder::table(QStringLiteral("contacts"));
    query.where(QStringLiteral("type"), contactType);
    const QString keyword = text.trimmed();
    if (!keyword.isEmpty()) {
        query.group([&](QueryBuilder &group) {
            group.like(QStringLiteral("name"), keyword)
                .orLike(QStringLiteral("business_name"), keyword)
                .orLike(QStringLiteral("mobile"), keyword)
                .orLike(QStringLiteral("phone"), keyword);
        });
    }
    SelectOptions options;
    for (const SqlRow &row : query.orderByAsc(QStringLiteral("name")).limit(SearchLimit).get())
        options.append(optionOf(row));
    return options;
}

std::optional<SelectOption> FormContactSelect::resolve(const QVariant &id)
{
    const SqlRows rows = QueryBuilder::table(QStringLiteral("contacts")).findById(id);
    if (rows.isEmpty())
        return std::nullopt;
    return optionOf(rows.first());
}
