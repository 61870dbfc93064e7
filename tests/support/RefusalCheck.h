#pragma once

#include "app/i18n/Translator.h"
#include "support/RefusalText.h"
#include "support/TableChecksums.h"

#include <QStringList>
#include <QtTest>

#include <functional>

// Runs `call` with English messages and checks what it left: with an `error`, that very
// refusal, read in Arabic too, and every table as it was; without one, no refusal. A test
// goes on after it only when QTest::currentTestFailed() is false and `error` is empty.
inline void expectRefusal(const std::function<void()> &call, const QString &error)
{
    // The fixtures speak Arabic; the messages are compared in English, read in both.
    Translator::instance().setLocale(QStringLiteral("en"));
    const TableChecksums before = TableChecksums::take();
    const RefusalText refusal = RefusalText::of(call);
    QCOMPARE(refusal.en, error);
    if (error.isEmpty())
        return;
    QVERIFY2(refusal.translated(), qPrintable(refusal.ar));
    QCOMPARE(TableChecksums::take().changedSince(before), QStringList());
}
