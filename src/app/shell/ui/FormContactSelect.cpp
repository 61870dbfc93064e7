/*
 * Feeds a remote select with contacts. The constructors chain: the first fetches the installed
 * options, the second wraps them in a search and a resolve function, and the third hands such a
 * pair to setRemote. Found rows become select options in optionOf, for a search and for a single
 * id alike.
 */
#include "app/shell/ui/FormContactSelect.h"

#include "app/i18n/Translator.h"

FormContactSelect::FormContactSelect(const QString &name, const QString &contactType, QWidget *parent)
    : FormContactSelect(name, contactType, ContactOptions::installed(), parent)
{
}

// Both functions hold the shared pointer by copy, so the contact source lives as long as either of
// them does.
FormContactSelect::FormContactSelect(const QString &name, const QString &contactType,
                                     std::shared_ptr<const ContactOptions> options, QWidget *parent)
    : FormContactSelect(
          name, [contactType, options](const QString &text) { return search(options.get(), contactType, text); },
          [options](const QVariant &id) { return resolve(options.get(), id); }, parent)
{
    if (!options)
        qWarning("FormContactSelect: no contact options installed; the list stays empty");
}

FormContactSelect::FormContactSelect(const QString &name, RemoteOptions::SearchFn searchFn,
                                     RemoteOptions::ResolveFn resolveFn, QWidget *parent)
    : FormSelect(name, parent)
{
    setFilterPlaceholder(t("Search by name or mobile"));
    setRemote(std::move(searchFn), std::move(resolveFn));
}

// The label falls back to the business name and the number to the phone. The whole row goes along
// as `record`, so a listener can read further columns without another lookup.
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

SelectOptions FormContactSelect::optionsOf(const SqlRows &contacts)
{
    SelectOptions options;
    options.reserve(contacts.size());
    for (const SqlRow &row : contacts)
        options.append(optionOf(row));
    return options;
}

SelectOptions FormContactSelect::search(const ContactOptions *options, const QString &contactType, const QString &text)
{
    // Without a source the search finds nothing instead of failing.
    return options ? optionsOf(options->search(contactType, text)) : SelectOptions();
}

// Gives nullopt both when there is no source and when the id is not found.
std::optional<SelectOption> FormContactSelect::resolve(const ContactOptions *options, const QVariant &id)
{
    if (!options)
        return std::nullopt;
    const std::optional<SqlRow> row = options->find(id);
    return row ? std::optional<SelectOption>(optionOf(*row)) : std::nullopt;
}
