#pragma once

#include "app/shell/ui/pages/SectionCard.h"

#include <QHash>

class QLabel;
struct AccountDetails;

// "Account Details": role, status, last sign-in and membership date; "—" where unknown.
class AccountDetailsCard : public SectionCard
{
    Q_OBJECT
public:
    explicit AccountDetailsCard(QWidget *parent = nullptr);

    void showDetails(const QString &role, const AccountDetails &details);
    // The shown value of a row by its key ("Role", "Status", "Last Login At", "Member Since").
    QString text(const QString &key) const;

private:
    QHash<QString, QLabel *> m_values;
};
