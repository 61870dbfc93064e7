/*
 * Shows points as pins over map tiles and lets the user drag and zoom the view. redraw() is the
 * way in: it restarts the loader and picks a state, and paintEvent() draws what that state calls
 * for. The loader reports back by signals, ready to showMap() and failed to fail(). The view is
 * held in m_zoom and m_center alone; m_center counts world pixels at m_zoom, so the two have to
 * change together. fit() sets them from the points, dragging and zoomBy() from the user's input.
 */
#include "app/contacts/ui/representatives/LocationMap.h"

#include "app/contacts/MapColors.h"
#include "app/contacts/MapTileLoader.h"
#include "app/contacts/WebMercator.h"
#include "app/i18n/Translator.h"
#include "app/shell/MapDrawState.h"
#include "app/shell/PageSession.h"
#include "app/shell/SettingStore.h"
#include "app/shell/ui/KitIcons.h"
#include "app/shell/ui/UiTheme.h"

#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QLineF>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kTile = WebMercator::TileSize;
constexpr int kMaxZoom = 19;
// The closest level fit() tries for several points, so that pins a few metres apart still show
// their surroundings. By hand the user can go on up to kMaxZoom.
constexpr int kFitMaxZoom = 15;

// A rem counts 16 px and a bare number is taken as pixels: "22rem" gives 352, "420px" and "420"
// give 420. Text of another form, such as "50%", gives the fallback.
int remToPx(const QString &text, int fallback)
{
    static const QRegularExpression length(QStringLiteral("^\\s*([0-9.]+)\\s*(px|rem)?\\s*$"));
    const QRegularExpressionMatch m = length.match(text);
    if (!m.hasMatch())
        return fallback;
    const double value = m.captured(1).toDouble();
    return int(std::lround(m.captured(2) == QLatin1String("rem") ? value * 16 : value));
}

// An empty or unreadable colour text makes an invalid QColor. The colour is then looked up by the
// id, or by the label if the point has no id.
QColor colourOf(const MapPoint &point)
{
    QColor colour(point.color);
    return colour.isValid() ? colour : QColor(MapColors::colorForKey(point.id.isValid() ? point.id.toString() : point.label));
}

} // namespace

LocationMap::LocationMap(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("locationMap"));
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, moves arrive only while a button is held, and the cursor could not change
    // over a pin.
    setMouseTracking(true);
    setFixedHeight(m_heightPx);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    const UiColors &c = UiTheme::colors();
    auto tool = [this, &c](const QString &text, const QString &tip) {
        auto *button = new QToolButton(this);
        button->setText(text);
        button->setToolTip(tip);
        button->setFixedSize(32, 32);
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(QStringLiteral("QToolButton { background: %1; color: %2; border: 1px solid %3; border-radius: 8px;"
                                             " font-size: 16px; font-weight: 700; }")
                                  .arg(c.surface.name(), c.text.name(), c.border.name()));
        return button;
    };
    m_zoomIn = tool(QStringLiteral("+"), t("Zoom in"));
    m_zoomOut = tool(QStringLiteral("−"), t("Zoom out"));
    m_fullscreenButton = tool(QString(), t("Fullscreen"));
    m_fullscreenButton->setIcon(QIcon(KitIcons::fromPath(
        QStringLiteral(R"(<path d="M4 9V4h5M20 9V4h-5M4 15v5h5M20 15v5h-5"/>)"), c.text, 18, devicePixelRatioF())));
    connect(m_zoomIn, &QToolButton::clicked, this, [this] { zoomBy(1, rect().center()); });
    connect(m_zoomOut, &QToolButton::clicked, this, [this] { zoomBy(-1, rect().center()); });
    connect(m_fullscreenButton, &QToolButton::clicked, this, [this] { setFullscreen(!m_fullscreen); });
    m_badge = new QLabel(this);
    m_badge->setStyleSheet(QStringLiteral("background: %1; color: %2; border: 1px solid %3; border-radius: 8px; padding: 4px 8px;"
                                          " font-size: 12px;")
                               .arg(c.surface.name(), c.text.name(), c.border.name()));
    m_popup = new QLabel(this);
    m_popup->setTextFormat(Qt::PlainText);
    m_popup->setWordWrap(true);
    m_popup->setMaximumWidth(260);
    m_popup->setStyleSheet(QStringLiteral("background: %1; color: %2; border: 1px solid %3; border-radius: 8px; padding: 6px 10px;")
                               .arg(c.surface.name(), c.text.name(), c.border.name()));
    m_popup->hide();
    m_retry = new QPushButton(t("Retry"), this);
    m_retry->setProperty("variant", "primary");
    m_retry->hide();
    connect(m_retry, &QPushButton::clicked, this, &LocationMap::redraw);
    m_tiles = new MapTileLoader(this);
    connect(m_tiles, &MapTileLoader::ready, this, &LocationMap::showMap);
    connect(m_tiles, &MapTileLoader::failed, this, &LocationMap::fail);
    connect(m_tiles, &MapTileLoader::tileLoaded, this, qOverload<>(&QWidget::update));
    if (PageSession *session = PageSession::current())
        m_settingsConnection = connect(&session->settings(), &SettingStore::changed, this, [this] {
            // The store's signal doesn't tell this widget which setting changed, so provider and
            // key are compared before and after. Other changes then leave the user's view and the
            // loaded tiles alone.
            const QString provider = m_tiles->provider(), key = m_tiles->key();
            readProvider();
            if (provider != m_tiles->provider() || key != m_tiles->key())
                redraw();
        });
    // The order matters: readProvider() gives the badge the width that layoutTools() places it by,
    // and gives the loader the provider that redraw() asks about.
    readProvider();
    layoutTools();
    redraw();
}

