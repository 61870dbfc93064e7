/*
 * Opens the menu's routes one after another in a single 1366 by 768 window, once per language, and
 * collects what looks wrong as lines of text. The helpers at the top each read a widget tree and
 * return the texts or titles at issue; the test puts the route's name before them and adds them to
 * one list. That list is judged after the last route, so a fault on one page does not hide those
 * on the next. Sign-in and settings come before the menu is read, because the routes are taken
 * from that session. A page's "Add New" dialog goes through similar checks and is rejected before
 * the next route.
 */
#include "app/i18n/Translator.h"
#include "app/shell/MenuModel.h"
#include "app/shell/ui/layout/DashboardLayout.h"
#include "app/shell/ui/root/SubsystemPages.h"
#include "MenuRoutes.h"
#include "support/HeaderTitles.h"
#include "support/ScreenFixture.h"
#include "support/Screenshots.h"
#include "support/WidgetTestCase.h"

#include <QAbstractButton>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QtTest>

namespace {

// Latin that an Arabic screen may show: the product's name, formats, key names.
QString withoutAllowedLatin(QString text)
{
    // Word boundaries on both sides let whole words through and nothing longer: "A4" is removed
    // but "A45" stays, "Excel" is removed but "Excels" stays.
    static const QRegularExpression allowed(
        QStringLiteral("\\b(QUVENDA|Quvenda|KB|MB|Excel|PDF|QR|GPS|XLSX|CSV|SKU|OpenStreetMap|WhatsApp|Ctrl|Shift|Alt|Enter|Esc|"
                       "Space|Tab|Del|Delete|Backspace|Home|End|PgUp|PgDn|F\\d{1,2}|A\\d|[A-Z])\\b"));
    text.remove(allowed);
    return text;
}

bool hasLatin(const QString &text)
{
    static const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
    // Judges what is left after the allowed words are gone: "PDF" leaves nothing and passes, while
    // "Save PDF" leaves "Save " and counts as Latin.
    return latin.match(withoutAllowedLatin(text)).hasMatch();
}

// What `root` shows the user: labels, buttons, placeholders and table headers.
QStringList shownTexts(const QWidget *root)
{
    QStringList texts;
    // isVisibleTo() asks about visibility relative to `root`, so a hidden parent above it does not
    // matter. A text that opens with a tag is left out, since its tag names would count as Latin
    // letters.
    for (const QLabel *label : root->findChildren<QLabel *>())
        if (label->isVisibleTo(root) && !label->text().startsWith(QLatin1Char('<')))
            texts << label->text();
    for (const QAbstractButton *button : root->findChildren<QAbstractButton *>())
        if (button->isVisibleTo(root))
            texts << button->text();
    for (const QLineEdit *edit : root->findChildren<QLineEdit *>())
        if (edit->isVisibleTo(root))
            texts << edit->placeholderText();
    // Titles come from the model and not from the header, so those of hidden columns are read as
    // well.
    for (const QTableView *view : root->findChildren<QTableView *>())
        if (view->isVisibleTo(root) && view->model())
            for (int i = 0; i < view->model()->columnCount(); ++i)
                texts << view->model()->headerData(i, Qt::Horizontal).toString();
    return texts;
}

// Buttons of `root` that reach past the side of `window`.
QStringList buttonsOutside(const QWidget *root, const QWidget *window)
{
    QStringList outside;
    for (const QAbstractButton *button : root->findChildren<QAbstractButton *>()) {
        // A button scrolled out of its viewport has no visible region, and its place says nothing
        // about the window's sides.
        if (!button->isVisible() || button->visibleRegion().isEmpty() || button->width() == 0)
            continue;
        // mapTo() needs `window` to be an ancestor of the button; a dialog may be passed as both
        // arguments.
        const QRect placed(button->mapTo(window, QPoint()), button->size());
        // right() is the last pixel inside, hence the `>=`: in a window of 1366 px a button of 100
        // px at x 1266 ends at 1365 and passes, at x 1267 it ends at 1366 and is reported.
        if (placed.left() < 0 || placed.right() >= window->width())
            outside << (button->text().isEmpty() ? button->objectName() : button->text());
    }
    return outside;
}

// Header sections narrower than their title.
QStringList clippedHeaders(const QWidget *root)
{
    QStringList clipped;
    for (const QTableView *view : root->findChildren<QTableView *>()) {
        if (!view->isVisible() || !view->model() || view->horizontalHeader()->isHidden())
            continue;
        const QHeaderView *header = view->horizontalHeader();
        for (int i = 0; i < header->count(); ++i) {
            // A hidden section has size 0 and would be reported as clipped whatever its title.
            if (header->isSectionHidden(i))
                continue;
            const QString title = view->model()->headerData(i, Qt::Horizontal).toString();
            // The 8 px leave room around the text: a title 60 px wide needs a section of at least
            // 68 px.
            if (!title.isEmpty() && header->sectionSize(i) < header->fontMetrics().horizontalAdvance(title) + 8)
                clipped << title;
        }
    }
    return clipped;
}

} // namespace

