#pragma once

#include <QObject>

#include <functional>

class FormNumber;

// Keeps a number field at most 100 and shows " %" after it while `isPercent` holds (a
// percentage discount, a percentage reward or tier).
class PercentLimit : public QObject
{
    Q_OBJECT

public:
    PercentLimit(FormNumber *field, std::function<bool()> isPercent);

public slots:
    // Re-reads `isPercent`: shows or hides the suffix and clamps the value.
    void refresh();

private:
    FormNumber *m_field;
    std::function<bool()> m_isPercent;
    class QAction *m_suffix;
};
