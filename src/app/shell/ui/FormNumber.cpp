#include "app/shell/ui/FormNumber.h"

#include "app/core/Numbers.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>

FormNumber::FormNumber(const QString &name, int decimals, bool allowNegative, QWidget *parent)
    : FormInput(name, parent)
{
    const QString sign = allowNegative ? QStringLiteral("-?") : QString();
    const QString fraction = decimals > 0 ? QStringLiteral("(\\.\\d{0,%1})?").arg(decimals) : QString();
    m_edit->setValidator(new QRegularExpressionValidator(QRegularExpression(sign + QStringLiteral("\\d*") + fraction), m_edit));
    m_edit->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_edit->setLayoutDirection(Qt::LeftToRight);
}

QVariant FormNumber::value() const
{
    const QString text = m_edit->text().trimmed();
    if (text.isEmpty() || text == QLatin1String("-") || text == QLatin1String("."))
        return QVariant();
    return num::fromText(text);
}

void FormNumber::setValue(const QVariant &value)
{
    m_edit->setText(value.isNull() || !value.isValid() ? QString() : num::shortest(num::fromValue(value)));
}
