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
    // The getter's width: a stored width past the widest the numbering page offers is the default.
    return double(m_store.numberPadStart());
}
