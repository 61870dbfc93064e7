#pragma once

#include "app/contacts/ui/representatives/MapPoint.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class MapTileLoader;
class QLabel;
class QPushButton;
class QToolButton;

// A map of labelled points drawn by ourselves over 256 px Web Mercator tiles that its
// MapTileLoader fetches: the open tile servers ("osm"), or the key provider's tile service
// ("google") when the settings name it and hold a key. Drag, wheel and the +/- buttons move
// and zoom; a tool button toggles full screen (Escape leaves it). With no points it shows
// the empty state; when the tiles cannot be had, the error state of its kind with "Retry".
// Labels and popups are plain text. Renders are numbered: an answer for an older render is
// dropped.
class LocationMap : public QWidget
{
    Q_OBJECT
public:
    explicit LocationMap(QWidget *parent = nullptr);
    ~LocationMap() override;

    void setPoints(const QList<MapPoint> &points);
    QList<MapPoint> points() const { return m_points; }
    // CSS-like height ("420px", "22rem"); the widget's fixed height unless full screen.
    void setHeightText(const QString &height);
    void setZoom(int zoom);
    int zoomProp() const { return m_propZoom; }
    void setEmptyText(const QString &text);
    QString emptyText() const;
    void setFullscreen(bool on);
    bool isFullscreen() const { return m_fullscreen; }

    enum class State { Empty, Loading, Map, Error };
    State state() const { return m_state; }
    // "osm-tiles", "google-auth", "google-load" or another kind; empty without an error.
    QString errorKind() const { return m_errorKind; }
    QString errorTitle() const;
    QString errorHint() const;
    QString errorMessage() const { return m_errorMessage; }
    QString provider() const;
    int viewZoom() const { return m_zoom; }
    QPointF viewCenter() const; // latitude, longitude
    int renderNumber() const;
    int loadedTiles() const;

    // Draws again from the points (the "Retry" button).
    void redraw();

    // True once a map of the key provider has been drawn in this run.
    static bool keyProviderShown();
    // Test seams, kept by MapTileLoader: the tile addresses and which hosts may be reached
    // (default: the configuration's allowed hosts), and a fresh start (no tiles, keys or
    // sessions kept).
    static void setTileTemplates(const QString &tileUrl, const QString &keyTileUrl, const QString &keySessionUrl);
    static void setUrlFilter(std::function<bool(const QUrl &)> allow);
    static void resetShared();
    // An address without its query, for messages and logs: the key travels in it.
    static QString withoutQueries(const QString &text);
    // Web Mercator: the world pixel of a coordinate at a zoom, and back.
    static QPointF project(double latitude, double longitude, int zoom);
    static QPointF unproject(const QPointF &pixel, int zoom);

signals:
    void select(const MapPoint &point);
    void fullscreenChanged(bool on);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void readProvider();
    void fit();
    void fail(const QString &kind, const QString &message);
    void showMap();
    void paintMap(QPainter &p);
    void paintPins(QPainter &p);
    void paintState(QPainter &p);
    void layoutTools();
    void zoomBy(int delta, const QPointF &around);
    int hitPoint(const QPointF &pos) const;

    QList<MapPoint> m_points;
    int m_propZoom = 13;
    int m_heightPx = 420;
    QString m_emptyText;
    bool m_fullscreen = false;
    QPointer<QWidget> m_placeholder;
    State m_state = State::Empty;
    QString m_errorKind;
    QString m_errorMessage;
    MapTileLoader *m_tiles = nullptr;
    int m_zoom = 13;
    QPointF m_center; // world pixels at m_zoom
    QPoint m_pressAt;
    QPointF m_pressCenter;
    bool m_dragging = false;
    QToolButton *m_zoomIn = nullptr;
    QToolButton *m_zoomOut = nullptr;
    QToolButton *m_fullscreenButton = nullptr;
    QLabel *m_badge = nullptr;
    QLabel *m_popup = nullptr;
    QPushButton *m_retry = nullptr;
    QMetaObject::Connection m_settingsConnection;
};
