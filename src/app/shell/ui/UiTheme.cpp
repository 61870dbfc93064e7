/*
 * Keeps one colour set for the whole process; setColors() overwrites it in place, so references
 * from colors() see the new values.
 */
#include "app/shell/ui/UiTheme.h"

namespace {
UiColors &current()
{
    static UiColors colors;
    return colors;
}
} // namespace

const UiColors &UiTheme::colors()
{
    return current();
}

void UiTheme::setColors(const UiColors &colors)
{
    current() = colors;
}

QColor UiTheme::soft(const QColor &color, double strength)
{
    const QColor base = current().surface;
    // Adding 0.5 rounds: 59 over 255 at 0.14 gives 228.
    auto mix = [&](int a, int b) { return int(a * (1.0 - strength) + b * strength + 0.5); };
    return QColor(mix(base.red(), color.red()), mix(base.green(), color.green()), mix(base.blue(), color.blue()));
}
