/*
 * Brings screens up in Arabic and fails with a list of the texts that have letters but no Arabic.
 * Each test gathers texts with visibleTexts, filters them through untranslated and adds what is
 * left to one list, which is checked only at the end so that a run reports everything it found.
 * The first test walks a fixed table of shell screens, the second takes its rows from the router's
 * own route table, and the third opens the tools drawer and two dialogs directly.
 */
#include "support/ScreenFixture.h"

#include "app/rules/SettingKeys.h"
#include "app/shell/ui/root/SubsystemPages.h"

#include "app/shell/ui/layout/UserMenuButton.h"
#include "app/shell/ui/theme/ToolsDrawer.h"
#include "app/shell/ui/ConfirmDialog.h"
#include "app/shell/ui/DialogShow.h"
#include "app/shell/ui/ElidedLabel.h"

#include <QAbstractButton>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QTableView>
#include <QTextDocument>
#include <QtTest>

namespace {

// Names that read the same in every language (the clock's AM/PM marker too).
const QStringList Brands{QStringLiteral("QUVENDA"), QStringLiteral("Quvenda"), QStringLiteral("English"),
                         QStringLiteral("AM"), QStringLiteral("PM")};

// Removes markup so that tag names are not taken for words: "<b>7</b>" would count as having the
// letter b, while its plain form "7" has none.
QString plain(const QString &text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText();
}

// Every text a user sees on `root` and its visible children.
QStringList visibleTexts(QWidget *root)
{
    QStringList texts;
    const auto add = [&](const QString &text) {
        const QString shown = plain(text).trimmed();
        if (!shown.isEmpty())
            texts.append(shown);
    };
    // findChildren searches all levels but leaves out root itself, so root is added by hand.
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    widgets.prepend(root);
    for (QWidget *widget : std::as_const(widgets)) {
        // Visibility is judged relative to root, so children hidden inside it, such as those on a
        // closed tab, are skipped. Root is kept whatever the answer.
        if (!widget->isVisibleTo(root) && widget != root)
            continue;
        // Tested before QLabel so that a widget that is both adds its full text once, not a
        // shortened form as well.
        if (auto *elided = qobject_cast<ElidedLabel *>(widget))
            add(elided->fullText());
        else if (auto *label = qobject_cast<QLabel *>(widget))
            add(label->text());
        // Entries of a menu parented to the button are read without opening it. Separators have no
        // text and are dropped by add; submenus are not entered.
        if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
            add(button->text());
            if (auto *menu = button->findChild<QMenu *>())
                for (QAction *action : menu->actions())
                    add(action->text());
        }
        if (auto *edit = qobject_cast<QLineEdit *>(widget))
            add(edit->placeholderText());
        // Header texts belong to the model and not to child labels, so the widget search alone
        // would miss them. Every column is read, hidden ones included.
        if (auto *table = qobject_cast<QTableView *>(widget); table && table->model())
            for (int column = 0; column < table->model()->columnCount(); ++column)
                add(table->model()->headerData(column, Qt::Horizontal).toString());
    }
    return texts;
}

// A text passes when it holds Arabic, holds no letter at all (numbers, times, symbols), is
// a value the test put in, a file path (an example path in a field), or is a listed brand.
QStringList untranslated(const QStringList &texts, const QStringList &userValues)
{
    static const QRegularExpression arabic(QStringLiteral("[\\x{0600}-\\x{06FF}]"));
    static const QRegularExpression letter(QStringLiteral("\\p{L}"));
    // Matches a drive or root path followed directly by a non-space character: "C:\data" and
    // "/home" match, a lone "/" does not.
    static const QRegularExpression path(QStringLiteral("^([A-Za-z]:\\\\|/)\\S"));
    QStringList missing;
    for (const QString &text : texts) {
        // Brands are cut from a copy as whole words, in exact case. "10:30 AM" becomes "10:30 ",
        // which has no letters and passes, while "AMOUNT" keeps its AM because no word boundary
        // follows it. The untouched text is what gets reported.
        QString rest = text;
        for (const QString &brand : Brands)
            rest.replace(QRegularExpression(QStringLiteral("\\b%1\\b").arg(brand)), QString());
        // One character from the Arabic range is enough, so a sentence mixing Arabic with Latin
        // words passes.
        if (arabic.match(text).hasMatch() || !letter.match(rest).hasMatch() || path.match(text).hasMatch())
            continue;
        // Containing a user value is enough, so "Sara Ahmed (admin)" passes without being listed
        // in that exact form.
        if (std::any_of(userValues.begin(), userValues.end(), [&](const QString &value) { return text.contains(value); }))
            continue;
        missing.append(text);
    }
    // Removes repeats within this call only; callers that join several results can still list a
    // text twice.
    missing.removeDuplicates();
    return missing;
}

} // namespace

