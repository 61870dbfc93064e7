/*
 * Feeds written combinations, key events and stored settings through the shortcut functions, then
 * drives the listener and the recorder with simulated input. The functions are checked as tables:
 * Qt Test runs a slot ending in _data first and then calls the slot of the same name once per row.
 * The slots that press keys build a window and start a signal spy before the first press, so that
 * the count covers what that press causes. Both halves meet in the text form "Ctrl+Shift+M", which
 * key translation must produce and the binding lookup must find.
 */
#include "app/shell/KeyboardShortcuts.h"
#include "app/shell/ui/ShortcutListener.h"
#include "app/admin/ui/ShortcutRecorder.h"
#include "app/admin/ui/ShortcutScopeTag.h"
#include "app/i18n/Translator.h"
#include "support/WidgetTestCase.h"

#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QWidget>
#include <QtTest>

using namespace shortcuts;

class TestKeyboardShortcuts : public WidgetTestCase
{
    Q_OBJECT

private slots:
    void normalize_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("normalized");
        QTest::addColumn<QString>("display");
        // Modifiers come out in a fixed order whatever order they were written in, so two
        // spellings of one combination compare equal as plain text.
        QTest::newRow("blanks and any order") << "shift + ctrl + m" << "Ctrl+Shift+M" << "Ctrl + Shift + M";
        QTest::newRow("Control spelled out") << "Control+Shift+M" << "Ctrl+Shift+M" << "Ctrl + Shift + M";
        QTest::newRow("command and option") << "cmd+option+x" << "Ctrl+Alt+X" << "Ctrl + Alt + X";
        QTest::newRow("meta counts as ctrl") << "Meta+d" << "Ctrl+D" << "Ctrl + D";
        // A combination holds one key besides its modifiers, so of A and B just the last survives.
        QTest::newRow("later key wins") << "Ctrl+A+B" << "Ctrl+B" << "Ctrl + B";
        // Splitting at the plus signs gives "Ctrl", an empty part and "F5"; the empty part is
        // dropped and does not spoil the rest.
        QTest::newRow("empty parts skipped") << "Ctrl++F5" << "Ctrl+F5" << "Ctrl + F5";
        // A single letter is put in capitals, but a longer key name keeps the case it came in.
        QTest::newRow("named key kept") << "arrowup" << "arrowup" << "arrowup";
        // Without a key there is no combination, and the answer is the same empty text that stands
        // for no shortcut.
        QTest::newRow("modifiers only") << "Ctrl+Shift" << "" << "";
        QTest::newRow("empty") << "" << "" << "";
    }
    void normalize()
    {
        QFETCH(QString, text);
        QFETCH(QString, normalized);
        QFETCH(QString, display);
        QCOMPARE(normalizeShortcut(text), normalized);
        // Display gets the raw text and not the normalized one, so it has to tidy the spelling by
        // itself.
        QCOMPARE(displayShortcut(text), display);
    }

    void allowed_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("plain letter") << "A" << false;
        // Shift is not enough, because Shift with a letter is still ordinary typing. Ctrl or Alt
        // makes a key acceptable, and a function key needs no modifier.
        QTest::newRow("shift letter") << "Shift+A" << false;
        QTest::newRow("enter") << "Enter" << false;
        QTest::newRow("digit") << "7" << false;
        QTest::newRow("F1") << "F1" << true;
        QTest::newRow("F12") << "F12" << true;
        // Function keys are recognised by an F and at most two digits, so F99 passes while F100
        // counts as a plain key and is refused.
        QTest::newRow("F99") << "F99" << true;
        QTest::newRow("F100 is not a function key") << "F100" << false;
        QTest::newRow("ctrl enter") << "Ctrl+Enter" << true;
        QTest::newRow("alt letter") << "alt+q" << true;
        QTest::newRow("nothing") << "" << false;
    }
    void allowed()
    {
        QFETCH(QString, text);
        QFETCH(bool, allowed);
        QCOMPARE(isAllowedShortcut(text), allowed);
    }

    void fromKey_data()
    {
        // Key and modifiers travel as int columns and are turned back into Qt's types in
        // fromKey().
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("combo");
        QTest::newRow("F1") << int(Qt::Key_F1) << 0 << "" << "F1";
        // With Ctrl held the event's text is the control character 0x0d, the same one the Return
        // row carries, so the letter M can only come from the key code.
        QTest::newRow("ctrl shift m") << int(Qt::Key_M) << int(Qt::ControlModifier | Qt::ShiftModifier) << "\x0d"
                                      << "Ctrl+Shift+M";
        QTest::newRow("meta d is ctrl d") << int(Qt::Key_D) << int(Qt::MetaModifier) << "" << "Ctrl+D";
        QTest::newRow("return") << int(Qt::Key_Return) << 0 << "\r" << "Enter";
        // Return and the keypad's Enter share one name, and the keypad flag leaves no trace in the
        // result.
        QTest::newRow("keypad enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << "\r" << "Enter";
        QTest::newRow("space") << int(Qt::Key_Space) << 0 << " " << "Space";
        QTest::newRow("arrow") << int(Qt::Key_Up) << int(Qt::AltModifier) << "" << "Alt+ArrowUp";
        QTest::newRow("escape") << int(Qt::Key_Escape) << 0 << "" << "Escape";
        QTest::newRow("lower letter") << int(Qt::Key_A) << 0 << "a" << "A";
        // A modifier pressed alone gives an empty text, which lets a caller go on waiting for the
        // real key.
        QTest::newRow("shift alone") << int(Qt::Key_Shift) << int(Qt::ShiftModifier) << "" << "";
        QTest::newRow("control alone") << int(Qt::Key_Control) << int(Qt::ControlModifier) << "" << "";
    }
    void fromKey()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, text);
        QFETCH(QString, combo);
        QCOMPARE(shortcutFromKey(key, Qt::KeyboardModifiers(modifiers), text), combo);
    }

    void effective_bindings()
    {
        // Three stored forms at once: an empty text, a null and a combination in lower case.
        // Actions not named here must keep their defaults.
        const ShortcutBindings bindings = effectiveBindings(R"({"focus_search": "", "pay_cash": null,
                                                               "manage_tables": "ctrl+shift+m"})");
        // Disabled actions stay in the list with an empty combination, so its length does not
        // depend on what was stored.
        QCOMPARE(bindings.size(), SHORTCUT_ACTIONS.size());
        QCOMPARE(bindings.first().first, QStringLiteral("price_check"));
        QCOMPARE(findShortcutAction(bindings, "F2"), QString());          // disabled by ""
        QCOMPARE(findShortcutAction(bindings, "F6"), QStringLiteral("hold_sale"));   // missing keeps default
        QCOMPARE(findShortcutAction(bindings, "F9"), QString());          // stored null counts as ""
        // The stored "ctrl+shift+m" is found under its normalized spelling, so it was normalized
        // on loading or during the lookup.
        QCOMPARE(findShortcutAction(bindings, "Ctrl+Shift+M"), QStringLiteral("manage_tables"));
        // Two actions are bound to the empty text at this point, and an empty combination must
        // still match neither.
        QCOMPARE(findShortcutAction(bindings, ""), QString());
        QCOMPARE(findShortcutAction({}, "F1"), QString());

        // Text that cannot be parsed gives the whole default list instead of an empty one.
        QCOMPARE(effectiveBindings("not json"), defaultBindings());
    }

    void first_action_wins_a_clash()
    {
        ShortcutBindings bindings = defaultBindings();
        // Only the combination of the pair is changed, through a reference, so the order of the
        // list stays as it was. That order decides the clash: pay_cash must stand before pay_card
        // for F9 to find it.
        for (auto &binding : bindings) {
            if (binding.first == "pay_card")
                binding.second = "F9";
        }
        QCOMPARE(findShortcutAction(bindings, "F9"), QStringLiteral("pay_cash"));
    }

    void listener_in_text_field_data()
    {
        // An empty action means that no signal may arrive; typed is what the field must hold after
        // the key press.
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("typed");
        QTest::newRow("F2 inside the search box") << int(Qt::Key_F2) << 0 << "focus_search" << "";
        QTest::newRow("Ctrl+D inside the search box") << int(Qt::Key_D) << int(Qt::ControlModifier) << "pay_deferred"
                                                      << "";
        // The test binds the letter A to held_sales, yet inside a text field the letter must reach
        // the text.
        QTest::newRow("a plain letter binding types") << int(Qt::Key_A) << 0 << "" << "a";
    }
    void listener_in_text_field()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, action);
        QFETCH(QString, typed);

        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *search = new QLineEdit;
        layout->addWidget(search);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The window is shown and activated before the field takes the focus, as focus in an
        // inactive window would not take effect at once.
        window.activateWindow();
        search->setFocus();

        // Declared before the listener, whose first function captures it by reference, so it is
        // destroyed after the listener.
        ShortcutBindings bindings = effectiveBindings(R"({"held_sales": "A"})");
        ShortcutListener listener([&] { return bindings; }, [](const QString &a) { return a != "price_check"; },
                                  &window);
        QSignalSpy spy(&listener, &ShortcutListener::activated);
        QTest::keyClick(search, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        if (action.isEmpty()) {
            QCOMPARE(spy.count(), 0);
        } else {
            QCOMPARE(spy.count(), 1);
            QCOMPARE(spy.first().first().toString(), action);
        }
        // Checks the other half of the bargain: a key that fired an action must not also leave a
        // character in the field.
        QCOMPARE(search->text(), typed);
    }

    void listener_ignores_refused_actions()
    {
        QWidget window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        ShortcutListener listener([] { return defaultBindings(); }, [](const QString &a) { return a != "price_check"; });
        QSignalSpy spy(&listener, &ShortcutListener::activated);
        // F1 belongs to the action that the second function refuses, so the press must pass
        // without a signal.
        QTest::keyClick(&window, Qt::Key_F1);
        QCOMPARE(spy.count(), 0);
        // A second key that is not refused shows that the listener was working; a deaf one would
        // have passed the check above too.
        QTest::keyClick(&window, Qt::Key_F4);
        QCOMPARE(spy.count(), 1);
    }

    void bound_key_wins_over_a_button_shortcut()
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *button = new QPushButton("Clear");
        // The button claims F4, which is also a default binding, so one press has two possible
        // takers.
        button->setShortcut(QKeySequence(Qt::Key_F4));
        layout->addWidget(button);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        QSignalSpy clicked(button, &QPushButton::clicked);
        // The second function is left empty here, and actions still fire: without it nothing is
        // refused.
        ShortcutListener listener([] { return defaultBindings(); }, {}, &window);
        QSignalSpy spy(&listener, &ShortcutListener::activated);
        QTest::keyClick(&window, Qt::Key_F4);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(clicked.count(), 0);
        // A repeat press must fire again, so handling the first one leaves no state that swallows
        // the next.
        QTest::keyClick(&window, Qt::Key_F4, Qt::NoModifier);
        QCOMPARE(spy.count(), 2);
    }

    void recorder_captures_one_combination()
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *recorder = new ShortcutRecorder;
        auto *other = new QLineEdit;
        layout->addWidget(recorder);
        layout->addWidget(other);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        recorder->setValue("ctrl+shift+m");
        // The value is shown in display form behind U+200E, the left-to-right mark, which keeps
        // "Ctrl + Shift + M" in that order inside right-to-left text.
        QCOMPARE(recorder->shownText(), QStringLiteral("\u200E") + "Ctrl + Shift + M");
        // Created after setValue(), so the counts below cover user input alone.
        QSignalSpy changed(recorder, &ShortcutRecorder::valueChanged);

        QTest::mouseClick(recorder, Qt::LeftButton);
        QVERIFY(recorder->isRecording());
        QCOMPARE(recorder->shownText(), t("Press keys…"));
        // The keys go to the other field on purpose: while recording, the recorder must see them
        // whichever widget receives them.
        QTest::keyClick(other, Qt::Key_Shift, Qt::ShiftModifier);    // a modifier alone waits
        QVERIFY(recorder->isRecording());
        QTest::keyClick(other, Qt::Key_Escape);                       // Escape changes nothing
        QVERIFY(!recorder->isRecording());
        // The value is still spelt as it was set, because it is normalized for display and not in
        // storage.
        QCOMPARE(recorder->value(), QStringLiteral("ctrl+shift+m"));
        QCOMPARE(changed.count(), 0);

        recorder->startRecording();
        QTest::keyClick(other, Qt::Key_A);                            // withheld from the field
        QCOMPARE(other->text(), QString());
        // isAllowedShortcut() refuses a plain A, so the recorder leaves that judgement to its
        // user.
        QCOMPARE(recorder->value(), QStringLiteral("A"));             // any combination is taken
        QCOMPARE(changed.count(), 1);

        recorder->startRecording();
        QTest::mouseClick(other, Qt::LeftButton);                     // a press elsewhere stops
        QVERIFY(!recorder->isRecording());
        QCOMPARE(recorder->value(), QStringLiteral("A"));

        // The clear button is found by its object name, so renaming that object breaks this step.
        // It works outside a recording as well.
        recorder->findChild<QToolButton *>("shortcutClear")->click();
        QCOMPARE(recorder->value(), QString());
        QCOMPARE(recorder->shownText(), t("Not set"));
    }

    void scope_tags()
    {
        QCOMPARE(ShortcutScopeTag("global").text(), t("Everywhere"));
        // Without an argument the tag shows the narrower scope.
        QCOMPARE(ShortcutScopeTag().text(), t("POS"));
    }
};

// Widgets need a full QApplication, which this macro creates. The .moc file is included below
// because the Q_OBJECT class lives in a source file.
QTEST_MAIN(TestKeyboardShortcuts)
#include "tst_KeyboardShortcuts.moc"
