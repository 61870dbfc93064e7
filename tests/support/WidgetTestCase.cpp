#include "support/WidgetTestCase.h"

#include <QRegularExpression>
#include <QTest>

void WidgetTestCase::init()
{
    // Left out, each for a stated reason:
    // - the offscreen platform's own notes on what it cannot do (raise, grabs, size hints),
    //   and the missing runtime folder of a headless session: the test machine, not the code.
    static const QRegularExpression everyOtherWarning(QStringLiteral(
        "^(?!This plugin does not support "
        "|QStandardPaths: XDG_RUNTIME_DIR not set)"));
    QTest::failOnWarning(everyOtherWarning);
}
