/*
 * Puts one representative's last place as a single pin on a LocationMap in a framed dialog. The
 * row is read once, in the constructor, so later changes to it don't show.
 */
#include "app/contacts/ui/representatives/RepresentativeLocationDialog.h"

#include "app/contacts/LocationRules.h"
#include "app/contacts/ui/representatives/LocationMap.h"
#include "app/i18n/Translator.h"
#include "app/rules/Formatting.h"
#include "app/shell/ui/DialogFrame.h"

#include <QPushButton>
#include <QVBoxLayout>

RepresentativeLocationDialog::RepresentativeLocationDialog(const SqlRow &representative, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("representativeLocationDialog"));
    const QString name = representative.text("name").trimmed();
    const DialogFrame frame = DialogFrame::build(this, name.isEmpty() ? t("Last Location") : name);
    setFixedWidth(736); // 46rem
    m_map = new LocationMap(this);
    m_map->setHeightText(QStringLiteral("24rem"));
    MapPoint point;
    point.id = representative.value("id");
    // Taken without a check here; the list page tests the row with located() before it opens this
    // dialog.
    point.latitude = representative.toDouble("latitude");
    point.longitude = representative.toDouble("longitude");
    point.label = name;
    // Shown in the map's popup when the pin is clicked.
    point.sublabel = LocationRules::sourceLabel(representative.text("location_source")) + QStringLiteral(" · ") +
                     formatRelativeTime(representative.value("location_updated_at")).value_or(QStringLiteral("-"));
    // Any value other than 1 counts as inactive and fades the pin.
    point.muted = representative.toInt("is_active") != 1;
    // With a single point the map centres on it at its default level, 13.
    m_map->setPoints({point});
    frame.body->addWidget(m_map);
    auto *close = new QPushButton(t("Close"), this);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    frame.footer->addStretch();
    frame.footer->addWidget(close);
}
