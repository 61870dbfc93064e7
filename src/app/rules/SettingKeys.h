#pragma once

#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

// The catalogue of setting keys: every key with its default, which keys a branch overrides,
// how stored texts are cast and written back, and who may write them. Pure and static; the
// settings store and the pages that edit settings read it.
class SettingKeys
{
public:
    static const QList<QPair<QString, QVariant>> &DEFAULT_SETTINGS();
    static QVariant defaultValue(const QString &key);
    static const QStringList &BRANCH_SCOPED_SETTINGS();
    static const QSet<QString> &NUMERIC_SETTINGS();
    static const QSet<QString> &BOOLEAN_SETTINGS();
    static bool isBranchScoped(const QString &key);
    static const QList<double> &FRACTION_STEPS();
    static const QStringList &CATALOG_DESIGNS();
    static const QJsonObject &DEFAULT_INVOICE_OPTIONS();
    static const QJsonObject &DEFAULT_LABEL_OPTIONS();
    static const QJsonObject &DEFAULT_CATALOG_OPTIONS();
    static const QJsonObject &DEFAULT_NUMBER_PREFIXES();

    // A stored text (or null) cast for its key: null -> default; numeric keys -> number
    // (not finite -> default, "" -> 0); boolean keys -> true only for true/"true"/"1"/1.
    static QVariant castSettingValue(const QString &key, const QVariant &stored);
    // The text `set` stores for a value: null stays null, true -> "true", 3 -> "3",
    // objects and arrays -> compact JSON.
    static QVariant storedText(const QVariant &value);
    // The rights that allow writing a key (any one suffices): "settings.edit", and for the
    // keys kept by a page of their own also that page's right (label options:
    // "barcode_labels.view"; the WhatsApp page's keys: "whatsapp.edit").
    static QStringList permissionsToWrite(const QString &key);
};