// In full screen the placeholder belongs to the former parent, not to this widget, so it would
// stay behind in the layout. The QPointer is null if that parent has already deleted it.
LocationMap::~LocationMap()
{
    if (m_placeholder)
        m_placeholder->deleteLater();
}

bool LocationMap::keyProviderShown()
{
    return MapDrawState::keyProviderShown();
}

void LocationMap::setTileTemplates(const QString &tileUrl, const QString &keyTileUrl, const QString &keySessionUrl)
{
    MapTileLoader::setTileTemplates(tileUrl, keyTileUrl, keySessionUrl);
}

void LocationMap::setUrlFilter(std::function<bool(const QUrl &)> allow)
{
    MapTileLoader::setUrlFilter(std::move(allow));
}

void LocationMap::resetShared()
{
    MapTileLoader::resetShared();
}

QString LocationMap::withoutQueries(const QString &text)
{
    return MapTileLoader::withoutQueries(text);
}

QPointF LocationMap::project(double latitude, double longitude, int zoom)
{
    return WebMercator::project(latitude, longitude, zoom);
}

QPointF LocationMap::unproject(const QPointF &pixel, int zoom)
{
    return WebMercator::unproject(pixel, zoom);
}

QString LocationMap::provider() const
{
    return m_tiles->provider();
}

int LocationMap::renderNumber() const
{
    return m_tiles->render();
}

int LocationMap::loadedTiles() const
{
    return m_tiles->loadedTiles();
}

// m_center has a meaning only together with m_zoom, so it is turned back into degrees at that same
// level.
QPointF LocationMap::viewCenter() const
{
    return unproject(m_center, m_zoom);
}

void LocationMap::setPoints(const QList<MapPoint> &points)
{
    m_points.clear();
    // One NaN or infinite coordinate would spoil the bounds that fit() works out for all the
    // points. A list with no usable point ends in the Empty state.
    for (const MapPoint &point : points)
        if (std::isfinite(point.latitude) && std::isfinite(point.longitude))
            m_points.append(point);
    redraw();
}

void LocationMap::setHeightText(const QString &height)
{
    // In full screen the new height is only remembered; setFullscreen(false) applies it.
    m_heightPx = remToPx(height, 420);
    if (!m_fullscreen)
        setFixedHeight(m_heightPx);
}

// This level counts for a map of one point. With several points fit() chooses the level itself.
void LocationMap::setZoom(int zoom)
{
    m_propZoom = std::clamp(zoom, 0, kMaxZoom);
    if (m_state == State::Map)
        fit();
}

void LocationMap::setEmptyText(const QString &text)
{
    m_emptyText = text;
    update();
}

QString LocationMap::emptyText() const
{
    return m_emptyText.isEmpty() ? t("No locations recorded yet") : m_emptyText;
}

// Without a session the map falls back to the open tiles and an empty key. The loader gets "ar" or
// "en" as its language, and each locale other than "ar" counts as "en".
void LocationMap::readProvider()
{
    PageSession *session = PageSession::current();
    m_tiles->setProvider(session ? session->settings().mapProvider() : QStringLiteral("osm"),
                         session ? session->settings().googleMapsApiKey() : QString(),
                         Translator::instance().locale() == QLatin1String("ar") ? QStringLiteral("ar") : QStringLiteral("en"));
    m_badge->setText(m_tiles->isKeyProvider() ? t("Google Maps") : t("OpenStreetMap"));
    m_badge->adjustSize();
}

