/*
 * Keeps the signed-in user's token, record, permissions and remember flag in memory, mirrors them
 * to device storage and works on the users table for sign-in, profile and passwords. The
 * constructor loads what the device holds without checking it; verifyStoredSession then compares
 * it with the user's row and either rebuilds the session from that row or clears it. login()
 * checks, reads, updates the row and only then changes the local state. The setters write storage
 * and emit changed, while clearState works on memory alone.
 */
#include "app/shell/AuthStore.h"

#include "app/core/AppError.h"
#include "app/core/Clock.h"
#include "app/data/FileStore.h"
#include "app/data/QueryBuilder.h"
#include "app/data/UniqueText.h"
#include "app/shell/BranchStore.h"
#include "app/shell/LocalStorage.h"
#include "app/shell/PasswordHasher.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>

#include <algorithm>

namespace {

// Missing or malformed text gives an invalid QDateTime, which callers must test for.
QDateTime parseStamp(const QJsonValue &value)
{
    return QDateTime::fromString(value.toString(), QLatin1String(stamp::kDateTimeFormat));
}

// SQL NULL is kept as JSON null, so the record can tell "no value" from an empty text.
QJsonValue jsonOrNull(const QVariant &value)
{
    return value.isNull() || !value.isValid() ? QJsonValue(QJsonValue::Null) : QJsonValue::fromVariant(value);
}

// A stored avatar that is missing, or whose path the file store refuses, shows no picture:
// it never stops a sign-in or a profile save.
QJsonValue avatarUrl(const QString &avatar)
{
    if (avatar.isEmpty())
        return QJsonValue(QJsonValue::Null);
    try {
        if (QFileInfo(fileStore().fullPath(avatar)).isFile())
            return fileStore().url(avatar).toString();
    } catch (const AppError &error) {
        qWarning("avatar %s not shown: %s", qPrintable(avatar), qPrintable(error.message()));
    }
    return QJsonValue(QJsonValue::Null);
}

// The old picture goes once the row no longer points at it; failing to remove it loses
// nothing and is no failure of the save.
void removeOldAvatar(const QString &avatar)
{
    try {
        fileStore().remove(avatar);
    } catch (const AppError &error) {
        qWarning("old avatar %s kept: %s", qPrintable(avatar), qPrintable(error.message()));
    }
}

} // namespace

// The storage keys that survive a sign-out. Any key not listed here is erased with the session, so
// a new per-device setting has to be added to this list.
const QStringList &AuthStore::DEVICE_KEYS()
{
    static const QStringList keys{QStringLiteral("colorName"), QStringLiteral("locale"),
                                  QStringLiteral("mode"),      QStringLiteral("theme"),
                                  QStringLiteral("panelMenuCollapsed"), QStringLiteral("posGridCols"),
                                  QStringLiteral("activeBranchId"),
                                  // The automatic backup's last run belongs to the device: were it
                                  // cleared, every sign-out would start a new backup and push old
                                  // ones out of the retention.
                                  QStringLiteral("lastAutoBackupAt")};
    return keys;
}

AuthStore::AuthStore(LocalStorage &storage, const PasswordHasher &hasher, QObject *parent)
    : QObject(parent), m_storage(storage), m_hasher(hasher)
{
    readStorage();
}

// Restores the fields from storage without emitting changed. Broken or missing JSON yields an
// empty user or an empty permission list instead of an error.
void AuthStore::readStorage()
{
    m_token = m_storage.getItem(QLatin1String(TokenKey));
    const QJsonDocument user = QJsonDocument::fromJson(m_storage.getItem(QLatin1String(UserKey)).toUtf8());
    m_user = user.isObject() ? user.object() : QJsonObject();
    m_isAdmin = adminFlag(m_user);
    const QJsonDocument names = QJsonDocument::fromJson(m_storage.getItem(QLatin1String(PermissionsKey)).toUtf8());
    m_permissionList.clear();
    for (const QJsonValue &name : names.array())
        if (name.isString())
            m_permissionList.append(name.toString());
    // The list keeps the order, the set makes hasPermission a quick lookup; both must be replaced
    // together.
    m_permissionSet = QSet<QString>(m_permissionList.begin(), m_permissionList.end());
    m_remember = m_storage.getItem(QLatin1String(RememberKey)) == QLatin1String("1");
}

