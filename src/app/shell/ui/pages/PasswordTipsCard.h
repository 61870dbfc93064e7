#pragma once

#include "app/shell/ui/pages/SectionCard.h"

#include <QList>

class QLabel;

// "Password Tips": three lines that turn green with a check mark as they become true.
class PasswordTipsCard : public SectionCard
{
    Q_OBJECT
public:
    explicit PasswordTipsCard(QWidget *parent = nullptr);

    void update(const QString &password, const QString &current);
    QLabel *tip(int index) const { return m_tips.value(index); }

    static bool tipLength(const QString &password);
    static bool tipMix(const QString &password);
    static bool tipFresh(const QString &password, const QString &current);

private:
    QList<QLabel *> m_tips;
};