// Kinds not listed here get the general text, so a new kind still shows a title; errorHint() works
// the same way.
QString LocationMap::errorTitle() const
{
    if (m_errorKind == QLatin1String("google-auth"))
        return t("Google Maps rejected the API key");
    if (m_errorKind == QLatin1String("google-load"))
        return t("Google Maps could not be loaded");
    if (m_errorKind == QLatin1String("osm-tiles"))
        return t("The map tiles could not be downloaded");
    return t("The map could not be loaded");
}

QString LocationMap::errorHint() const
{
    if (m_errorKind == QLatin1String("google-auth"))
        return t("google_maps_auth_hint");
    if (m_errorKind == QLatin1String("google-load"))
        return t("The map tiles could not be fetched. Check the internet connection, then try again.");
    if (m_errorKind == QLatin1String("osm-tiles"))
        return t("OpenStreetMap could not be reached. Check the internet connection, then try again.");
    return t("The map could not be loaded. Check the internet connection.");
}

// Clears the last error first, then ends in one of four ways: Empty without points, Error for a
// refused key, Loading while a session is opened, or the map at once. From Loading, the loader's
// signals lead on.
void LocationMap::redraw()
{
    m_tiles->restart();
    m_popup->hide();
    m_errorKind.clear();
    m_errorMessage.clear();
    m_retry->hide();
    if (m_points.isEmpty()) {
        m_state = State::Empty;
        layoutTools();
        update();
        return;
    }
    switch (m_tiles->readiness()) {
    case MapTileLoader::Readiness::KeyRefused:
        fail(QStringLiteral("google-auth"), QString());
        return;
    case MapTileLoader::Readiness::NeedsSession:
        // The state is set before openSession() so that an answer arriving during the call would
        // not be overwritten by Loading.
        m_state = State::Loading;
        layoutTools();
        update();
        m_tiles->openSession();
        return;
    case MapTileLoader::Readiness::Ready:
        break;
    }
    showMap();
}

// Reached from redraw() when the loader is ready, and from the loader's ready signal after a wait.
// The view is fitted afresh each time.
void LocationMap::showMap()
{
    m_state = State::Map;
    if (m_tiles->isKeyProvider())
        MapDrawState::markKeyProviderShown();
    fit();
    layoutTools();
    update();
}

// Takes both the loader's failures and the refused key found by redraw(). A message that begins
// with "google-" is not kept for display; the kind alone then picks the title and hint. The retry
// button stays up until redraw() hides it.
void LocationMap::fail(const QString &kind, const QString &message)
{
    m_tiles->halt();
    m_state = State::Error;
    m_errorKind = kind;
    // Never the address's query: the key travels in it.
    m_errorMessage = message.startsWith(QLatin1String("google-")) ? QString() : withoutQueries(message);
    m_retry->show();
    layoutTools();
    update();
}

// One point is centred at m_propZoom. For several, levels are tried from 15 down until the bounds
// fit inside the padding. A step down halves distances: in an 800 px wide map with 40 px padding,
// 720 px are free, so points 5000 px apart at level 15 are 2500, 1250 and then 625 apart, and
// level 12 is taken if the height fits too. Level 0 is taken even if it doesn't fit.
void LocationMap::fit()
{
    if (m_points.isEmpty())
        return;
    const bool key = m_tiles->isKeyProvider();
    if (m_points.size() == 1) {
        m_zoom = m_propZoom;
        m_center = project(m_points.first().latitude, m_points.first().longitude, m_zoom);
        return;
    }
    const double padding = key ? 48 : 40;
    const double w = std::max(1.0, width() - 2 * padding), h = std::max(1.0, height() - 2 * padding);
    for (int z = kFitMaxZoom; z >= 0; --z) {
        QRectF bounds;
        for (const MapPoint &point : m_points) {
            const QPointF pixel = project(point.latitude, point.longitude, z);
            // A QRectF of no size counts as null and united() ignores it, so each point gets a
            // tiny size to be counted.
            bounds = bounds.isNull() ? QRectF(pixel, QSizeF(0.001, 0.001)) : bounds.united(QRectF(pixel, QSizeF(0.001, 0.001)));
        }
        if ((bounds.width() <= w && bounds.height() <= h) || z == 0) {
            m_zoom = z;
            m_center = bounds.center();
            return;
        }
    }
}

