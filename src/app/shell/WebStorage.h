#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <mutex>

// A string-to-string map with the operations of the page's web storage. getItem gives a
// null QString for a missing key (isNull()), so "absent" and "empty" stay apart.
class WebStorage
{
public:
    virtual ~WebStorage() = default;

    QString getItem(const QString &key) const;
    bool contains(const QString &key) const;
    void setItem(const QString &key, const QString &value);
    void removeItem(const QString &key);
    void clear();
    QStringList keys() const;
    QMap<QString, QString> items() const;

protected:
    WebStorage() = default;
    // Called with the lock held after every change; the map is the new content.
    virtual void persist(const QMap<QString, QString> &items) { Q_UNUSED(items); }
    void replaceAll(QMap<QString, QString> items);

private:
    mutable std::mutex m_mutex;
    QMap<QString, QString> m_items;
};
