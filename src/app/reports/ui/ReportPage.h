#pragma once

#include "app/reports/ReportDefinition.h"
#include "app/reports/ReportFilters.h"

#include <QDate>
#include <QTimer>
#include <QWidget>

#include <optional>

class DataTable;
class FormDateRange;
class FormSelect;
class PageSession;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QToolButton;
class ReportStore;
struct RouteLocation;

// The one page of every report (`reports.<id>`): filters from the report's definition,
// summary cards, the paged table with its totals row, the spreadsheet export and the A4
// print. Filter changes load the report 350 ms after the last one.
class ReportPage : public QWidget
{
    Q_OBJECT

public:
    static constexpr int LoadDelayMs = 350;

    ReportPage(PageSession &session, const QString &reportId, QWidget *parent = nullptr);
    static QWidget *create(PageSession &session, const RouteLocation &location, QWidget *parent);

    QString reportId() const { return m_reportId; }
    bool isVisibleReport() const { return m_visible; }
    const ReportDefinition &definition() const { return m_definition; }
    ReportStore &store() const { return *m_store; }

    // --- the filters ------------------------------------------------------------------
    QString quickPeriod() const { return m_quickPeriod; }
    std::optional<std::pair<QDate, QDate>> range() const { return m_range; }
    QString sortField() const { return m_sort; }
    QString sortDir() const { return m_dir; }
    QVariant selectValue() const { return m_select; }
    // Sets the range to the period's first and last day ("all" clears it).
    void setQuickPeriod(const QString &value);
    // A range typed by hand: the quick period is cleared. `to` null means the one day.
    void setRange(const QDate &from, const QDate &to);
    void clearRange();
    void setSearch(const QString &text);
    void setSelectValue(const QVariant &value);
    // A sort field starts in its own default direction.
    void setSort(const QString &field);
    void toggleDirection();
    // The filters the queries get.
    ReportFilters filters() const;
    // Loads now instead of after the delay; the rows arrive from a worker (isLoading()).
    void loadNow();
    bool loadPending() const { return m_loadTimer.isActive(); }

    // --- output -------------------------------------------------------------------------
    // Both refuse to start while either runs or the report loads. False when nothing was started.
    bool exportExcel();
    bool print();
    bool isBusy() const;
    // The rows are being read, or a load is due after the delay.
    bool isLoading() const;

    // --- what is shown ------------------------------------------------------------------
    QString periodLine() const;
    QList<ReportSummaryCard> cards() const;
    DataTable *table() const { return m_table; }
    QTableWidget *footer() const { return m_footer; }
    QWidget *cardsArea() const { return m_cardsArea; }
    // A cell on screen: "-" for empty values, money and quantities as the shop formats them,
    // numbers with English grouping, percents with "%".
    static QString cellText(const ReportColumn &column, const QVariant &value);
    // The footer's text under each column ("Total" first; empty without rows).
    QStringList footerTexts() const;

private:
    void buildLocked();
    void buildReport();
    QWidget *buildToolbar();
    void buildTable();
    void scheduleLoad();
    void refreshHeading();
    void refreshCards();
    void refreshFooter();
    void syncFooterWidths();
    // Every column at least as wide as its header and cells; the room left is shared out.
    // When there is none, the text columns give way first so that the figures stay whole
    // in view; only what still does not fit scrolls sideways.
    void fitColumns();
    void setBusy(QPushButton *running, bool busy);
    void refreshButtons();
    QString loadKey() const;

    PageSession &m_session;
    QString m_reportId;
    ReportDefinition m_definition;
    bool m_visible = false;
    ReportStore *m_store = nullptr;

    QString m_quickPeriod = QStringLiteral("all");
    std::optional<std::pair<QDate, QDate>> m_range;
    QString m_search;
    QVariant m_select;
    QString m_sort;
    QString m_dir = QStringLiteral("desc");
    QString m_loadedKey;
    QTimer m_loadTimer;
    bool m_busy = false;
    // A phone's window: the heading, the toolbar and the cards stand one under the other.
    bool m_small = false;

    QLabel *m_period = nullptr;
    QPushButton *m_exportButton = nullptr;
    QPushButton *m_printButton = nullptr;
    QWidget *m_cardsArea = nullptr;
    QGridLayout *m_cardsGrid = nullptr;
    FormSelect *m_quick = nullptr;
    FormDateRange *m_rangeField = nullptr;
    QLineEdit *m_searchBox = nullptr;
    FormSelect *m_selectField = nullptr;
    FormSelect *m_sortField = nullptr;
    QToolButton *m_dirButton = nullptr;
    DataTable *m_table = nullptr;
    QTableWidget *m_footer = nullptr;
};