// The zoom buttons stand at the leading edge, the rest at the trailing one, mirrored for right to
// left. At a width of 800, left to right, the 32 px fullscreen button starts at 758 and the badge
// ends at 750, which leaves 8 px between them.
void LocationMap::layoutTools()
{
    const bool map = m_state == State::Map;
    m_zoomIn->setVisible(map);
    m_zoomOut->setVisible(map);
    m_badge->setVisible(map);
    m_fullscreenButton->setVisible(map);
    m_fullscreenButton->setToolTip(m_fullscreen ? t("Exit fullscreen") : t("Fullscreen"));
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int margin = 10;
    auto place = [&](QWidget *w, int y) {
        w->move(rtl ? width() - margin - w->width() : margin, y);
    };
    place(m_zoomIn, margin);
    place(m_zoomOut, margin + 36);
    m_fullscreenButton->move(rtl ? margin : width() - margin - m_fullscreenButton->width(), margin);
    m_badge->move(rtl ? margin + 40 : width() - margin - 40 - m_badge->width(), margin + 5);
    m_retry->adjustSize();
    m_retry->move((width() - m_retry->width()) / 2, height() / 2 + 56);
}

void LocationMap::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The free width and height decide the level for several points, so a new size needs a new
    // fit.
    if (m_state == State::Map)
        fit();
    layoutTools();
}

// Full screen means filling the top-level window: the map becomes a direct child of it while a
// placeholder of the same height holds its place in the old layout. A map without a parent, or one
// that is itself the window, stays as it is.
void LocationMap::setFullscreen(bool on)
{
    if (on == m_fullscreen)
        return;
    QWidget *window = this->window();
    if (on) {
        QWidget *owner = parentWidget();
        if (!owner || window == this)
            return;
        m_placeholder = new QWidget(owner);
        m_placeholder->setFixedHeight(m_heightPx);
        // replaceWidget() hands back the layout item of the widget taken out, and the caller has
        // to delete it.
        if (owner->layout())
            delete owner->layout()->replaceWidget(this, m_placeholder);
        // setParent() hides the widget, hence the show() below. The fixed height set both the
        // minimum and the maximum, so both are lifted before the map can fill the window.
        setParent(window);
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
        setGeometry(window->rect());
        show();
        raise();
        setFocus();
    } else if (m_placeholder) {
        QWidget *owner = m_placeholder->parentWidget();
        setParent(owner);
        setFixedHeight(m_heightPx);
        if (owner && owner->layout())
            delete owner->layout()->replaceWidget(m_placeholder, this);
        m_placeholder->deleteLater();
        show();
    }
    m_fullscreen = on;
    if (m_state == State::Map)
        fit();
    layoutTools();
    update();
    emit fullscreenChanged(on);
}

void LocationMap::keyPressEvent(QKeyEvent *event)
{
    // The key is used up here, so a dialog around the map doesn't get the same Escape and close.
    if (event->key() == Qt::Key_Escape && m_fullscreen) {
        setFullscreen(false);
        return;
    }
    QWidget::keyPressEvent(event);
}

// Keeps the place under "around" where it is on the screen. With the centre at x 1000 and the
// cursor 100 px to its right, the anchor is 1100; one level in doubles it to 2200, and taking the
// 100 off again gives a centre of 2100. The popup is hidden because it would not move with its
// pin.
void LocationMap::zoomBy(int delta, const QPointF &around)
{
    if (m_state != State::Map)
        return;
    const int zoom = std::clamp(m_zoom + delta, 1, kMaxZoom);
    if (zoom == m_zoom)
        return;
    const QPointF offset = around - QPointF(width() / 2.0, height() / 2.0);
    const QPointF anchor = m_center + offset;
    const double scale = std::pow(2.0, zoom - m_zoom);
    m_center = anchor * scale - offset;
    m_zoom = zoom;
    m_popup->hide();
    update();
}

void LocationMap::wheelEvent(QWheelEvent *event)
{
    zoomBy(event->angleDelta().y() > 0 ? 1 : -1, event->position());
    // Accepted so that a scrolling area around the map doesn't scroll along.
    event->accept();
}

