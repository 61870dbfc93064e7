/*
 * Drives the form widgets the way a user would, with key presses, clicks, wheel events and focus
 * changes, and checks the values, signals, messages and toasts that come out. Rules that can be
 * asked without a widget, such as the stepper's arithmetic, are checked first and then again
 * through the widget built on them. Tests that need records open a TestDataDir before they touch a
 * table. Installed contact options and the application's layout direction are shared by the whole
 * process, so the tests that set them put them back at the end.
 */
#include "ItemsTable.h"

#include "app/i18n/Translator.h"
#include "app/rules/Formatting.h"
#include "app/shell/ui/ActiveState.h"
#include "app/shell/ui/DateRangeField.h"
#include "app/shell/ui/DialogForm.h"
#include "app/data/MigrationRunner.h"
#include "app/contacts/ContactSearchOptions.h"
#include "app/shell/ui/FormContactSelect.h"
#include "app/shell/ui/FormField.h"
#include "app/shell/ui/FormInput.h"
#include "app/shell/ui/FormSelect.h"
#include "app/shell/ui/FormSwitch.h"
#include "app/shell/ui/FormTextarea.h"
#include "app/shell/ListStore.h"
#include "app/shell/ui/NoteButton.h"
#include "app/shell/ui/QuantityStepper.h"
#include "app/shell/ui/RemoteOptions.h"
#include "app/shell/ui/SelectOptionRow.h"
#include "app/shell/ui/SelectPopup.h"
#include "app/shell/ui/UiTheme.h"
#include "app/shell/ui/theme/ThemeManager.h"
#include "app/rules/StepperRules.h"
#include "app/shell/ui/ToastService.h"
#include "app/shell/ui/ToastWindow.h"
#include "app/shell/ui/WheelGuard.h"
#include "support/Screenshots.h"
#include "support/TestDataDir.h"
#include "support/WidgetTestCase.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QSignalSpy>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtTest>

using Optional = std::optional<double>;
// Test tables carry their cells as metatypes, and std::optional<double> has none of its own.
// Without this line addColumn<Optional> would not compile.
Q_DECLARE_METATYPE(Optional)

namespace {

// Names and values are both read from the map in key order, so the first name meets the first
// value whatever order the caller wrote them in.
SqlRow rowOf(const QVariantMap &values)
{
    return SqlRow(std::make_shared<SqlRowShape>(values.keys()), QVector<QVariant>(values.begin(), values.end()));
}

// Only the table is named here; every other option keeps its default.
ListStore::Options itemOptions()
{
    ListStore::Options options;
    options.table = "items";
    return options;
}

} // namespace

