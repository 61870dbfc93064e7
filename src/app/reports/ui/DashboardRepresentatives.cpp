/*
 * Shows the representatives twice from one set of rows: as points on a map and as a list beside
 * it. reload() is the step everything passes through: it reads the rows, turns them into map
 * points with a colour and a caption, and then showList() builds the list from the map's points,
 * so both sides agree. The "Refresh" button and the tracker's update callback both end in
 * reload(). The constructor only builds the widgets and subscribes, so the list stays blank until
 * the first reload().
 */
#include "app/reports/ui/DashboardRepresentatives.h"

#include "app/contacts/LocationRules.h"
#include "app/contacts/LocationTracker.h"
#include "app/contacts/MapColors.h"
#include "app/contacts/ui/representatives/LocationMap.h"
#include "app/i18n/Translator.h"
#include "app/rules/Formatting.h"
#include "app/shell/PageSession.h"
#include "app/shell/ToolStore.h"
#include "app/shell/ui/UiTheme.h"

#include <QFutureWatcher>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

DashboardRepresentatives::DashboardRepresentatives(PageSession &session, QWidget *parent)
    : QFrame(parent), m_session(session)
{
    setObjectName(QStringLiteral("card"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 16);
    auto *head = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    titles->setSpacing(0);
    auto *title = new QLabel(t("Sales Representatives"), this);
    title->setObjectName(QStringLiteral("dashboardHeading"));
    auto *sub = new QLabel(t("Last known location of each representative"), this);
    sub->setObjectName(QStringLiteral("dashboardSub"));
    titles->addWidget(title);
    titles->addWidget(sub);
    head->addLayout(titles, 1);
    // The full-screen handler below keeps this value for the life of the block, while reload() and
    // showList() ask for the screen again each time.
    const bool phone = session.tool().isMobileScreen();
    m_viewOnMap = new QPushButton(t("View on map"), this);
    m_viewOnMap->setProperty("variant", "outlined");
    // Hidden until reload() finds rows on a mobile screen.
    m_viewOnMap->setVisible(false);
    head->addWidget(m_viewOnMap);
    m_refresh = new QPushButton(t("Refresh"), this);
    m_refresh->setProperty("variant", "outlined");
    connect(m_refresh, &QPushButton::clicked, this, &DashboardRepresentatives::refresh);
    head->addWidget(m_refresh);
    layout->addLayout(head);

    auto *body = new QHBoxLayout;
    body->setSpacing(16);
    m_map = new LocationMap(this);
    m_map->setHeightText(QStringLiteral("22rem"));
    m_map->setEmptyText(t("No representative has reported a location yet"));
    // On a phone the map is only shown full screen.
    m_map->setVisible(!phone);
    // show() comes first because on a phone the map starts hidden.
    connect(m_viewOnMap, &QPushButton::clicked, this, [this] {
        m_map->show();
        m_map->setFullscreen(true);
    });
    connect(m_map, &LocationMap::fullscreenChanged, this, [this, phone](bool on) {
        if (phone && !on)
            m_map->hide();
    });
    body->addWidget(m_map, 3);
    auto *listHolder = new QWidget(this);
    m_list = new QVBoxLayout(listHolder);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(6);
    body->addWidget(listHolder, 2);
    layout->addLayout(body);

    // The callback is held by the store, so it goes through a guarded pointer: a call that comes
    // after this widget is gone does nothing.
    QPointer<DashboardRepresentatives> self(this);
    m_unsubscribe = session.store<LocationTracker>().onLocationUpdate([self](const LocationFix &) {
        if (self)
            self->reload();
    });
}

DashboardRepresentatives::~DashboardRepresentatives()
{
    // Calling an empty std::function throws, hence the test.
    if (m_unsubscribe)
        m_unsubscribe();
}

void DashboardRepresentatives::reload()
{
    try {
        m_rows = LocationTracker::listRepresentativeLocations();
    } catch (const std::exception &) {
        // Old rows are dropped, so the map gets no points and the list shows its empty message.
        m_rows.clear();
    }
    // Colours by position among the ids in ascending order: each keeps its colour while
    // the set stays the same.
    QList<qint64> ids;
    for (const SqlRow &row : m_rows)
        ids.append(row.toInt("id"));
    // Sorted as numbers, not as text: 2 comes before 10, where the strings would put "10" first.
    std::sort(ids.begin(), ids.end());
    QStringList keys;
    for (qint64 id : ids)
        keys.append(QString::number(id));
    const QHash<QString, QString> colours = MapColors::colorMap(keys);
    QList<MapPoint> points;
    for (const SqlRow &row : m_rows) {
        MapPoint point;
        point.id = row.value("id");
        point.latitude = row.toDouble("latitude");
        point.longitude = row.toDouble("longitude");
        point.label = row.text("name");
        point.sublabel = LocationRules::sourceLabel(row.text("location_source")) + QStringLiteral(" · ") +
                         formatRelativeTime(row.value("location_updated_at")).value_or(QStringLiteral("-"));
        // The colour map is keyed by the id written as text, so the lookup uses the text form too.
        point.color = colours.value(row.text("id"), MapColors::colorForKey(row.text("id")));
        point.muted = row.toInt("is_active") != 1;
        points.append(point);
    }
    // Must come before showList(), which reads the points back from the map.
    m_map->setPoints(points);
    m_viewOnMap->setVisible(m_session.tool().isMobileScreen() && !m_rows.isEmpty());
    showList();
}

// Asks the tracker for a forced refresh and returns at once. The button stays off until the future
// finishes; its result is not read here, as reload() reads the rows again whatever the outcome.
void DashboardRepresentatives::refresh()
{
    m_refresh->setEnabled(false);
    auto *watcher = new QFutureWatcher<LocationTracker::Fix>(this);
    // Connected before setFuture(), so a future that finishes at once is still noticed.
    connect(watcher, &QFutureWatcher<LocationTracker::Fix>::finished, this, [this, watcher] {
        watcher->deleteLater();
        reload();
        m_refresh->setEnabled(true);
    });
    watcher->setFuture(m_session.store<LocationTracker>().refreshRepresentativeLocation(true));
}

void DashboardRepresentatives::showList()
{
    // takeAt() hands over the layout item but not its widget, so each is disposed of separately;
    // the stretch at the end has no widget.
    while (QLayoutItem *item = m_list->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    if (m_rows.isEmpty()) {
        auto *none = new QLabel(t("No representative has reported a location yet"));
        none->setObjectName(QStringLiteral("dashboardSub"));
        none->setWordWrap(true);
        m_list->addWidget(none);
        m_list->addStretch();
        return;
    }
    const bool phone = m_session.tool().isMobileScreen();
    for (const MapPoint &point : m_map->points()) {
        const SqlRow *row = nullptr;
        for (const SqlRow &candidate : m_rows)
            if (candidate.value("id") == point.id)
                row = &candidate;
        auto *item = new QWidget;
        auto *line = new QHBoxLayout(item);
        line->setContentsMargins(0, 2, 0, 2);
        auto *badge = new QLabel(MapColors::initialLetter(point.label));
        badge->setFixedSize(30, 30);
        badge->setAlignment(Qt::AlignCenter);
        // A radius of 15 is half the badge's 30 pixels, which makes it a circle.
        badge->setStyleSheet(QStringLiteral("background: %1; color: white; border-radius: 15px; font-weight: 700;").arg(point.color));
        line->addWidget(badge);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(0);
        auto *name = new QLabel(point.label);
        // A name that contains markup is shown as typed.
        name->setTextFormat(Qt::PlainText);
        name->setObjectName(QStringLiteral("rowTitle"));
        // AlignAbsolute stops Qt from mirroring the side again, so the side picked here for the
        // direction is the side used.
        const Qt::Alignment leading = Qt::AlignAbsolute | Qt::AlignVCenter |
                                      (layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
        name->setAlignment(leading);
        texts->addWidget(name);
        if (phone && row)
            texts->addWidget(new QLabel(
                LocationRules::formatCoordinates(row->toDouble("latitude"), row->toDouble("longitude")).value_or(QString())));
        auto *sub = new QLabel(point.sublabel);
        sub->setObjectName(QStringLiteral("rowSub"));
        sub->setAlignment(leading);
        texts->addWidget(sub);
        line->addLayout(texts, 1);
        if (point.muted) {
            // The effect covers the whole row, badge included, and the row takes ownership of it.
            auto *fade = new QGraphicsOpacityEffect(item);
            fade->setOpacity(0.55);
            item->setGraphicsEffect(fade);
        }
        m_list->addWidget(item);
    }
    // Takes the spare height, so the rows stay together at the top.
    m_list->addStretch();
}