// --- session state -----------------------------------------------------------------------

bool AuthStore::isTokenExpired() const
{
    // A remembered session is not timed out here, and without a user there is nothing to expire.
    if (m_remember || m_user.isEmpty())
        return false;
    const QDateTime expires = parseStamp(m_user.value(QLatin1String("token_expires_at")));
    // A session without a readable expiry is treated as expired rather than endless.
    if (!expires.isValid())
        return true;
    const QDateTime now = Clock::current().now();
    // Milliseconds are cut from the current time, so a session is still valid during its final
    // second: an expiry of 12:00:00 compared at 12:00:00.700 has not yet passed.
    return expires < now.addMSecs(-(now.time().msec()));
}

// JSON numbers are doubles, hence the conversion. A missing, non-numeric, zero or negative id
// counts as no signed-in user.
std::optional<qint64> AuthStore::userId() const
{
    const QJsonValue id = m_user.value(QLatin1String("id"));
    if (!id.isDouble() || id.toDouble() <= 0)
        return std::nullopt;
    return qint64(id.toDouble());
}

bool AuthStore::adminFlag(const QJsonObject &user)
{
    const QJsonValue flag = user.value(QLatin1String("is_admin"));
    // Both forms are needed: toInt() gives 0 for a JSON true, and toBool() gives false for the
    // number 1.
    return flag.toInt() == 1 || flag.toBool();
}

// An empty name asks for nothing and passes even when signed out. After that a user is required,
// and an administrator passes without the permission list being consulted.
bool AuthStore::hasPermission(const QString &permission) const
{
    if (permission.isEmpty())
        return true;
    if (m_user.isEmpty())
        return false;
    return m_isAdmin || m_permissionSet.contains(permission);
}

void AuthStore::setToken(const QString &token)
{
    m_token = token;
    // An empty token removes the key, so storage does not hold an empty entry that looks like a
    // session.
    if (token.isEmpty())
        m_storage.removeItem(QLatin1String(TokenKey));
    else
        m_storage.setItem(QLatin1String(TokenKey), token);
    emit changed();
}

void AuthStore::setUser(const QJsonObject &user)
{
    m_user = user;
    // The cached flag follows the record here; assigning m_user elsewhere without it would leave
    // the administrator check out of date.
    m_isAdmin = adminFlag(user);
    if (user.isEmpty())
        m_storage.removeItem(QLatin1String(UserKey));
    else
        m_storage.setItem(QLatin1String(UserKey), QString::fromUtf8(QJsonDocument(user).toJson(QJsonDocument::Compact)));
    emit changed();
}

void AuthStore::setRemember(bool remember)
{
    m_remember = remember;
    // Only "1" is ever stored; a missing key reads back as false.
    if (remember)
        m_storage.setItem(QLatin1String(RememberKey), QStringLiteral("1"));
    else
        m_storage.removeItem(QLatin1String(RememberKey));
    emit changed();
}

void AuthStore::setPermissions(const QStringList &permissions)
{
    m_permissionList = permissions;
    m_permissionSet = QSet<QString>(permissions.begin(), permissions.end());
    m_storage.setItem(QLatin1String(PermissionsKey),
                      QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(permissions)).toJson(QJsonDocument::Compact)));
    emit changed();
}

// --- sign-in and sign-out ----------------------------------------------------------------

void AuthStore::loadRole(const QVariant &roleId, QString &roleName, QStringList &names) const
{
    // clear() leaves a null string, not merely an empty one, and sessionUserRecord turns that into
    // a JSON null for a user without a role.
    roleName.clear();
    names.clear();
    // Without a role the user ends up with no permissions at all.
    if (roleId.isNull() || !roleId.isValid())
        return;
    const SqlRows role = QueryBuilder::table(QStringLiteral("roles")).select({"name"}).where("id", roleId).first();
    if (!role.isEmpty())
        roleName = role.first().text(QStringLiteral("name"));
    // Permission names come through the link table, in the order of the permission ids so that the
    // stored list is stable.
    const SqlRows rows = QueryBuilder::table(QStringLiteral("role_has_permissions as rp"))
                             .select({"p.name AS name"})
                             .join(QStringLiteral("permissions as p"), QStringLiteral("p.id"), QStringLiteral("="),
                                   QStringLiteral("rp.permission_id"))
                             .where(QStringLiteral("rp.role_id"), roleId)
                             .orderByAsc(QStringLiteral("p.id"))
                             .get();
    for (const SqlRow &row : rows)
        names.append(row.text(QStringLiteral("name")));
}