// Every route of the menu on a laptop's screen, in both languages, with every feature on:
// the page does not scroll sideways, its buttons are in the window, its table headers are
// whole and no two read alike, and the Arabic screen shows no English but names, codes and
// the Latin it uses.
class RouteSweepTest : public WidgetTestCase
{
    Q_OBJECT

private slots:
    // QtTest runs this once before the first data row, so both languages share the one
    // registration.
    void initTestCase() { registerSubsystemPages(); }

    void everyRoute_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("ar") << "ar";
        QTest::newRow("en") << "en";
    }

    void everyRoute()
    {
        QFETCH(QString, locale);
        ScreenFixture fixture(locale);
        fixture.signInOnboardedAdmin(locale == "ar" ? QString::fromUtf8("سارة أحمد") : QStringLiteral("Sara Ahmed"));
        SettingStore &settings = fixture.session->settings();
        for (const char *key : {"allow_tables", "allow_delivery", "allow_marketers", "allow_representatives", "allow_partners",
                                "allow_installment_plans", "allow_payment_deferred", "allow_payment_card", "allow_payment_transfer",
                                "allow_tax", "allow_expiry", "allow_units", "allow_brand", "allow_warranty", "allow_barcode",
                                "allow_sku", "allow_digital_scale", "allow_shift", "allow_modifier", "allow_category"})
            settings.set(key, true);
        settings.load(true);
        QWidget *window = &fixture.show(QSize(1366, 768));
        const QStringList routes = menuRoutes(*fixture.session);
        // With an empty list the loop below would find no faults and the test would pass without
        // opening a page.
        QVERIFY(routes.size() > 20);
        QStringList faults;
        for (const QString &route : routes) {
            if (!fixture.session->router().push(route)) {
                faults << route + QStringLiteral(": no page");
                continue;
            }
            QTest::qWait(60);
            // A dialog left open here would also be taken for the "Add New" dialog further down,
            // where the loop goes through the visible dialogs without asking who opened them.
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *dialog = qobject_cast<QDialog *>(top); dialog && dialog->isVisible())
                    dialog->reject(); // a gate's prompt
            QApplication::processEvents();
            QWidget *page = fixture.view->page();
            if (!page)
                continue;
            Screenshots::save(Screenshots::grab(window), QStringLiteral("sweep-%1-%2").arg(locale, route));
            if (auto *content = page->findChild<QScrollArea *>(QStringLiteral("contentArea")))
                if (content->horizontalScrollBar()->isVisible())
                    faults << route + QStringLiteral(": scrolls sideways");
            for (const QString &button : buttonsOutside(page, window))
                faults << route + QStringLiteral(": button outside the window: ") + button;
            for (const QString &title : clippedHeaders(page))
                faults << route + QStringLiteral(": clipped header: ") + title;
            for (const QString &title : headertitles::repeatedIn(*page))
                faults << route + QStringLiteral(": two columns titled ") + title;
            // The check makes sense in Arabic alone; on the English screen nearly any text would
            // be reported.
            if (locale == QLatin1String("ar"))
                for (const QString &text : shownTexts(page))
                    if (hasLatin(text))
                        faults << route + QStringLiteral(": English on the Arabic screen: ") + text;
            // The page's "Add New" dialog: inside the screen, its buttons inside it.
            QAbstractButton *addNew = nullptr;
            // The label is compared with its translation, so the search works in both languages.
            // The loop does not stop at a match: with several such buttons the last one is
            // clicked.
            for (QAbstractButton *button : page->findChildren<QAbstractButton *>())
                if (button->isVisible() && button->isEnabled() && button->text().trimmed() == t("Add New"))
                    addNew = button;
            if (!addNew)
                continue;
            // The click has to return while the dialog is still open; with a dialog that blocked
            // in its own event loop, the checks and the reject() below would not be reached.
            addNew->click();
            QTest::qWait(60);
            for (QWidget *top : QApplication::topLevelWidgets()) {
                auto *dialog = qobject_cast<QDialog *>(top);
                if (!dialog || !dialog->isVisible())
                    continue;
                const QString name = route + QStringLiteral(" / ") + dialog->windowTitle();
                Screenshots::save(Screenshots::grab(dialog), QStringLiteral("sweep-%1-%2-dialog").arg(locale, route));
                // frameGeometry() includes the window's frame, so a title bar past the edge counts
                // too.
                if (!dialog->screen()->availableGeometry().contains(dialog->frameGeometry()))
                    faults << name + QStringLiteral(": past the screen");
                // The dialog is its own reference here: buttons are measured against its width and
                // not against the main window's.
                for (const QString &button : buttonsOutside(dialog, dialog))
                    faults << name + QStringLiteral(": button outside the dialog: ") + button;
                for (const QString &title : clippedHeaders(dialog))
                    faults << name + QStringLiteral(": clipped header: ") + title;
                for (const QString &title : headertitles::repeatedIn(*dialog))
                    faults << name + QStringLiteral(": two columns titled ") + title;
                if (locale == QLatin1String("ar"))
                    for (const QString &text : shownTexts(dialog))
                        if (hasLatin(text))
                            faults << name + QStringLiteral(": English on the Arabic screen: ") + text;
                dialog->reject();
            }
            QApplication::processEvents();
        }
        // The same text in two labels of one page gives one line; equal texts on different routes
        // stay apart, because the route is part of the line.
        faults.removeDuplicates();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(RouteSweepTest)
#include "tst_RouteSweep.moc"