// Drags are measured from this press and this centre, not from move to move. Moving the mouse 30
// px right puts the centre 30 px left of where it was, so the map follows the hand.
void LocationMap::mousePressEvent(QMouseEvent *event)
{
    m_pressAt = event->pos();
    m_pressCenter = m_center;
    m_dragging = false;
    setFocus();
}

void LocationMap::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton) || m_state != State::Map) {
        setCursor(hitPoint(event->position()) >= 0 ? Qt::PointingHandCursor : Qt::OpenHandCursor);
        return;
    }
    // A shaky click is not a drag: 2 px across and 1 down still count as a click, 2 and 2 don't.
    // Once set, the flag lasts until the next press, so the release after a drag selects nothing.
    if ((event->pos() - m_pressAt).manhattanLength() > 3)
        m_dragging = true;
    if (m_dragging) {
        m_center = m_pressCenter - QPointF(event->pos() - m_pressAt);
        m_popup->hide();
        update();
    }
}

void LocationMap::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_dragging || m_state != State::Map)
        return;
    const int index = hitPoint(event->position());
    if (index < 0) {
        m_popup->hide();
        return;
    }
    const MapPoint &point = m_points.at(index);
    if (!point.sublabel.isEmpty()) {
        m_popup->setText(point.sublabel);
        m_popup->adjustSize();
        // The pin's place in the widget is its world pixel relative to the centre, plus half the
        // widget's size. The popup is centred above it with a gap of 18 px.
        const QPointF at = project(point.latitude, point.longitude, m_zoom) - m_center + QPointF(width() / 2.0, height() / 2.0);
        m_popup->move(int(at.x() - m_popup->width() / 2), int(at.y() - m_popup->height() - 18));
        m_popup->show();
        m_popup->raise();
    }
    emit select(point);
}

// Goes backwards because later points are painted over earlier ones, so the topmost pin wins. The
// reach of 12 px is a little wider than the drawn circle. Returns -1 when no pin is hit.
int LocationMap::hitPoint(const QPointF &pos) const
{
    const QPointF origin = m_center - QPointF(width() / 2.0, height() / 2.0);
    for (int i = int(m_points.size()) - 1; i >= 0; --i) {
        const QPointF at = project(m_points[i].latitude, m_points[i].longitude, m_zoom) - origin;
        if (QLineF(at, pos).length() <= 12)
            return i;
    }
    return -1;
}