// Builds the record that is stored on the device, used by both login and verifyStoredSession so
// that the two cannot drift apart. Neither the password hash nor the token is put in it.
QJsonObject AuthStore::sessionUserRecord(const SqlRow &row, const QString &roleName, const QString &expiresAt) const
{
    const bool admin = row.toInt(QStringLiteral("is_admin")) == 1;
    QJsonObject user;
    user.insert("id", row.toInt(QStringLiteral("id")));
    user.insert("name", row.text(QStringLiteral("name")));
    // Administrators get no role_name key at all, whereas another user without a role gets the key
    // with null.
    if (!admin)
        user.insert("role_name", roleName.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(roleName));
    user.insert("email", jsonOrNull(row.value(QStringLiteral("email"))));
    user.insert("username", jsonOrNull(row.value(QStringLiteral("username"))));
    user.insert("mobile", jsonOrNull(row.value(QStringLiteral("mobile"))));
    user.insert("is_admin", admin ? 1 : 0);
    const QString type = row.text(QStringLiteral("type"));
    user.insert("type", type.isEmpty() ? QStringLiteral("user") : type);
    user.insert("default_branch_id", jsonOrNull(row.value(QStringLiteral("default_branch_id"))));
    user.insert("token_expires_at", expiresAt);
    const QString avatar = row.text(QStringLiteral("avatar"));
    user.insert("avatar", avatar.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(avatar));
    user.insert("avatar_url", avatarUrl(avatar));
    return user;
}

// Signs in by user name or mobile and throws before anything is changed if the account is unknown,
// the password wrong or the user inactive.
void AuthStore::login(const QString &identifier, const QString &password, bool remember)
{
    SqlRows rows = QueryBuilder::table(QStringLiteral("users"))
                       .where(QStringLiteral("username"), identifier)
                       .orWhere(QStringLiteral("mobile"), identifier)
                       .orderByAsc(QStringLiteral("id"))
                       .get();
    // A mobile is compared as typed: a server's collation would also match it with a
    // trailing blank.
    rows.erase(std::remove_if(rows.begin(), rows.end(),
                              [&](const SqlRow &candidate) {
                                  // A row is dropped only when neither field fits: the mobile must
                                  // match exactly, the user name may differ in case. "Sara" thus
                                  // finds "sara", but a mobile typed with a trailing blank finds
                                  // nothing.
                                  return candidate.text(QStringLiteral("mobile")) != identifier &&
                                         candidate.text(QStringLiteral("username")).compare(identifier, Qt::CaseInsensitive) != 0;
                              }),
               rows.end());
    if (rows.isEmpty())
        throw AppError(QLatin1String(UnknownUserText));
    // If the text is one user's name and another's mobile, the lowest id wins, and only that row's
    // password is tried.
    const SqlRow &row = rows.first();
    if (!m_hasher.verify(password, row.text(QStringLiteral("password"))))
        throw AppError(QLatin1String(WrongPasswordText));
    // Tested after the password, so only someone who knows the password learns that the account is
    // switched off.
    if (row.toInt(QStringLiteral("is_active"), 1) == 0)
        throw AppError(QLatin1String(InactiveUserText));

    const QString token = generateToken(64);
    const QDateTime now = Clock::current().now();
    // The same lifetime is written to the row and to the session record. verifyStoredSession later
    // recognises a remembered sign-in by its length, so the two durations must stay clearly apart.
    const QString expiresAt =
        stamp::localDateTime(remember ? now.addYears(RememberYears) : now.addSecs(qint64(SessionHours) * 3600));
    const QString loginAt = stamp::localDateTime(now);

    QString roleName;
    QStringList names;
    // Administrators skip the role: hasPermission lets them through anyway, and their stored list
    // stays empty.
    if (row.toInt(QStringLiteral("is_admin")) != 1)
        loadRole(row.value(QStringLiteral("role_id")), roleName, names);
    // Everything is read before the token changes: a failure up to here leaves the row's
    // token, and a session open on another device, as they were.
    const QJsonObject user = sessionUserRecord(row, roleName, expiresAt);

    // The row has room for one token hash, so this sign-in replaces the previous one, and another
    // device fails its next verifyStoredSession. The plain token stays on this device.
    QueryBuilder::table(QStringLiteral("users"))
        .where(QStringLiteral("id"), row.value(QStringLiteral("id")))
        .update({{"token", tokenHash(token)}, {"token_expires_at", expiresAt}, {"last_login_at", loginAt}});

    // Local state changes only once the row is written. Each setter emits changed, so listeners
    // are called four times, and the new permissions are in place only at the last.
    setUser(user);
    setToken(token);
    setRemember(remember);
    setPermissions(names);
    // Comes last because the user has to be set before branches are loaded for that user.
    if (m_branches)
        m_branches->loadForUser();
}

