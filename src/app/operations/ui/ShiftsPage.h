#pragma once

#include "app/shell/ui/ListPage.h"

class PageSession;
class QDialog;
struct RouteLocation;

// `shifts.index`: managers list, inspect, print, correct, open and delete shifts.
class ShiftsPage : public ListPage
{
    Q_OBJECT

public:
    ShiftsPage(PageSession &session, QWidget *parent = nullptr);
    static QWidget *create(PageSession &session, const RouteLocation &location, QWidget *parent);

    QDialog *openShiftForm(const std::optional<SqlRow> &shift = std::nullopt);
    QDialog *openDetails(const SqlRow &shift);
    void print(const SqlRow &shift);

    // "-" when not counted, else the signed difference and its result.
    static QString differenceText(const SqlRow &shift);

private:
    void buildFilters();

    PageSession &m_session;
};