void LocationMap::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const UiColors &c = UiTheme::colors();
    QPainterPath clip;
    const double radius = m_fullscreen ? 0 : 12; // 0.75rem
    clip.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    p.setClipPath(clip);
    p.fillRect(rect(), m_state == State::Map ? QColor(0xe5, 0xe7, 0xeb) : c.hover);
    if (m_state == State::Map) {
        paintMap(p);
        paintPins(p);
    } else {
        paintState(p);
    }
    // The border is drawn along the clip path, and clipping would cut off the outer half of its
    // line.
    p.setClipping(false);
    p.setPen(QPen(c.border, 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(clip);
}

// Works from the world pixel at the widget's top left corner. If that is x -100 in an 800 px wide
// map, columns -1 to 2 are drawn; at level 2, with 4 columns, -1 wraps to 3, so the world repeats
// sideways. Rows don't repeat and are cut to the range. Where there is no tile yet, the grey
// ground shows.
void LocationMap::paintMap(QPainter &p)
{
    const QPointF origin = m_center - QPointF(width() / 2.0, height() / 2.0);
    const int count = 1 << m_zoom;
    const int x0 = int(std::floor(origin.x() / kTile)), y0 = int(std::floor(origin.y() / kTile));
    const int x1 = int(std::floor((origin.x() + width()) / kTile)), y1 = int(std::floor((origin.y() + height()) / kTile));
    for (int y = std::max(0, y0); y <= std::min(count - 1, y1); ++y)
        for (int x = x0; x <= x1; ++x) {
            const int wrapped = ((x % count) + count) % count;
            const QPointF at(x * kTile - origin.x(), y * kTile - origin.y());
            if (const QImage *tile = m_tiles->tile(m_zoom, wrapped, y))
                p.drawImage(at, *tile);
        }
    const QString attribution = m_tiles->isKeyProvider() ? t("Map data © Google") : t("© OpenStreetMap contributors");
    QFont tiny = font();
    tiny.setPixelSize(11);
    p.setFont(tiny);
    const QRect box = QFontMetrics(tiny).boundingRect(attribution).adjusted(-6, -3, 6, 3);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QRect placed = box.translated(rtl ? 4 - box.left() : width() - box.right() - 4, height() - box.bottom() - 4);
    p.fillRect(placed, QColor(255, 255, 255, 200));
    p.setPen(QColor(0x33, 0x41, 0x55));
    p.drawText(placed, Qt::AlignCenter, attribution);
}

void LocationMap::paintPins(QPainter &p)
{
    const QPointF origin = m_center - QPointF(width() / 2.0, height() / 2.0);
    const bool key = m_tiles->isKeyProvider();
    QFont tagFont = font();
    tagFont.setPixelSize(12);
    tagFont.setBold(key);
    p.setFont(tagFont);
    const QFontMetrics metrics(tagFont);
    for (const MapPoint &point : m_points) {
        const QPointF at = project(point.latitude, point.longitude, m_zoom) - origin;
        // The margin keeps pins just outside the edge whose label still reaches in: a tag is at
        // most 182 px wide, so 91 px to each side.
        if (!QRectF(rect()).adjusted(-120, -40, 120, 40).contains(at))
            continue;
        const QColor colour = colourOf(point);
        p.setOpacity(point.muted ? 0.55 : 1.0);
        const double r = key ? 8 : 9; // circle marker of radius 8, or an 18 px pin
        p.setPen(QPen(Qt::white, 3));
        p.setBrush(colour);
        p.drawEllipse(at, r, r);
        if (!point.label.isEmpty()) {
            const QString text = metrics.elidedText(point.label, Qt::ElideRight, 160);
            if (key) {
                p.setPen(colour);
                p.drawText(QPointF(at.x() - metrics.horizontalAdvance(text) / 2.0, at.y() + r + 4 + metrics.ascent()), text);
            } else {
                const double w = metrics.horizontalAdvance(text) + 22, h = metrics.height() + 6;
                const QRectF tag(at.x() - w / 2, at.y() + r + 5, w, h);
                p.setPen(QPen(QColor(0, 0, 0, 40), 1));
                p.setBrush(Qt::white);
                p.drawRoundedRect(tag, h / 2, h / 2);
                p.setPen(Qt::NoPen);
                p.setBrush(colour);
                p.drawEllipse(QPointF(tag.left() + 9, tag.center().y()), 3.5, 3.5);
                p.setPen(QColor(0x1f, 0x29, 0x37));
                p.drawText(tag.adjusted(16, 0, -4, 0), Qt::AlignCenter, text);
            }
        }
    }
    // paintEvent() draws the border with the same painter, and a muted last point would fade it.
    p.setOpacity(1.0);
}

void LocationMap::paintState(QPainter &p)
{
    const UiColors &c = UiTheme::colors();
    const QPointF centre = QRectF(rect()).center();
    if (m_state == State::Loading)
        return;
    const bool error = m_state == State::Error;
    const QPixmap icon = error ? KitIcons::pixmap(QStringLiteral("exclamation-triangle"), c.warn, 36, devicePixelRatioF())
                               : KitIcons::pixmap(QStringLiteral("globe"), c.muted, 36, devicePixelRatioF());
    p.drawPixmap(QPointF(centre.x() - 18, centre.y() - (error ? 90 : 40)), icon);
    QFont f = font();
    // The blocks are stacked around the middle. For an error at a height of 420, the icon starts
    // at 120, the title at 164, the hint at 192 and the message at 242, ending at 260;
    // layoutTools() puts the retry button at 266. Moving one means checking the others.
    const QRectF textBox(24, centre.y() - (error ? 46 : 4), width() - 48, 24);
    if (!error) {
        p.setPen(c.muted);
        p.drawText(textBox, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, emptyText());
        return;
    }
    f.setBold(true);
    f.setPixelSize(15);
    p.setFont(f);
    p.setPen(c.text);
    p.drawText(textBox, Qt::AlignCenter, errorTitle());
    f.setBold(false);
    f.setPixelSize(13);
    p.setFont(f);
    p.setPen(c.muted);
    const QRectF hint(40, textBox.bottom() + 4, width() - 80, 48);
    p.drawText(hint, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, errorHint());
    if (!m_errorMessage.isEmpty()) {
        f.setPixelSize(11);
        p.setFont(f);
        p.drawText(QRectF(40, hint.bottom() + 2, width() - 80, 18), Qt::AlignCenter,
                   QFontMetrics(f).elidedText(m_errorMessage, Qt::ElideRight, width() - 80));
    }
}