void AuthStore::logout()
{
    const std::optional<qint64> id = userId();
    if (!id)
        throw AppError(QStringLiteral("No user is signed in"), QStringLiteral("NOT_SIGNED_IN"));
    // Done before the local clearing: if the database fails, the exception leaves the user signed
    // in here. A copy of the old token is worthless afterwards, since its hash no longer matches
    // the row.
    QueryBuilder::table(QStringLiteral("users"))
        .where(QStringLiteral("id"), *id)
        .update({{"token", QVariant()}, {"token_expires_at", QVariant()}});
    clearState();
    clearLocalStorageKeepingDevice();
    if (m_branches)
        m_branches->reset();
    emit changed();
}

// Resets memory only, without touching storage or emitting changed, so callers can finish both and
// then notify once.
void AuthStore::clearState()
{
    m_token.clear();
    m_user = QJsonObject();
    m_isAdmin = false;
    m_permissionList.clear();
    m_permissionSet.clear();
    m_remember = false;
}

// Ends the session on this device without touching the database; unlike logout() it needs no user
// id and does not throw for a missing one.
void AuthStore::clearLocalSession()
{
    clearState();
    clearLocalStorageKeepingDevice();
    emit changed();
}

void AuthStore::clearLocalStorageKeepingDevice()
{
    // The values must be read before clear() wipes them. Keys that are absent are skipped, so they
    // do not come back as empty entries.
    QList<QPair<QString, QString>> kept;
    for (const QString &key : DEVICE_KEYS())
        if (m_storage.contains(key))
            kept.append({key, m_storage.getItem(key)});
    m_storage.clear();
    for (const auto &[key, value] : kept)
        m_storage.setItem(key, value);
}

bool AuthStore::verifyStoredSession()
{
    // Nothing stored means nothing to reject. True therefore does not prove that somebody is
    // signed in.
    if (m_token.isEmpty() && m_user.isEmpty())
        return true;
    // A record without a usable id gives no rows and so falls into the rejection below.
    const std::optional<qint64> id = userId();
    const SqlRows rows = id ? QueryBuilder::table(QStringLiteral("users")).findById(*id) : SqlRows();
    // The device file is not trusted: the row must exist and hold this token's hash.
    if (rows.isEmpty() || m_token.isEmpty() || rows.first().text(QStringLiteral("token")) != tokenHash(m_token)) {
        clearLocalSession();
        return false;
    }
    // From here on the row is the source: role, permissions and administrator flag are read again,
    // so changes made since the sign-in take effect and edits to the stored file are overwritten.
    const SqlRow &row = rows.first();
    QString roleName;
    QStringList names;
    if (row.toInt(QStringLiteral("is_admin")) != 1)
        loadRole(row.value(QStringLiteral("role_id")), roleName, names);
    // The expiry is carried over, not judged here; a true result can belong to an expired session,
    // which isTokenExpired reports.
    const QString expiresAt = row.text(QStringLiteral("token_expires_at"));
    // "Remember me" holds only for a sign-in that was made remembered (its expiry lies
    // years after the sign-in), not for a flag added to the file by hand.
    const QDateTime loginAt =
        QDateTime::fromString(row.text(QStringLiteral("last_login_at")), QLatin1String(stamp::kDateTimeFormat));
    const QDateTime expires = QDateTime::fromString(expiresAt, QLatin1String(stamp::kDateTimeFormat));
    // An expiry exactly 365 days after the sign-in does not pass. RememberYears must therefore
    // stay above one, or remembered sign-ins would lose their flag at the next check.
    const bool remembered =
        m_remember && loginAt.isValid() && expires.isValid() && expires > loginAt.addDays(365);
    setUser(sessionUserRecord(row, roleName, expiresAt));
    setRemember(remembered);
    setPermissions(names);
    return true;
}

