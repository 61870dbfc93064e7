#pragma once

#include "app/shell/ListStore.h"

#include <QList>

class PageSession;

// The accounts list of the users page (and of the representatives page, with the type
// "representative"): the rows of one type with their role's name, the account writes with
// their branch assignments, and deletion.
//
// Writes need users.create / users.edit / users.delete (representatives.* for
// representatives) and run the form rules again; a name, e-mail or username longer than
// the server keeps, or an e-mail, mobile or username another account holds, is refused
// with the field's own message. Administrators are refused by the store itself: they are
// neither edited nor deleted here. Password hashes never leave the store: the rows carry
// no `password` or `token` column.
class UserStore : public ListStore
{
    Q_OBJECT
public:
    static constexpr const char *UserType = "user";
    static constexpr const char *RepresentativeType = "representative";

    explicit UserStore(PageSession &session, QObject *parent = nullptr);

    // "representative" when given that text, else "user".
    void setUserType(const QString &type);
    QString type() const { return m_type; }
    bool isRepresentatives() const { return m_type == QLatin1String(RepresentativeType); }

    // id and name of every role, by name.
    SqlRows loadRoles() const;
    QList<qint64> loadUserBranchIds(qint64 userId) const;
    // Makes the account's branch_user rows equal to `branchIds` (repeats and non-ids
    // dropped): the pairs no longer wanted go, the new ones are added, the others stay.
    // Needs the edit right; an administrator's links are refused (ADMIN_PROTECTED).
    void syncUserBranches(qint64 userId, const QVariantList &branchIds) const;

    // The form: name, email, mobile, username, password, password_confirmation, role_id,
    // default_branch_id, is_active, type, commission_type, commission_value, avatar (a
    // newly chosen image file's path, or the stored path) and, when given, branch_ids.
    // The row, the branches and the new avatar's path are written in one transaction; the
    // old avatar file goes only after COMMIT.
    qint64 createOrUpdate(const CheckedMap &form, const std::optional<QVariant> &id = std::nullopt) override;
    void destroy(const QVariant &id) override;
    // The keyword and the active filter; the role filter keeps its value.
    void resetFilters() override;

protected:
    QueryBuilder baseQuery() const override;
    void applyFilters(QueryBuilder &query) const override;

private:
    QString right(const char *action) const;
    SqlRow storedRow(qint64 id) const;
    void writeUserBranches(qint64 userId, const QVariantList &branchIds) const;
    void reloadQuietly();

    PageSession &m_session;
    QString m_type = QLatin1String(UserType);
};
