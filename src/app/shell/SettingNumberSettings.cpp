#include "app/shell/SettingNumberSettings.h"

#include "app/core/Numbers.h"
#include "app/shell/SettingStore.h"

#include <cmath>
#include <limits>

QJsonObject SettingNumberSettings::numberPrefixes() const
{
    return m_store.numberPrefixes();
}

std::optional<double> SettingNumberSettings::numberPadStart() const
{
    const double pad = num::fromValue(m_store.value(QStringLiteral("number_pad_start")),
                                      std::numeric_limits<double>::quiet_NaN());
    if (!std::isfinite(pad) || pad < 0)
        return double(m_store.numberPadStart());
    return pad;
}
