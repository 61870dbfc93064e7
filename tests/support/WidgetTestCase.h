#pragma once

#include <QObject>

// The base of every widget test: before each test function, any Qt warning (a bad font
// size, a layout loop, a failed connection) is made a failure of that function, so such
// faults cannot creep back into screens. A test that expects a warning declares it with
// QTest::ignoreMessage. A test class with an init() of its own calls WidgetTestCase::init().
class WidgetTestCase : public QObject
{
    Q_OBJECT

protected slots:
    void init();
};
