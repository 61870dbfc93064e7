/*
 * Keeps cookies across runs in a text file with one cookie per line in its full raw form. The
 * constructor loads the file into the base class's list; afterwards each override lets the base
 * class do the work and passes its answer to savedIf(), which rewrites the whole file. Session and
 * expired cookies are filtered out both on reading and on writing.
 */
#include "host/services/PersistentCookieJar.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkCookie>
#include <QSaveFile>

namespace {
// The jar is a few kilobytes; a far larger file is not ours and is ignored.
constexpr qint64 MaxFileSize = 1024 * 1024;
} // namespace

PersistentCookieJar::PersistentCookieJar(QString filePath, QObject *parent)
    : QNetworkCookieJar(parent), m_path(std::move(filePath))
{
    load();
}

void PersistentCookieJar::load()
{
    QFile file(m_path);
    // A file that does not exist yet has size 0 and fails to open, which leaves the jar empty.
    if (file.size() > MaxFileSize || !file.open(QIODevice::ReadOnly))
        return;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QList<QNetworkCookie> cookies;
    for (const QByteArray &line : file.readAll().split('\n')) {
        for (const QNetworkCookie &cookie : QNetworkCookie::parseCookies(line)) {
            if (!cookie.isSessionCookie() && cookie.expirationDate() > now && !cookie.domain().isEmpty())
                cookies.append(cookie);
        }
    }
    // Sets the list directly rather than through insertCookie(), so loading does not write the
    // file again.
    setAllCookies(cookies);
}

void PersistentCookieJar::save() const
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QByteArray content;
    for (const QNetworkCookie &cookie : allCookies()) {
        if (!cookie.isSessionCookie() && cookie.expirationDate() > now)
            content += cookie.toRawForm(QNetworkCookie::Full) + '\n';
    }
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    // The content goes to a temporary file that replaces the old one at commit(), so an
    // interrupted write leaves the earlier cookies in place.
    QSaveFile file(m_path);
    // Cookies may carry sign-in tokens of the services: readable by the owner only.
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(content);
    file.commit();
}

bool PersistentCookieJar::savedIf(bool changed) const
{
    // A false answer, as for deleting a cookie the jar does not hold, costs no write.
    if (changed)
        save();
    return changed;
}

bool PersistentCookieJar::insertCookie(const QNetworkCookie &cookie)
{
    return savedIf(QNetworkCookieJar::insertCookie(cookie));
}

bool PersistentCookieJar::updateCookie(const QNetworkCookie &cookie)
{
    return savedIf(QNetworkCookieJar::updateCookie(cookie));
}

bool PersistentCookieJar::deleteCookie(const QNetworkCookie &cookie)
{
    return savedIf(QNetworkCookieJar::deleteCookie(cookie));
}
