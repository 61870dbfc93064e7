/*
 * Words an offer hint for the cashier by picking a translated sentence for its kind and filling it
 * from the hint's parameter map. The keys read depend on the kind, so a new kind or a renamed key
 * has to be changed here together with the code that makes the hints.
 */
#include "app/pos/TillHintText.h"

#include "app/core/Numbers.h"
#include "app/i18n/Translator.h"

QString tillHintText(const offers::CartHint &hint, const std::function<QString(double)> &money)
{
    const QVariantMap &p = hint.params;
    const auto n = [&p](const char *key) { return num::shortest(num::fromValue(p.value(QLatin1String(key)))); };
    if (hint.kind == QLatin1String("buy_x_get_y"))
        return t("Add {n} more {name} to get {get} free",
                 {{"n", n("need")}, {"name", p.value("product_name").toString()}, {"get", n("get")}});
    if (hint.kind == QLatin1String("buy_product_get_product"))
        return t("Buy {n} more {name} to get {get} {reward} free", {{"n", n("need")},
                                                                     {"name", p.value("buy_name").toString()},
                                                                     {"get", n("get")},
                                                                     {"reward", p.value("reward_name").toString()}});
    // This kind reads no `need` count, as the reward itself is what is to be added.
    if (hint.kind == QLatin1String("buy_product_get_product_add"))
        return t("Add {reward} to get {get} free", {{"reward", p.value("reward_name").toString()}, {"get", n("get")}});
    if (hint.kind == QLatin1String("bundle")) {
        QStringList names;
        for (const QVariant &name : p.value("missing").toList())
            names.append(name.toString());
        // A single name held as plain text gives an empty list above, while toStringList makes it
        // a list of one.
        if (names.isEmpty())
            names = p.value("missing").toStringList();
        return t("Add {names} to complete the bundle for {price}",
                 {{"names", names.join(QStringLiteral("، "))}, {"price", money(num::fromValue(p.value("price")))}});
    }
    if (hint.kind == QLatin1String("mix"))
        return t("Add {n} more for {price}", {{"n", n("need")}, {"price", money(num::fromValue(p.value("price")))}});
    if (hint.kind == QLatin1String("spend")) {
        const double value = num::fromValue(p.value("value"));
        // With `percent` set, 10 reads "10%"; otherwise it is an amount of money.
        const QString discount = p.value("percent").toBool() ? num::shortest(value) + QLatin1Char('%') : money(value);
        return t("Spend {amount} more to get {discount} off",
                 {{"amount", money(num::fromValue(p.value("remaining")))}, {"discount", discount}});
    }
    // An unknown kind gives an empty text.
    return {};
}
