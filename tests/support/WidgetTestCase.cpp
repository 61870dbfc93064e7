#include "support/WidgetTestCase.h"

#include <QRegularExpression>
#include <QTest>

void WidgetTestCase::init()
{
    // Left out, each for a stated reason:
    // - the offscreen platform's own notes on what it cannot do (raise, grabs, size hints),
    //   and the missing runtime folder of a headless session: the test machine, not the code;
    // - "Point size <= 0" from the table delegate's tag font, whose fix lands separately:
    //   remove this line once it has.
    static const QRegularExpression everyOtherWarning(QStringLiteral(
        "^(?!This plugin does not support "
        "|QStandardPaths: XDG_RUNTIME_DIR not set"
        "|QFont::setPointSizeF: Point size <= 0 \\(-0\\.900000\\), must be greater than 0$)"));
    QTest::failOnWarning(everyOtherWarning);
}
