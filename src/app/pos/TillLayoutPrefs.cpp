/*
 * Reads and writes the till's layout settings in local storage. Reading does the checking: the
 * static functions turn empty or odd text into a usable value, so what is stored need not be
 * valid.
 */
#include "app/pos/TillLayoutPrefs.h"

#include "app/shell/WebStorage.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

std::optional<double> numberIn(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace

int TillLayoutPrefs::gridColumnsFrom(const QString &stored, int fallback, int min, int max)
{
    const std::optional<double> value = numberIn(stored);
    if (!value)
        return fallback;
    // With the range 2 to 4, "3.9" gives 3 and "9" gives 4; the fallback above is returned without
    // clamping.
    return std::clamp(int(std::trunc(*value)), min, max);
}

QString TillLayoutPrefs::layoutModeFrom(const QString &stored)
{
    return stored == QLatin1String("3") ? QStringLiteral("3") : QStringLiteral("2");
}

int TillLayoutPrefs::overlapFrom(const QString &stored)
{
    const std::optional<double> value = numberIn(stored);
    // "12.6" gives 13, while "0.4" rounds down to 0.
    return value && *value > 0 ? int(std::lround(*value)) : 0;
}

int TillLayoutPrefs::gridColumns() const
{
    return gridColumnsFrom(m_storage.getItem(GRID_COLS), 2, 2, 4);
}

int TillLayoutPrefs::gridColumnsMobile() const
{
    return gridColumnsFrom(m_storage.getItem(GRID_COLS_MOBILE), 1, 1, 2);
}

QString TillLayoutPrefs::layoutMode() const
{
    return layoutModeFrom(m_storage.getItem(LAYOUT_MODE));
}

int TillLayoutPrefs::cartListOverlap() const
{
    return overlapFrom(m_storage.getItem(CART_LIST_OVERLAP));
}

// Stored unclamped; the range is applied on the next read.
void TillLayoutPrefs::setGridColumns(int columns, bool mobile)
{
    m_storage.setItem(mobile ? GRID_COLS_MOBILE : GRID_COLS, QString::number(columns));
}

void TillLayoutPrefs::setLayoutMode(const QString &mode)
{
    // A mode other than "3" is stored as "2".
    m_storage.setItem(LAYOUT_MODE, layoutModeFrom(mode));
}

void TillLayoutPrefs::setCartListOverlap(int pixels)
{
    if (pixels <= 0)
        m_storage.removeItem(CART_LIST_OVERLAP);
    else
        m_storage.setItem(CART_LIST_OVERLAP, QString::number(pixels));
}
