#include "support/WidgetTestCase.h"

#include <QRegularExpression>
#include <QTest>

void WidgetTestCase::init()
{
    // Left out, each for a stated reason:
    // - the offscreen platform's own notes on what it cannot do (raise, grabs, size hints),
    //   the missing runtime folder of a headless session, and no sound server for the
    //   scanner's tones: the test machine, not the code.
    static const QRegularExpression everyOtherWarning(QStringLiteral(
        "^(?!This plugin does not support "
        "|QStandardPaths: XDG_RUNTIME_DIR not set"
        "|PulseAudioService: )"));
    QTest::failOnWarning(everyOtherWarning);
}
