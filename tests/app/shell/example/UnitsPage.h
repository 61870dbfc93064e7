#pragma once

#include "app/shell/ui/ListPage.h"

class PageSession;
struct RouteLocation;

// A list page built the way every entity's page is: its store, its columns, its dialog and
// the standard row actions, inside the dashboard frame.
class UnitsPage : public ListPage
{
    Q_OBJECT

public:
    explicit UnitsPage(QWidget *parent = nullptr);
    static QWidget *create(PageSession &session, const RouteLocation &location, QWidget *parent);
};

// The subsystem's one registration place: its routes' pages (and hooks, when it has any).
void registerExamplePages();
