/*
 * Implements a string map in which one mutex guards each operation and changed content is handed
 * to persist. persist runs while the mutex is held, and std::mutex is not recursive, so an
 * override must use the map it receives and not call these methods.
 */
#include "app/shell/WebStorage.h"

QString WebStorage::getItem(const QString &key) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_items.constFind(key);
    return it == m_items.constEnd() ? QString() : (it->isNull() ? QStringLiteral("") : *it);
}

bool WebStorage::contains(const QString &key) const
{
    std::lock_guard lock(m_mutex);
    return m_items.contains(key);
}

void WebStorage::setItem(const QString &key, const QString &value)
{
    std::lock_guard lock(m_mutex);
    // Null becomes an empty string, so a stored key is not mistaken for a missing one.
    const QString stored = value.isNull() ? QStringLiteral("") : value;
    const auto it = m_items.constFind(key);
    if (it != m_items.constEnd() && *it == stored)
        return;
    m_items.insert(key, stored);
    persist(m_items);
}

void WebStorage::removeItem(const QString &key)
{
    std::lock_guard lock(m_mutex);
    if (m_items.remove(key))
        persist(m_items);
}

void WebStorage::clear()
{
    std::lock_guard lock(m_mutex);
    if (m_items.isEmpty())
        return;
    m_items.clear();
    persist(m_items);
}

QStringList WebStorage::keys() const
{
    std::lock_guard lock(m_mutex);
    return m_items.keys();
}

QMap<QString, QString> WebStorage::items() const
{
    std::lock_guard lock(m_mutex);
    return m_items;
}

void WebStorage::replaceAll(QMap<QString, QString> items)
{
    std::lock_guard lock(m_mutex);
    // Swaps the content without calling persist.
    m_items = std::move(items);
}
