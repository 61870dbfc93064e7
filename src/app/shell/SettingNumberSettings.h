#pragma once

#include "app/data/DocumentNumbers.h"

class SettingStore;

// Document numbering reads its prefixes and padding from the settings store through this
// adapter; the store installs it with numbering::setNumberSettings while it lives.
class SettingNumberSettings final : public NumberSettings
{
public:
    explicit SettingNumberSettings(const SettingStore &store) : m_store(store) {}
    QJsonObject numberPrefixes() const override;
    std::optional<double> numberPadStart() const override;

private:
    const SettingStore &m_store;
};