// Qt Test pairs the slots by name: one ending in _data fills the table, and the slot without that
// ending runs once for each row of it.
class TestFormKit : public WidgetTestCase
{
    Q_OBJECT

private slots:
    // A wheel over a choice or a spin box not clicked into scrolls the form and leaves the box
    // as it was; one clicked into takes the wheel as Qt's own boxes do.
    void wheelOverABoxScrollsTheForm_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<bool>("focused");
        QTest::addColumn<bool>("changes");
        QTest::newRow("a choice passed over") << "combo" << false << false;
        QTest::newRow("a spin box passed over") << "spin" << false << false;
        QTest::newRow("a choice clicked into") << "combo" << true << true;
        QTest::newRow("a spin box clicked into") << "spin" << true << true;
    }
    void wheelOverABoxScrollsTheForm()
    {
        QFETCH(QString, box);
        QFETCH(bool, focused);
        QFETCH(bool, changes);
        // The guard has to be in place before the wheel event is sent, or the boxes would answer
        // with Qt's own behaviour.
        WheelGuard::install();
        QScrollArea area;
        area.resize(300, 200);
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        auto *name = new QLineEdit; // the field the window's focus starts in
        column->addWidget(name);
        auto *unit = new QComboBox;
        unit->addItems({"Days", "Weeks", "Months", "Years"});
        unit->setCurrentIndex(2);
        auto *every = new QSpinBox;
        every->setValue(5);
        column->addWidget(unit);
        column->addWidget(every);
        // Makes the content much taller than the 200 pixel view. Without it the scroll bar would
        // have nowhere to go and the last check could not pass.
        column->addSpacing(800);
        area.setWidget(content);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        // Gives the focus to a neutral field, so that in the passed over rows neither box holds
        // it.
        name->setFocus();
        QWidget *target = box == "combo" ? static_cast<QWidget *>(unit) : every;
        if (focused) {
            // A widget has focus only while its window is the active one, hence the activation
            // first and the polling after. The mouse reason makes it count as a click into the
            // box.
            area.activateWindow();
            target->setFocus(Qt::MouseFocusReason);
            QTRY_VERIFY(target->hasFocus());
        }
        const QPoint at = target->rect().center();
        // An angle of -120 is one notch of the wheel downwards. A box that takes it moves from
        // Months to Years, or from 5 to 4; the starting index 2 leaves room for that step.
        QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &wheel);
        const bool changed = box == "combo" ? unit->currentIndex() != 2 : every->value() != 5;
        QCOMPARE(changed, changes);
        // Scrolling is checked only for a box without focus, since a focused one takes the notch
        // for itself.
        if (!focused)
            QVERIFY(area.verticalScrollBar()->value() > 0);
    }

    void stepper_buttons_data()
    {
        QTest::addColumn<Optional>("min");
        QTest::addColumn<Optional>("max");
        QTest::addColumn<int>("digits");
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("minusOff");
        QTest::addColumn<bool>("plusOff");
        QTest::addColumn<double>("afterMinus");
        // In this row and the next a full step would pass the minimum: 1.5 - 1 is 0.5 and 0.5 - 1
        // is -0.5. minus() stops at the minimum in both, but the button is expected off here and
        // on in the next row.
        QTest::newRow("1.5 over a minimum of 1") << Optional(1) << Optional() << 2 << 1.5 << true << false << 1.0;
        QTest::newRow("0.5 over a minimum of 0") << Optional(0) << Optional() << 2 << 0.5 << false << false << 0.0;
        QTest::newRow("at the minimum") << Optional(0) << Optional() << 0 << 0.0 << true << false << 0.0;
        // An empty Optional means no bound on that side, so 0 steps down to -1 and both buttons
        // stay on.
        QTest::newRow("no minimum goes negative") << Optional() << Optional() << 0 << 0.0 << false << false << -1.0;
        QTest::newRow("at the maximum") << Optional() << Optional(5) << 0 << 5.0 << false << true << 4.0;
    }
    void stepper_buttons()
    {
        QFETCH(Optional, min);
        QFETCH(Optional, max);
        QFETCH(int, digits);
        QFETCH(double, value);
        QFETCH(bool, minusOff);
        QFETCH(bool, plusOff);
        QFETCH(double, afterMinus);
        // The third value is the step, so 5 goes down to 4 in the last row.
        StepperRules rules{min, max, 1.0, digits};
        QCOMPARE(rules.minusDisabled(value), minusOff);
        QCOMPARE(rules.plusDisabled(value), plusOff);
        // minus() is asked even where its button is off: at the minimum it has to return the
        // minimum, not a value below it.
        QCOMPARE(rules.minus(value), afterMinus);

        // The same rules now go through the widget, whose buttons must agree with what the rules
        // answered above.
        QuantityStepper stepper;
        stepper.setRules(rules);
        stepper.setValue(value);
        QCOMPARE(stepper.minusButton()->isEnabled(), !minusOff);
        QCOMPARE(stepper.plusButton()->isEnabled(), !plusOff);
    }

    void stepper_typing_data()
    {
        QTest::addColumn<int>("digits");
        QTest::addColumn<Optional>("min");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("committed");
        // Only the point is dropped, not the digits after it, so 2.5 becomes 25 and not 2.
        QTest::newRow("no fraction digits drops the point") << 0 << Optional() << "2.5" << 25.0;
        QTest::newRow("two digits keep it") << 2 << Optional() << "2.5" << 2.5;
        // The double nearest to 2.675 lies slightly below it, so rounding the binary value
        // directly to two places would give 2.67. The commit has to follow the decimal text.
        QTest::newRow("rounded halves up") << 2 << Optional() << "2.675" << 2.68;
        QTest::newRow("no minus sign") << 0 << Optional() << "-3" << 3.0;
        // Empty text falls back to the minimum, here 2, and the next row shows the fallback to 0
        // when there is none.
        QTest::newRow("empty commits the minimum") << 0 << Optional(2) << "" << 2.0;
        QTest::newRow("empty commits 0") << 0 << Optional() << "" << 0.0;
        QTest::newRow("second point ignored") << 2 << Optional() << "1.2.3" << 1.23;
    }
    void stepper_typing()
    {
        QFETCH(int, digits);
        QFETCH(Optional, min);
        QFETCH(QString, typed);
        QFETCH(double, committed);
        StepperRules rules;
        rules.maxFractionDigits = digits;
        rules.min = min;
        // The rules alone must give the number that the widget is expected to give for the same
        // text below.
        QCOMPARE(rules.commit(typed), committed);

        QWidget host;
        auto *stepper = new QuantityStepper(&host);
        auto *other = new QLineEdit(&host);
        other->move(0, 60);
        stepper->setRules(rules);
        // 7 differs from every committed value in the table, so each row should send exactly one
        // change. A row that committed 7 would expect none.
        stepper->setValue(7);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        // The spy is attached after setValue(), so only what the typing and the commit send is
        // counted.
        QSignalSpy changes(stepper, &QuantityStepper::valueChanged);
        stepper->lineEdit()->setFocus();
        // Empties the field first, so the row with no text commits an empty field and the other
        // texts are not added to the 7.
        stepper->lineEdit()->selectAll();
        QTest::keyClick(stepper->lineEdit(), Qt::Key_Backspace);
        QTest::keyClicks(stepper->lineEdit(), typed);
        QCOMPARE(changes.count(), 0);   // nothing is sent while typing
        other->setFocus();              // leaving the field commits
        QCOMPARE(stepper->value(), committed);
        QCOMPARE(changes.count(), committed == 7 ? 0 : 1);
    }

    void stepper_sends_only_real_changes()
    {
        QuantityStepper stepper;
        // With a range of 0 to 1 and a step of 1, the value 1 sits at the maximum and one click on
        // minus reaches 0.
        stepper.setRules(StepperRules{0.0, 1.0, 1.0, 0});
        stepper.setValue(1);
        QSignalSpy changes(&stepper, &QuantityStepper::valueChanged);
        stepper.plusButton()->click();   // disabled at the maximum
        QCOMPARE(changes.count(), 0);
        stepper.minusButton()->click();
        QCOMPARE(changes.count(), 1);
        QCOMPARE(stepper.value(), 0.0);
    }

    void active_state_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("active");
        QTest::newRow("number 1") << QVariant(1) << true;
        QTest::newRow("text 1") << QVariant("1") << true;
        // A qint64 is a different QVariant type from the int in the first row, and both have to
        // count as active.
        QTest::newRow("integer from the database") << QVariant(qint64(1)) << true;
        QTest::newRow("0") << QVariant(0) << false;
        QTest::newRow("null") << QVariant() << false;
        // A non-empty text is not enough: among texts the table accepts "1" and refuses "yes".
        QTest::newRow("other text") << QVariant("yes") << false;
    }
    void active_state()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, active);
        ActiveState tag(value);
        // Compared through t(), so the check holds in whichever language is loaded.
        QCOMPARE(tag.text(), active ? t("Active") : t("Not Active"));
    }

    void field_labels_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("title");
        // Underscores become spaces and each word gets one capital; the next row shows that
        // letters already in upper case are lowered after the first.
        QTest::newRow("underscores") << "tax_number" << "Tax Number";
        QTest::newRow("upper case") << "MOBILE" << "Mobile";
        QTest::newRow("one word") << "name" << "Name";
    }
    void field_labels()
    {
        QFETCH(QString, name);
        QFETCH(QString, title);
        QCOMPARE(FormField::titleCase(name), title);
        FormInput field(name);
        // Being required must not change title(): the comparison below expects the bare translated
        // name, with no mark added.
        field.setRequired(true);
        QCOMPARE(field.title(), t(title));
    }

    void textarea_counts_and_limits()
    {
        FormTextarea area("note", 10);
        // Thirteen characters meet a limit of ten. A value set by code is cut like a typed one,
        // keeping the first ten, and the counter shows length over limit.
        area.setValue("0123456789ABC");
        QCOMPARE(area.value().toString(), QStringLiteral("0123456789"));
        QVERIFY(area.findChild<QLabel *>("fieldCounter")->text() == QStringLiteral("10/10"));
    }

    void dialog_validates_required_and_unique()
    {
        TestDataDir dir;
        createItems(3);
        // The dialog is given a pointer to this store, so the store is declared first and outlives
        // it.
        ListStore store(itemOptions());
        DialogForm dialog(&store);
        dialog.addField(new FormInput("name"))->setRequired(true);
        dialog.addField(new FormInput("sku"));
        dialog.addField(new FormSwitch("is_active"));
        dialog.setUnique("name");
        dialog.setDefaults({{"is_active", 1}});
        dialog.show();
        // A default reaches form() without the user touching the switch.
        QCOMPARE(dialog.form().value("is_active").toInt(), 1);

        // The name is still empty, so this submit must stop at validation, leave the dialog open
        // and put the message on the field.
        dialog.submit();
        QVERIFY(dialog.isVisible());
        QVERIFY(dialog.field("name")->isInvalid());
        QCOMPARE(dialog.field("name")->errorMessage(), t("validate.required", {{"field", dialog.field("name")->title()}}));

        // A clash found while typing, then Save right away: the pending check runs first.
        auto *name = dialog.field("name")->findChild<QLineEdit *>();
        // "Item 2" is already among the three created rows. The submit follows at once, before the
        // delayed check for uniqueness has had its pause.
        QTest::keyClicks(name, "Item 2");
        dialog.submit();
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.field("name")->errorMessage(), t("validate.unique", {{"field", dialog.field("name")->title()}}));
        // Still three rows: the refused submit wrote nothing.
        QCOMPARE(QueryBuilder::table("items").count(), 3);

        // The wrong name is cleared first, otherwise the new text would be added to it.
        name->clear();
        QTest::keyClicks(name, "Brand new");
        QSignalSpy saved(&dialog, &DialogForm::saved);
        dialog.submit();
        QCOMPARE(saved.count(), 1);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(QueryBuilder::table("items").where("name", "Brand new").count(), 1);
        const auto toasts = ToastService::current().toasts();
        // The text given to t() is a lookup key, so its spelling has to match the toast's own key
        // letter for letter.
        QCOMPARE(toasts.last()->message().summary, t("Success Proccess"));
        QCOMPARE(toasts.last()->message().detail, t("New record created successfully"));
    }

    void editing_keeps_its_own_name_unique()
    {
        TestDataDir dir;
        createItems(3);
        ListStore store(itemOptions());
        store.paginate();
        const SqlRow record = QueryBuilder::table("items").findById(2).first();
        // Passing a record opens the dialog for editing: the name field starts with the record's
        // value, as the check on its text shows.
        DialogForm dialog(&store, record);
        dialog.addField(new FormInput("name"))->setRequired(true);
        dialog.setUnique("name");
        dialog.show();
        auto *name = dialog.field("name")->findChild<QLineEdit *>();
        QCOMPARE(name->text(), QStringLiteral("Item 2"));
        // Clearing and typing the same name again makes the field change, so the check runs
        // against a name that the record itself already holds.
        name->clear();
        QTest::keyClicks(name, "Item 2");
        // The check runs only after a pause in typing. Without waiting out that delay, plus 150 ms
        // for the check itself, a field not yet marked invalid would prove nothing.
        QTest::qWait(DialogForm::UniqueDelayMs + 150);
        QVERIFY(!dialog.field("name")->isInvalid());
        name->clear();
        // This name belongs to another row, so the exception made for the record's own name must
        // not cover it.
        QTest::keyClicks(name, "Item 3");
        QTest::qWait(DialogForm::UniqueDelayMs + 150);
        QVERIFY(dialog.field("name")->isInvalid());
    }

    void failed_save_keeps_the_dialog_open()
    {
        TestDataDir dir;
        createItems(1);
        ListStore store(itemOptions());
        DialogForm dialog(&store);
        dialog.addField(new FormInput("name"));
        // The sku is not declared with setUnique(), so the form's validation lets the duplicate
        // through and the clash appears only when the row is written.
        dialog.addField(new FormInput("sku"));
        dialog.show();
        dialog.field("name")->setValue("Other");
        dialog.field("sku")->setValue("SKU000001");   // the UNIQUE column refuses it
        QSignalSpy saved(&dialog, &DialogForm::saved);
        dialog.submit();
        QCOMPARE(saved.count(), 0);
        QVERIFY(dialog.isVisible());
        // Save has to be usable again after the failure, so the user can correct the value and
        // retry.
        QVERIFY(dialog.saveButton()->isEnabled());
        QCOMPARE(ToastService::current().toasts().last()->message().summary, t("Rejected Proccess"));
    }

    void remote_select_pins_and_announces()
    {
        const SelectOptions all{{1, "Ali", "0500", {}}, {2, "Basma", "0501", {}}, {3, "Chadi", "0502", {}}};
        int resolves = 0;
        // The first function searches by text and the second looks up a single value. Both capture
        // by reference, so the list and the counter are declared before this object.
        RemoteOptions remote(
            [&](const QString &query) {
                SelectOptions found;
                for (const SelectOption &option : all) {
                    // An empty query returns only values below 3, which keeps Chadi out of the
                    // initial list and forces a lookup for the value 3.
                    if (query.isEmpty() ? option.value.toInt() < 3 : option.label.contains(query))
                        found << option;
                }
                return found;
            },
            [&](const QVariant &value) -> std::optional<SelectOption> {
                ++resolves;
                for (const SelectOption &option : all) {
                    if (option.value == value)
                        return option;
                }
                return std::nullopt;
            });
        QSignalSpy announced(&remote, &RemoteOptions::announced);
        // The list becomes the pinned Chadi followed by Ali and Basma, three options after a
        // single lookup.
        remote.mount(3);   // not in the initial list: fetched and pinned first
        QCOMPARE(resolves, 1);
        QCOMPARE(announced.count(), 1);
        QCOMPARE(announced.last().at(1).toString(), QStringLiteral("hydrate"));
        QCOMPARE(remote.options().first().label, QStringLiteral("Chadi"));
        QCOMPARE(remote.options().size(), 3);

        // Typing marks the list as loading at once while the result comes later, so the test polls
        // for up to a second.
        remote.filterTyped("Bas");
        QVERIFY(remote.isLoading());
        QTRY_VERIFY_WITH_TIMEOUT(!remote.isLoading(), 1000);
        QCOMPARE(remote.options().size(), 2);   // the result and the pin
        // Choosing Basma announces a "change" and moves the pin to her, which is why the value 2
        // coming back below sends nothing more.
        remote.choose(all.at(1));
        QCOMPARE(announced.last().at(1).toString(), QStringLiteral("change"));

        remote.valueChanged(2);                  // the pinned value: nothing
        QCOMPARE(announced.count(), 2);
        // A null value is announced too and removes the pin. The count is now three: the hydrate,
        // the choice and this.
        remote.valueChanged(QVariant());
        QCOMPARE(announced.count(), 3);
        QVERIFY(!remote.pinned());
        // With the pin gone, only Ali and Basma remain, so the size is two and not three.
        remote.filterTyped("   ");               // blank restores the initial list
        QCOMPARE(remote.options().size(), 2);
    }

    void fixed_select_filters_locally()
    {
        FormSelect select("unit_id");
        select.setOptions({{1, "Piece", {}, {}}, {2, "Box", {}, {}}});
        select.setValue(2);
        QCOMPARE(select.currentLabel(), QStringLiteral("Box"));
        // choose() takes a whole option, as a pick from the list would, and the field's value
        // becomes that option's value.
        select.choose({1, "Piece", {}, {}});
        QCOMPARE(select.value().toInt(), 1);
    }

    void contact_select_searches_its_type()
    {
        TestDataDir dir;
        // Creates the contacts table, so it has to run before the inserts below.
        MigrationRunner::migrate();
        auto add = [](const QString &type, const QString &name, const QVariant &business, const QVariant &mobile,
                      const QVariant &phone) {
            return QueryBuilder::table("contacts")
                .insert({{"type", type}, {"name", name}, {"business_name", business}, {"mobile", mobile}, {"phone", phone}})
                .lastInsertId;
        };
        add("customer", "Samir", "Samir Foods", "0551112222", QVariant());
        const qint64 huda = add("customer", "Huda", QVariant(), QVariant(), "011445566");
        // Shares "Sam" with the customer Samir. Searching "Sam" must find one row for each type,
        // which would be two if the type were ignored.
        add("supplier", "Sam Supplies", QVariant(), "0559998888", QVariant());

        const auto options = std::make_shared<ContactSearchOptions>();
        const ContactOptions *rows = options.get();
        // Empty text applies no filter but the type, so both customers come back.
        QCOMPARE(FormContactSelect::search(rows, "customer", "").size(), 2);
        const SelectOptions byMobile = FormContactSelect::search(rows, "customer", "0551");
        QCOMPARE(byMobile.size(), 1);
        QCOMPARE(byMobile.first().label, QStringLiteral("Samir"));
        // Only the end is compared, because the detail may open with an invisible direction mark
        // before the number.
        QVERIFY(byMobile.first().detail.endsWith("0551112222"));
        QCOMPARE(FormContactSelect::search(rows, "customer", "Foods").size(), 1);   // business name
        QCOMPARE(FormContactSelect::search(rows, "supplier", "Sam").size(), 1);
        QCOMPARE(FormContactSelect::search(rows, "customer", "Sam").size(), 1);

        // A select built without options of its own uses the installed ones, so this comes before
        // the constructor.
        ContactOptions::install(options);
        FormContactSelect select("customer_id");
        QSignalSpy announced(&select, &FormSelect::selected);
        select.setValue(huda);
        QCOMPARE(select.currentLabel(), QStringLiteral("Huda"));
        // Setting the value by code announces the selected contact once, just as a pick does.
        QCOMPARE(announced.count(), 1);
        QVERIFY(select.shownOptions().first().detail.endsWith("011445566"));   // the phone without a mobile
        // The installed options are shared by the process, so they are withdrawn before the test
        // data they read from goes away.
        ContactOptions::install(nullptr);
    }

    // The kit widget asks its ContactOptions and nothing else: no database is open here.
    void contact_select_reads_only_its_options()
    {
        // Answers with fixed rows and writes down each question, so the test can see what the
        // select asked for. The list is mutable because both overrides are const.
        struct Recorded : ContactOptions
        {
            mutable QStringList asked;
            SqlRows search(const QString &type, const QString &text) const override
            {
                asked << type + QLatin1Char(':') + text;
                // The empty name is deliberate input: it makes the label fall back to the business
                // name.
                return {rowOf({{"id", 7}, {"name", QString()}, {"business_name", "Acme"}, {"mobile", "0500"}})};
            }
            std::optional<SqlRow> find(const QVariant &id) const override
            {
                asked << QStringLiteral("find:") + id.toString();
                // Returns the id it was asked for, so the resolved option matches the value set on
                // the select.
                return rowOf({{"id", id}, {"name", "Acme"}, {"mobile", QVariant()}, {"phone", QVariant()}});
            }
        };
        const auto options = std::make_shared<Recorded>();
        // These options go in through the constructor, so nothing has to be installed or withdrawn
        // here.
        FormContactSelect select("supplier_id", "supplier", options);
        select.setValue(8); // not among the first rows: resolved by id
        QCOMPARE(select.currentLabel(), QStringLiteral("Acme"));
        // The type, a colon and no text: the entry left by the search for the first rows.
        QVERIFY(options->asked.contains("supplier:"));
        QVERIFY(options->asked.contains("find:8"));
        const SelectOptions shown = FormContactSelect::search(options.get(), "supplier", "x");
        QCOMPARE(shown.first().label, QStringLiteral("Acme"));   // the business name without a name
    }

    // Two customers of one name are told apart in the drop-down: each option shows the whole
    // name and, in small grey text under it, the mobile or else the phone, read left to right
    // in either language.
    void contact_picker_shows_name_and_number_data()
    {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::newRow("ar") << Qt::RightToLeft;
        QTest::newRow("en") << Qt::LeftToRight;
    }

    void contact_picker_shows_name_and_number()
    {
        QFETCH(Qt::LayoutDirection, direction);
        TestDataDir dir;
        MigrationRunner::migrate();
        // Fixes the theme, so the muted colour compared below and the saved picture do not depend
        // on an earlier setting.
        ThemeManager::apply(QStringLiteral("aura"), QStringLiteral("emerald"), QStringLiteral("light"));
        // Set on the application as well as on the window, and put back to left to right at the
        // end for the tests that follow.
        QGuiApplication::setLayoutDirection(direction);
        const QString name = QString::fromUtf8("محمد");
        // This contact has both numbers and must show the mobile; the second has only a phone and
        // must show that. The shared name leaves the number as the only difference.
        QueryBuilder::table("contacts").insert({{"type", "customer"}, {"name", name}, {"mobile", "+966 50 111 2233"}, {"phone", "011 400 5000"}});
        QueryBuilder::table("contacts").insert({{"type", "customer"}, {"name", name}, {"phone", "011 445 5667"}});
        ContactOptions::install(std::make_shared<ContactSearchOptions>());
        QWidget window;
        window.setLayoutDirection(direction);
        auto *column = new QVBoxLayout(&window);
        auto *select = new FormContactSelect("customer_id");
        column->addWidget(select);
        window.resize(420, 120);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        select->showPopup();
        SelectPopup *popup = select->popup();
        QTRY_VERIFY(popup->isVisible());
        QListWidget *list = popup->list();
        QCOMPARE(list->count(), 2);
        QStringList numbers;
        for (int i = 0; i < list->count(); ++i) {
            // The cast gives null when an option has no row widget of this type, and the check
            // below then stops before the pointer is used.
            auto *row = qobject_cast<SelectOptionRow *>(list->itemWidget(list->item(i)));
            QVERIFY2(row, "the option shows its name and its number on lines of their own");
            QVERIFY(row->isVisible());
            QLabel *label = row->labelLine();
            QLabel *detail = row->detailLine();
            QCOMPARE(label->text(), name);
            // Whole: the line is as wide as its text, and the row as tall as its two lines.
            QVERIFY(label->width() >= label->fontMetrics().horizontalAdvance(name));
            QVERIFY(detail->width() >= detail->fontMetrics().horizontalAdvance(detail->text()));
            QVERIFY(list->visualItemRect(list->item(i)).height() >= label->sizeHint().height() + detail->sizeHint().height());
            QVERIFY(detail->isVisible());
            // A QFont reports -1 for the unit it was not set in. Two fonts set in points tie at -1
            // pixels and are decided by the point size, and the other way round.
            QVERIFY(detail->font().pixelSize() < label->font().pixelSize() || detail->font().pointSizeF() < label->font().pointSizeF());
            QCOMPARE(detail->palette().color(QPalette::WindowText), UiTheme::colors().muted);
            // Left to right as the number is written, at the start of the reading side.
            QCOMPARE(detail->layoutDirection(), Qt::LeftToRight);
            // The label itself runs left to right, so Qt does not mirror its alignment. The
            // reading start therefore has to be the real side: right for Arabic, left for English.
            const bool onReadingStart = direction == Qt::RightToLeft ? detail->alignment().testFlag(Qt::AlignRight)
                                                                     : detail->alignment().testFlag(Qt::AlignLeft);
            QVERIFY(onReadingStart);
            // Removes the invisible left-to-right mark, which would make equal-looking numbers
            // differ.
            numbers << QString(detail->text()).remove(QChar(0x200E));
        }
        // Two rows with the same name have no order to rely on, so the numbers are sorted; "+"
        // comes before "0".
        numbers.sort();
        QCOMPARE(numbers, QStringList({"+966 50 111 2233", "011 445 5667"}));
        // The row's tag is part of the picture's name, so the second direction does not overwrite
        // the first.
        QVERIFY(Screenshots::save(Screenshots::grab(popup), QStringLiteral("contact-picker-") + QTest::currentDataTag()));
        popup->hide();
        ContactOptions::install(nullptr);
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    }

    void date_range_apply_with_only_a_start()
    {
        DateRangeField field;
        QSignalSpy changed(&field, &DateRangeField::valueChanged);
        field.openPicker();
        field.pickDay(QDate(2026, 3, 4));
        // Applying after a single pick is allowed: the value is still a pair, with a null end.
        field.apply();
        QCOMPARE(changed.count(), 1);
        const QVariantList range = field.value().toList();
        QCOMPARE(range.size(), 2);
        QCOMPARE(range.at(0).toDate(), QDate(2026, 3, 4));
        QVERIFY(range.at(1).isNull());
        // A range with only a start filters that one day. The upper bound runs to 23:59:59, so
        // records with a time later on 4 March still fall inside.
        const auto bounds = dateRangeFilter(field.value().toList());
        QCOMPARE(bounds->from, QStringLiteral("2026-03-04"));
        QCOMPARE(bounds->to, QStringLiteral("2026-03-04 23:59:59"));

        field.openPicker();
        // After reopening, the first pick starts a new range instead of closing the earlier one,
        // so the result is 6 to 9 March and nothing of the 4th remains.
        field.pickDay(QDate(2026, 3, 6));
        field.pickDay(QDate(2026, 3, 9));
        field.apply();
        QCOMPARE(DateRangeField::display(field.value()), QStringLiteral("2026-03-06 - 2026-03-09"));
        field.clear();
        QVERIFY(field.value().isNull());
        // Two applies and one clear make three signals; opening the picker and picking days send
        // none.
        QCOMPARE(changed.count(), 3);
    }

    void note_saves_trimmed_text_or_null()
    {
        NoteButton button;
        button.setValue("old");
        QSignalSpy changed(&button, &NoteButton::valueChanged);
        // openEditor() returns while the dialog is still open, which lets the test type into it.
        QDialog *dialog = button.openEditor();
        auto *edit = dialog->findChild<QPlainTextEdit *>("noteText");
        QCOMPARE(edit->toPlainText(), QStringLiteral("old"));
        edit->clear();
        QTest::keyClicks(edit, "  hello");
        QTest::keyClick(edit, Qt::Key_Return);            // Enter alone adds a line
        QVERIFY(dialog->isVisible());
        QTest::keyClicks(edit, "world  ");
        QTest::keyClick(edit, Qt::Key_Return, Qt::ControlModifier);   // Ctrl+Enter saves
        QCOMPARE(changed.count(), 1);
        // Only the outer spaces are trimmed from "  hello", the new line and "world  "; the line
        // break inside stays.
        QCOMPARE(button.value().toString(), QStringLiteral("hello\nworld"));
        QVERIFY(button.hasNote());

        // Both pointers are fetched again, so nothing relies on the first dialog being reused.
        dialog = button.openEditor();
        edit = dialog->findChild<QPlainTextEdit *>("noteText");
        // Spaces and a line break trim down to nothing, which is stored as null and not as an
        // empty text, so hasNote() turns false.
        edit->setPlainText("   \n  ");
        dialog->findChild<QPushButton *>("noteSave")->click();
        QVERIFY(button.value().isNull());
        QVERIFY(!button.hasNote());
    }

    void note_is_limited()
    {
        NoteButton button;
        QDialog *dialog = button.openEditor();
        auto *edit = dialog->findChild<QPlainTextEdit *>("noteText");
        // The limit also holds for text set in one go: of 600 characters 500 remain.
        edit->setPlainText(QString(600, QLatin1Char('x')));
        QCOMPARE(edit->toPlainText().size(), 500);
        // Cancel drops what the editor holds, so the button keeps the null value it started with.
        dialog->findChild<QPushButton *>("noteCancel")->click();
        QVERIFY(button.value().isNull());
    }
};

QTEST_MAIN(TestFormKit)
#include "tst_FormKit.moc"