bool AuthStore::hasAdminAccount()
{
    return QueryBuilder::table(QStringLiteral("users")).where(QStringLiteral("is_admin"), 1).count() > 0;
}

QString AuthStore::generateToken(int length)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString token;
    token.reserve(length);
    QRandomGenerator *random = QRandomGenerator::system();
    // 62 is 26 capitals, 26 small letters and 10 digits; it must follow the alphabet if that
    // changes, and it leaves out the closing NUL.
    for (int i = 0; i < length; ++i)
        token += QLatin1Char(alphabet[random->bounded(62)]);
    return token;
}

// Unsalted on purpose of comparison: the same token gives the same 64 hex digits each time, so a
// stored hash can be checked by hashing again. That suits long random tokens, not passwords.
QString AuthStore::tokenHash(const QString &token)
{
    return QString::fromLatin1(QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// --- profile and passwords ---------------------------------------------------------------

void AuthStore::updateProfile(const ProfileForm &form)
{
    const std::optional<qint64> id = userId();
    if (!id)
        throw AppError(QStringLiteral("No user is signed in"), QStringLiteral("NOT_SIGNED_IN"));
    const QString now = stamp::nowLocal();
    const QString oldAvatar = m_user.value(QLatin1String("avatar")).toString();
    QString avatar = oldAvatar;
    bool replaceAvatar = false;
    // The form's avatar has three meanings: null leaves the picture alone, an empty text removes
    // it, and a path other than the stored one replaces it. The new file is saved before the row
    // is updated, so the row does not point at a file that is not there yet.
    if (!form.avatar.isNull() && !form.avatar.isEmpty() && form.avatar != oldAvatar) {
        avatar = fileStore().saveBrowserFile(BrowserFile::fromPath(form.avatar), QLatin1String(datafolders::UserAvatars));
        replaceAvatar = true;
    } else if (!form.avatar.isNull() && form.avatar.isEmpty() && !oldAvatar.isEmpty()) {
        avatar.clear();
        replaceAvatar = true;
    }

    SqlRecord record{{"name", form.name},
                     {"email", uniqueText(form.email)},
                     {"username", uniqueText(form.username)},
                     {"mobile", uniqueText(form.mobile)},
                     {"updated_at", now}};
    // The column is written only on a change, so an ordinary save leaves the stored picture as it
    // is.
    if (replaceAvatar)
        record.append({"avatar", avatar.isEmpty() ? QVariant() : QVariant(avatar)});
    try {
        QueryBuilder::table(QStringLiteral("users")).where(QStringLiteral("id"), *id).update(record);
    } catch (...) {
        // The new picture is only kept once the row points at it.
        if (replaceAvatar && !avatar.isEmpty())
            fileStore().remove(avatar);
        throw;
    }
    // Only after the update succeeded; removing it earlier would leave the row pointing at a
    // deleted file if the update failed.
    if (replaceAvatar && !oldAvatar.isEmpty())
        removeOldAvatar(oldAvatar);

    // Starts from a copy of the current record, which keeps fields the form lacks, such as the id,
    // the administrator flag and the expiry. The texts go through uniqueText again so that the
    // session shows what the row holds.
    QJsonObject user = m_user;
    user.insert("name", form.name);
    user.insert("email", jsonOrNull(uniqueText(form.email)));
    user.insert("username", jsonOrNull(uniqueText(form.username)));
    user.insert("mobile", jsonOrNull(uniqueText(form.mobile)));
    user.insert("avatar", avatar.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(avatar));
    user.insert("avatar_url", avatarUrl(avatar));
    setUser(user);
}

void AuthStore::changePassword(const QString &currentPassword, const QString &newPassword)
{
    const std::optional<qint64> id = userId();
    // With nobody signed in there are no rows, and the caller gets the same error as for a wrong
    // password.
    const SqlRows rows =
        id ? QueryBuilder::table(QStringLiteral("users")).select({"password"}).where("id", *id).first() : SqlRows();
    if (rows.isEmpty() || !m_hasher.verify(currentPassword, rows.first().text(QStringLiteral("password"))))
        throw AppError(QStringLiteral("Current password is incorrect"), QStringLiteral("INVALID_CURRENT"));
    // The token columns are left alone, so the current session goes on after the change.
    QueryBuilder::table(QStringLiteral("users"))
        .where(QStringLiteral("id"), *id)
        .update({{"password", m_hasher.hash(newPassword)}, {"updated_at", stamp::nowLocal()}});
}

// Makes no check of its own, being static and free of session state; AdminRecovery puts the unlock
// in front of it. Only id, name and user name are read, not the password hash.
SqlRows AuthStore::listAdminAccounts()
{
    return QueryBuilder::table(QStringLiteral("users"))
        .select({"id", "name", "username"})
        .where(QStringLiteral("is_admin"), 1)
        .orderByAsc(QStringLiteral("id"))
        .get();
}

void AuthStore::resetAdminPassword(qint64 userId, const QString &newPassword)
{
    // An id that is missing or belongs to an ordinary user is refused, so this path cannot change
    // other accounts. The caller answers for proving the right to reset; no current password is
    // asked for.
    const SqlRows rows =
        QueryBuilder::table(QStringLiteral("users")).select({"id", "is_admin"}).where("id", userId).first();
    if (rows.isEmpty() || rows.first().toInt(QStringLiteral("is_admin")) != 1)
        throw AppError(QStringLiteral("Superadmin account not found"), QStringLiteral("NOT_ADMIN"));
    QueryBuilder::table(QStringLiteral("users"))
        .where(QStringLiteral("id"), userId)
        .update({{"password", m_hasher.hash(newPassword)}, {"updated_at", stamp::nowLocal()}});
}

qint64 AuthStore::registerAccount(const RegisterForm &form)
{
    // Password hashing is slow by design, so it is done before the transaction opens and does not
    // lengthen it.
    const QString hash = m_hasher.hash(form.password);
    return QueryBuilder::transaction([&](QueuedConnection &) {
        // Registration creates the first administrator only; later accounts are made by an
        // administrator on the users page.
        if (hasAdminAccount())
            throw AppError(QStringLiteral("An administrator account already exists"), QStringLiteral("ADMIN_EXISTS"));
        const QString now = stamp::nowLocal();
        return QueryBuilder::table(QStringLiteral("users"))
            .insert({{"name", form.name},
                     {"email", uniqueText(form.email)},
                     {"username", uniqueText(form.username)},
                     {"password", hash},
                     {"mobile", uniqueText(form.mobile)},
                     {"is_admin", 1},
                     {"created_at", now},
                     {"updated_at", now}})
            .lastInsertId;
    });
}

// Reads these fields from the row each time because the session record does not carry them.
// Without a user or a row the details come back with their defaults, and the caller gets no error.
AccountDetails AuthStore::accountDetails() const
{
    AccountDetails details;
    const std::optional<qint64> id = userId();
    if (!id)
        return details;
    const SqlRows rows = QueryBuilder::table(QStringLiteral("users"))
                             .select(QStringLiteral("is_active"), QStringLiteral("last_login_at"), QStringLiteral("created_at"))
                             .where(QStringLiteral("id"), *id)
                             .first();
    if (rows.isEmpty())
        return details;
    details.isActive = rows.first().value(QStringLiteral("is_active"));
    details.lastLoginAt = rows.first().value(QStringLiteral("last_login_at"));
    details.createdAt = rows.first().value(QStringLiteral("created_at"));
    return details;
}

bool AuthStore::isTakenByAnother(const QString &field, const QString &value) const
{
    // The field is used as a column name in the query, so only these three are accepted; anything
    // else throws.
    static const QStringList uniqueFields{QStringLiteral("username"), QStringLiteral("email"), QStringLiteral("mobile")};
    if (!uniqueFields.contains(field))
        throw AppError(QStringLiteral("Not a unique user field: ") + field, QStringLiteral("INVALID_FIELD"));
    const std::optional<qint64> id = userId();
    // Blank values are not reported as taken, so several users may leave a field empty. Without a
    // signed-in user there is no own row to compare against, and the answer is also false.
    if (value.trimmed().isEmpty() || !id)
        return false;
    // The user's own row is left out; otherwise saving a profile with an unchanged user name would
    // report it as taken.
    return QueryBuilder::table(QStringLiteral("users"))
        .where(field, value.trimmed())
        .where(QStringLiteral("id"), QStringLiteral("!="), *id)
        .exists();
}