// Every built screen, in Arabic, shows no text without an Arabic entry.
class ScreenLanguageTest : public QObject
{
    Q_OBJECT

private slots:
    void screensShowOnlyArabic_data()
    {
        QTest::addColumn<QString>("route");
        // The width column matters as much as the state: the "home" route appears twice, at 1280
        // and at 600, because the frame shows a different menu at each.
        QTest::addColumn<int>("user"); // 0 none; 1 signed-in owner of a set-up shop; 2 signed in before set-up; 3 signed out
        QTest::addColumn<int>("width");
        QTest::newRow("registration") << "register" << 0 << 800;
        QTest::newRow("sign-in") << "login" << 3 << 1280;
        QTest::newRow("forgot password") << "forgot-password" << 3 << 1280;
        QTest::newRow("welcome") << "welcome" << 2 << 1280;
        QTest::newRow("dashboard, menu bar") << "home" << 1 << 1280;
        QTest::newRow("dashboard, bottom bar") << "home" << 1 << 600;
        QTest::newRow("tile menu") << "menu.index" << 1 << 600;
        QTest::newRow("profile") << "profile" << 1 << 1280;
    }

    void screensShowOnlyArabic()
    {
        QFETCH(QString, route);
        QFETCH(int, user);
        QFETCH(int, width);
        ScreenFixture fixture(QStringLiteral("ar"));
        const QString name = QStringLiteral("Sara Ahmed");
        // The account state has to be in place before the view is shown, since the router's guards
        // pick the screen from it. With no account the registration opens, an account alone leads
        // to sign-in, and a signed-in user of a shop not yet set up is held on the welcome page.
        if (user == 1) {
            fixture.signInOnboardedAdmin(name);
        } else if (user == 2) {
            ScreenFixture::addUser("admin", "secret1", true, {}, name);
            fixture.session->auth().login("admin", "secret1");
        } else if (user == 3) {
            ScreenFixture::addUser("admin", "secret1", true, {}, name);
        }
        fixture.show(QSize(width, 800));
        // Pushes only when the guards have not already landed on the wanted route. The comparison
        // below then fails if a guard sent the push elsewhere, so the wrong page is never checked
        // under this row's name.
        if (fixture.session->router().current().name != route)
            fixture.session->router().push(route);
        QApplication::processEvents();
        QCOMPARE(fixture.session->router().current().name, route);
        QWidget *page = fixture.view->page();
        QVERIFY(page);
        const QStringList userValues{name, QStringLiteral("admin"), QStringLiteral("SA")};
        QStringList missing = untranslated(visibleTexts(page), userValues);
        // The opened menu is a window of its own, so it is looked for among the top-level widgets.
        // The fixture's view is left out because its page has already been read.
        if (auto *userButton = page->findChild<UserMenuButton *>()) {
            userButton->click();
            QApplication::processEvents();
            for (QWidget *popup : QApplication::topLevelWidgets())
                if (popup->isVisible() && popup != fixture.view.get())
                    missing += untranslated(visibleTexts(popup), userValues);
        }
        QVERIFY2(missing.isEmpty(), qPrintable("no Arabic for: " + missing.join(" | ")));
    }

