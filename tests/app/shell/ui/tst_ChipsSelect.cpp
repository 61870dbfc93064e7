/*
 * Drives one chips field through options, held-back ids and values, then compares three views of
 * it: the value list, the chips drawn and the choices still offered. The value is an ordered list
 * without repeats. Chips follow that order, except that ids with no option are drawn first.
 */
#include "app/shell/ui/ChipFlow.h"
#include "app/shell/ui/FormChipsSelect.h"
#include "app/shell/ui/SelectPopup.h"
#include "support/Screenshots.h"
#include "support/WidgetTestCase.h"

#include <QLabel>
#include <QListWidget>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

namespace {

SelectOptions kitchenCategories()
{
    return {{1, "Drinks", {}, {}}, {2, "Grill", {}, {}}, {3, "Desserts", {}, {}}, {4, "Salads", {}, {}}};
}

// Reads the texts from the chip widgets, not from the value, so it shows what was really drawn. It
// relies on each chip holding a QLabel.
QStringList chipLabels(FormChipsSelect &field)
{
    QStringList labels;
    for (QWidget *chip : field.chips()->chips())
        labels.append(chip->findChild<QLabel *>()->text());
    return labels;
}

} // namespace

// The chips field: what it offers, what it keeps, and removal from a chip's own button.
class TestChipsSelect : public WidgetTestCase
{
    Q_OBJECT

private slots:
    void offersNeitherChosenNorHeldBack()
    {
        FormChipsSelect field("category_ids");
        field.setOptions(kitchenCategories());
        // Of the four options, 2 and 3 are chosen and 3 is also held back, which leaves 1 and 4 to
        // offer.
        field.setHeldBack({3});
        field.setValue(QVariantList{2, 3, 2});
        // A held-back value already chosen stays; repeats collapse.
        QCOMPARE(field.value().toList(), (QVariantList{2, 3}));
        QStringList offered;
        for (const SelectOption &option : field.offeredOptions())
            offered.append(option.label);
        QCOMPARE(offered, (QStringList{"Drinks", "Salads"}));
        field.showPopup();
        QCOMPARE(field.popup()->list()->count(), 2);
        field.popup()->hide();
    }

    void unknownIdsComeFirstAsNumbers()
    {
        FormChipsSelect field("category_ids");
        field.setOptions(kitchenCategories());
        // No option has id 9. It is kept and drawn as "#9", so an unknown id is not lost silently.
        field.setValue(QVariantList{1, 9});
        QCOMPARE(chipLabels(field), (QStringList{"#9", "Drinks"}));
        QVERIFY(!field.isEmptyValue());
        field.setValue(QVariantList());
        QVERIFY(field.isEmptyValue());
    }

    void chipButtonRemovesItsValue()
    {
        FormChipsSelect field("category_ids");
        field.setOptions(kitchenCategories());
        field.setValue(QVariantList{1, 2, 4});
        field.resize(360, 120);
        field.show();
        QSignalSpy edited(&field, &FormField::edited);
        // Index 1 is the chip of id 2, "Grill".
        QToolButton *remove = field.chips()->chips().at(1)->findChild<QToolButton *>();
        QTest::mouseClick(remove, Qt::LeftButton);
        QCOMPARE(field.value().toList(), (QVariantList{1, 4}));
        QCOMPARE(edited.count(), 1);
        // Removed widgets are freed through deferred deletion, which needs an event loop pass;
        // flushing it here clears them before the labels are read.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(chipLabels(field), (QStringList{"Drinks", "Salads"}));
        // Choosing in the list adds at the end, once.
        emit field.popup()->chosen(kitchenCategories().at(2));
        emit field.popup()->chosen(kitchenCategories().at(2));
        QCOMPARE(field.value().toList(), (QVariantList{1, 4, 3}));
    }

    void chipsWrapInNarrowFields_data()
    {
        QTest::addColumn<QString>("direction");
        QTest::newRow("ltr") << "ltr";
        QTest::newRow("rtl") << "rtl";
    }

    void chipsWrapInNarrowFields()
    {
        QFETCH(QString, direction);
        FormChipsSelect field("category_ids");
        field.setLayoutDirection(direction == "rtl" ? Qt::RightToLeft : Qt::LeftToRight);
        field.setOptions(kitchenCategories());
        field.setValue(QVariantList{1, 2, 3, 4});
        field.resize(220, 200);
        field.show();
        // Lets the pending layout run; before that the chip positions mean nothing.
        QApplication::processEvents();
        const QList<QWidget *> chips = field.chips()->chips();
        QVERIFY(chips.last()->y() > chips.first()->y());   // wrapped to a second row
        for (QWidget *chip : chips)
            QVERIFY(field.chips()->rect().contains(chip->geometry()));
        // Right to left, the first chip must sit furthest right.
        if (direction == "rtl")
            QVERIFY(chips.first()->geometry().right() > chips.at(1)->geometry().right());
        QVERIFY(Screenshots::save(Screenshots::grab(&field), "chips-select-" + direction));
    }
};

// Widgets need a QApplication, which this main creates.
QTEST_MAIN(TestChipsSelect)
#include "tst_ChipsSelect.moc"
