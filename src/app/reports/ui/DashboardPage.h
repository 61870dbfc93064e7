#pragma once

#include "app/reports/DashboardFigures.h"
#include "app/reports/DashboardKpis.h"
#include "app/reports/DashboardRecentSale.h"
#include "app/reports/DashboardTopProduct.h"

#include <QFrame>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <exception>

class DashboardChart;
class PageSession;
class QBoxLayout;
class QLabel;
class QVBoxLayout;
class QuickActions;
struct RouteLocation;

// The home page: the banner, quick actions, key figure cards, field representatives, the
// chart of the last seven days, the latest sales and the month's best sellers. The figures
// are read on a worker when the page opens; until they arrive the sections show
// placeholders, or the figures this session showed last on the home page.
class DashboardPage : public QWidget
{
    Q_OBJECT
public:
    explicit DashboardPage(PageSession &session, QWidget *parent = nullptr);

    static QWidget *create(PageSession &session, const RouteLocation &location, QWidget *parent);

    // Which key-figure cards are shown ("today", "month", "profit", "lowStock"), by rights.
    QStringList cardKeys() const { return m_cards.keys(); }
    QString cardText(const QString &key) const;
    QString cardHint(const QString &key) const;
    QString cardRoute(const QString &key) const { return m_cardRoutes.value(key); }
    bool isLoaded() const { return m_loaded; }
    QWidget *representativesBlock() const { return m_representatives; }
    DashboardChart *chart() const { return m_chart; }

    // Reads every figure again on a worker (on mount; tests call it to reload); loaded()
    // follows once they are shown.
    void load();

signals:
    void loaded();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildBanner();
    QWidget *buildCards();
    QWidget *buildChartCard();
    QWidget *buildRecentSales();
    QWidget *buildTopProducts();
    void addCard(QLayout *row, const QString &key, const QString &title, const QString &icon, const QString &route);
    void showFigures(const DashboardFigures &figures);
    void showFailure(const std::exception &error);
    void finishLoad();
    void showKpis(const DashboardKpis &k);
    void showRecentSales(const QList<DashboardRecentSale> &sales);
    void showTopProducts(const QList<DashboardTopProduct> &products);
    void fillPlaceholders(QVBoxLayout *list);
    void applyStyle();
    // The cards four, two or one a row and the sections side by side or stacked, for the width.
    void reflow();
    bool can(const char *permission) const;
    void go(const QString &route);

    PageSession &m_session;
    QHash<QString, QWidget *> m_cards;
    QHash<QString, QString> m_cardRoutes;
    DashboardChart *m_chart = nullptr;
    QLabel *m_chartTotal = nullptr;
    QLabel *m_chartEmpty = nullptr;
    QVBoxLayout *m_recentList = nullptr;
    QVBoxLayout *m_topList = nullptr;
    QWidget *m_representatives = nullptr;
    bool m_loaded = false;
    bool m_showing = false; // figures are on the page (no placeholders left)
    int m_generation = 0;
    bool m_styling = false;
    QWidget *m_cardsHolder = nullptr;
    QList<QWidget *> m_cardOrder;
    int m_cardColumns = 0;
    QList<QBoxLayout *> m_sections;
};
