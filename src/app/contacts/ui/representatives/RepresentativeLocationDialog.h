#pragma once

#include "host/sql/SqlRow.h"

#include <QDialog>

class LocationMap;

// The last location of one representative on a map, titled with the name.
class RepresentativeLocationDialog : public QDialog
{
    Q_OBJECT
public:
    explicit RepresentativeLocationDialog(const SqlRow &representative, QWidget *parent = nullptr);
    LocationMap *map() const { return m_map; }

private:
    LocationMap *m_map;
};