    // Every business page of the menu, opened by a signed-in owner of a shop that has every
    // feature switched on, and the dialogs its "Add New" opens.
    void businessPagesShowOnlyArabic_data()
    {
        QTest::addColumn<QString>("route");
        static bool registered = false;
        // Registration has to come before the loop, which reads the route table to make the rows.
        // The static flag keeps a repeated call from registering the pages twice.
        if (!registered) {
            registerSubsystemPages();
            registered = true;
        }
        const QSet<QString> shell{"register", "login", "forgot-password", "reset-password", "welcome", "home", "menu.index", "profile"};
        // Keeps routes that need a sign-in, do not redirect and can be opened by name alone. A
        // path such as "orders/:id" is left out because the test has no id to fill in.
        for (const RouteDef &route : Router::routes()) {
            if (route.auth != RouteAuth::Required || !route.redirectTo.isEmpty() || route.path.contains(QLatin1Char(':')) ||
                shell.contains(route.name))
                continue;
            QTest::newRow(qPrintable(route.name)) << route.name;
        }
    }

    void businessPagesShowOnlyArabic()
    {
        QFETCH(QString, route);
        ScreenFixture fixture(QStringLiteral("ar"));
        const QString name = QStringLiteral("Sara Ahmed");
        fixture.signInOnboardedAdmin(name);
        SettingStore &settings = fixture.session->settings();
        // Switched on before the view is shown and the route pushed, so that both already see the
        // features as enabled.
        for (const QString &key : SettingKeys::BOOLEAN_SETTINGS())
            if (key.startsWith(QLatin1String("allow_")))
                settings.set(key, true);
        fixture.show(QSize(1366, 768));
        fixture.session->router().push(route);
        QApplication::processEvents();
        // Unlike the shell screens test, landing elsewhere skips the row instead of failing it,
        // because the rows come from the route table and not from a list of pages known to open.
        if (fixture.session->router().current().name != route)
            QSKIP("the route sends this user elsewhere");
        QWidget *page = fixture.view->page();
        QVERIFY(page);
        const QStringList userValues{name, QStringLiteral("admin"), QStringLiteral("SA")};
        QStringList missing = untranslated(visibleTexts(page), userValues);
        // The page's create dialog, where it has one.
        for (QAbstractButton *button : page->findChildren<QAbstractButton *>()) {
            // The button is recognised by its translated text, so the lookup goes through t() as
            // the page does. Only the first usable match is clicked, and the loop ends after it,
            // so no button pointer from the list is used once the click may have changed the page.
            if (!button->isVisible() || !button->isEnabled() || button->text() != t(QStringLiteral("Add New")))
                continue;
            button->click();
            QApplication::processEvents();
            // click() has to return before this loop can run, so it counts on the dialog opening
            // without blocking. topLevelWidgets gives a copy of the list, which makes closing a
            // dialog inside the loop harmless to the iteration.
            for (QWidget *top : QApplication::topLevelWidgets())
                if (top->isVisible() && qobject_cast<QDialog *>(top)) {
                    missing += untranslated(visibleTexts(top), userValues);
                    top->close();
                }
            break;
        }
        QVERIFY2(missing.isEmpty(), qPrintable("no Arabic for: " + missing.join(" | ")));
    }

    void toolsAndKitDialogsShowOnlyArabic()
    {
        ScreenFixture fixture(QStringLiteral("ar"));
        // Declared first so that it outlives the drawer and the dialog built on it. A Qt parent
        // destroyed earlier would delete children that live on the stack.
        QWidget window;
        window.resize(1280, 800);
        window.show();
        ToolsDrawer drawer(&window, fixture.session->tool(), {});
        drawer.open();
        QApplication::processEvents();
        QStringList missing = untranslated(visibleTexts(&drawer), {});
        ConfirmDialog *confirm = ConfirmDialog::askDelete(&window, QStringLiteral("Item 7"), [] {});
        QApplication::processEvents();
        // The item name is listed as a user value because a label showing it alone would otherwise
        // be reported as untranslated.
        missing += untranslated(visibleTexts(confirm), {QStringLiteral("Item 7")});
        confirm->close();
        DialogShow show(t(QStringLiteral("Show Record")), &window);
        show.show();
        QApplication::processEvents();
        missing += untranslated(visibleTexts(&show), {});
        QVERIFY2(missing.isEmpty(), qPrintable("no Arabic for: " + missing.join(" | ")));
    }
};

QTEST_MAIN(ScreenLanguageTest)
#include "tst_ScreenLanguage.moc"
