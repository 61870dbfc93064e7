#include "app/shell/ui/SelectOptionRow.h"

#include <QGuiApplication>
#include <QLabel>
#include <QVBoxLayout>

SelectOptionRow::SelectOptionRow(const QString &label, const QString &detail, QWidget *parent)
    : QWidget(parent), m_label(new QLabel(label)), m_detail(new QLabel(detail))
{
    // The list under it draws the hover and the choice; clicks go to the list.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(10, 2, 10, 2);
    column->setSpacing(0);
    m_label->setObjectName(QStringLiteral("selectOptionLabel"));
    m_detail->setObjectName(QStringLiteral("selectOptionDetail"));
    for (QLabel *line : {m_label, m_detail}) {
        line->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
        line->setTextFormat(Qt::PlainText);
        column->addWidget(line);
    }
    // A number reads left to right in either language, at the reading-start side.
    m_detail->setLayoutDirection(Qt::LeftToRight);
    m_detail->setAlignment(Qt::AlignAbsolute | (QGuiApplication::layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft)
                           | Qt::AlignVCenter);
}
