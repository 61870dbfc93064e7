#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <atomic>

// The two message tables (Arabic, the default, and English), keyed by the English text of
// each message, and the lookup over them. The tables are Qt resources (":/i18n/ar.json",
// ":/i18n/en.json") read once; the current language is process-wide and is set by the page
// session at every boot.
class Translator
{
public:
    static Translator &instance();

    // "ar" or "en".
    QString locale() const;
    // Anything other than "en" selects Arabic.
    void setLocale(const QString &locale);
    bool isRtl() const { return locale() == QLatin1String("ar"); }

    // The message of `key` in the current language, else in English, else the key itself,
    // with every "{name}" replaced by the parameter of that name.
    QString translate(const QString &key, const QVariantMap &params = {}) const;
    // The same lookup for a given language ("ar" or "en").
    QString translateIn(const QString &locale, const QString &key, const QVariantMap &params = {}) const;

    // Whether the table of `locale` holds `key` (no fallback).
    bool contains(const QString &locale, const QString &key) const;
    const QHash<QString, QString> &table(const QString &locale) const;

    // Replaces "{name}" by params["name"]; placeholders without a parameter stay as written.
    static QString fill(const QString &message, const QVariantMap &params);

private:
    Translator();

    QHash<QString, QString> m_ar;
    QHash<QString, QString> m_en;
    std::atomic<bool> m_english{false};
};

// Shorthand used by every screen and message: Translator::instance().translate(key, params).
QString t(const QString &key, const QVariantMap &params = {});

// Marks a message key that is kept in a table or a variable and translated later with t():
// it changes nothing, but the key check reads its literal as it reads those given to t(), so such
// keys cannot miss their Arabic entry.
constexpr const char *tr_key(const char *key) noexcept
{
    return key;
}
