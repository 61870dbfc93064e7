/*
 * Matches a scanned code to the lines of a refund and works out the next return quantity for one
 * of them. The lines come in const, so the caller has to apply the index and quantity of the
 * result itself. A refusal leaves the index at -1 and explains itself in the message.
 */
#include "app/sales/ReturnScan.h"

#include "app/core/Numbers.h"
#include "app/i18n/Translator.h"

#include <algorithm>

namespace {

constexpr double kEpsilon = 1e-9;

} // namespace

ReturnScan::Result ReturnScan::apply(const QList<Line> &lines, const QString &code)
{
    Result result;
    const QString wanted = code.trimmed();
    if (wanted.isEmpty()) {
        result.message = t("No results found");
        return result;
    }
    QList<int> matches;
    for (int i = 0; i < lines.size(); ++i)
        for (const QString &candidate : lines[i].codes)
            if (!candidate.isEmpty() && candidate.compare(wanted, Qt::CaseInsensitive) == 0) {
                matches.append(i);
                break;
            }
    if (matches.isEmpty()) {
        result.message = t("No product matches \"{code}\"", {{"code", wanted}});
        return result;
    }
    // Set before the two refusals below, so found together with index -1 means a known code that
    // could not take a step.
    result.found = true;
    int chosen = matches.first();
    for (int i : matches)
        if (lines[i].quantity < lines[i].returnable - kEpsilon) {
            chosen = i;
            break;
        }
    const Line &line = lines[chosen];
    if (line.returnable <= kEpsilon) {
        result.message = line.name + QStringLiteral(" — ") + t("Already fully returned");
        return result;
    }
    if (line.quantity >= line.returnable - kEpsilon) {
        result.message = line.name + QStringLiteral(" — ") + t("Maximum return quantity reached") + QStringLiteral(" (") +
                         num::shortest(line.returnable) + QLatin1Char(')');
        return result;
    }
    result.index = chosen;
    // A step that overshoots is cut to what is left: 2 of 2.5 with step 1 gives 2.5, not 3. A step
    // of 0 or below counts as 1.
    result.quantity = std::min(line.returnable, num::roundHalfUp(line.quantity + (line.step > 0 ? line.step : 1), 4));
    result.message = line.name + QStringLiteral(" × ") + num::shortest(result.quantity);
    return result;
}
