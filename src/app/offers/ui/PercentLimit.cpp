#include "app/offers/ui/PercentLimit.h"

#include "app/offers/ui/OfferIcons.h"
#include "app/shell/ui/FormNumber.h"
#include "app/shell/ui/UiTheme.h"

#include <QAction>
#include <QLineEdit>

PercentLimit::PercentLimit(FormNumber *field, std::function<bool()> isPercent)
    : QObject(field), m_field(field), m_isPercent(std::move(isPercent))
{
    m_suffix = field->lineEdit()->addAction(OfferIcons::icon(QStringLiteral("percentage"), UiTheme::colors().muted, 14),
                                            QLineEdit::TrailingPosition);
    m_suffix->setObjectName(QStringLiteral("percentSuffix"));
    connect(field->lineEdit(), &QLineEdit::editingFinished, this, &PercentLimit::refresh);
    refresh();
}

void PercentLimit::refresh()
{
    const bool percent = m_isPercent();
    m_suffix->setVisible(percent);
    const QVariant value = m_field->value();
    if (percent && !value.isNull() && value.toDouble() > 100)
        m_field->setValue(100);
}
