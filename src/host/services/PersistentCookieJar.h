#pragma once

#include <QNetworkCookieJar>
#include <QString>

// A cookie jar kept in one file (the HTTP part's ".cookies" in the local data folder). The
// file is read when the jar is made and rewritten, owner-readable only, whenever a cookie
// that outlives the session changes (the base class's setCookiesFromUrl goes through the
// three overrides); session cookies stay in memory.
class PersistentCookieJar : public QNetworkCookieJar
{
    Q_OBJECT
public:
    explicit PersistentCookieJar(QString filePath, QObject *parent = nullptr);

    QString filePath() const { return m_path; }

    bool insertCookie(const QNetworkCookie &cookie) override;
    bool updateCookie(const QNetworkCookie &cookie) override;
    bool deleteCookie(const QNetworkCookie &cookie) override;

private:
    void load();
    void save() const;
    bool savedIf(bool changed) const;

    QString m_path;
};
