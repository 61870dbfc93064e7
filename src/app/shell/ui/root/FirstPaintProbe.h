#pragma once

#include <QObject>

class QWidget;

// Reports when the first page has painted its first frame, as the line "[startup] first page
// painted" on the logging category "quvenda.startup", which is off unless Qt's logging rules
// turn it on (QT_LOGGING_RULES="quvenda.startup.info=true"; the start-up benchmarks do).
class FirstPaintProbe : public QObject
{
    Q_OBJECT
public:
    // Watches `page` until its first paint, once per process.
    static void watch(QWidget *page);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
};
