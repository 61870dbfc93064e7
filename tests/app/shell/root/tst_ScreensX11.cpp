/*
 * Shows the program's main window maximised on an X server and walks the menu's routes in Arabic
 * and English, looking for layout faults. main() starts the server before the application, and the
 * test is skipped if that fails. everyRoute() fills a database through a short session of its own,
 * then lets PageRoot boot on what that session left. For a route, checkPage() judges the page and
 * hands the floating buttons to checkFloating(), while checkDialogs() waits for, judges and closes
 * the dialogs that a click or a row's action opened. The checks add to one list of faults, which
 * fails the test after the last route.
 */
#include "MenuRoutes.h"
#include "app/data/MigrationRunner.h"
#include "app/data/QueryBuilder.h"
#include "app/i18n/Translator.h"
#include "app/pos/TillSession.h"
#include "app/pos/ui/TillPage.h"
#include "app/shell/AuthStore.h"
#include "app/shell/BcryptHasher.h"
#include "app/shell/LocalStorage.h"
#include "app/shell/MenuModel.h"
#include "app/shell/PageSession.h"
#include "app/shell/Router.h"
#include "app/shell/SettingStore.h"
#include "app/shell/ToolStore.h"
#include "app/shell/ui/DataTable.h"
#include "app/shell/ui/ElidedLabel.h"
#include "app/shell/ui/boot/LoaderOverlay.h"
#include "app/shell/ui/layout/AppLogo.h"
#include "app/shell/ui/layout/RouterView.h"
#include "app/shell/ui/root/PageRoot.h"
#include "app/shell/ui/theme/ToolsButton.h"
#include "support/FixedMotionPreference.h"
#include "support/Screenshots.h"
#include "support/TestDataDir.h"
#include "support/WidgetTestCase.h"
#include "support/X11Session.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QProcess>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTableView>
#include <QWindow>
#include <QtTest>

#include <functional>

namespace {

// The size of this run's screen (one X server a run; the build makes one test a size).
QSize screenSize()
{
    // The size arrives as text, width first: "1366x768" gives 1366 and 768. A missing part reads
    // as an empty string and becomes 0.
    const QStringList parts = QStringLiteral(QUVENDA_X11_SCREEN).split(QLatin1Char('x'));
    return {parts.value(0).toInt(), parts.value(1).toInt()};
}

// Written by main() before the test object exists and read by initTestCase(); false unless the
// server has started.
bool g_realServer = false;
// The reason main() got from the X session, printed with the skip.
QString g_whyNot;

QString hashOf(const QString &password)
{
    // Cost 4 is the lowest that bcrypt allows, 2^4 = 16 rounds, which keeps the seeding of the
    // user fast.
    static const BcryptHasher quick(4);
    return quick.hash(password);
}

// What a person calls a control: something to click, type into or read a figure from.
bool isControl(const QWidget *widget)
{
    // The last clause catches custom widgets that take the focus. Scroll areas take it too, but
    // they span whatever they show and a floating button would nearly always lie over one;
    // checkFloating() looks at the cells of item views instead. A disabled scroll bar has nothing
    // to scroll and is no control here.
    return qobject_cast<const QAbstractButton *>(widget) || qobject_cast<const QLineEdit *>(widget)
           || qobject_cast<const QComboBox *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget)
           || (qobject_cast<const QScrollBar *>(widget) && widget->isEnabled())
           || (widget->focusPolicy() != Qt::NoFocus && !qobject_cast<const QAbstractScrollArea *>(widget));
}

// Goes from what the user reads to what the code knows: the button's text, the accessible name,
// the object name, and at last the class name, so that a button with nothing but an icon can still
// be told apart in a fault.
QString nameOf(const QWidget *widget)
{
    if (auto *button = qobject_cast<const QAbstractButton *>(widget); button && !button->text().isEmpty())
        return button->text();
    if (!widget->accessibleName().isEmpty())
        return widget->accessibleName();
    return widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className()) : widget->objectName();
}

// The part of `widget` that shows on screen, in global coordinates; of a scroll bar, the
// groove its handle runs in.
QRect shownOnScreen(const QWidget *widget)
{
    // Within the widget itself: a drop shadow widens the region it paints.
    QRect shown = widget->visibleRegion().boundingRect() & widget->rect();
    // initFrom() fills in only what all widgets share, such as state and rectangle, so the range
    // and position are copied by hand before the style can work out the groove. The groove comes
    // in the bar's own coordinates, like `shown`, and can be cut with it directly.
    if (auto *bar = qobject_cast<const QScrollBar *>(widget)) {
        QStyleOptionSlider option;
        option.initFrom(bar);
        option.orientation = bar->orientation();
        option.minimum = bar->minimum();
        option.maximum = bar->maximum();
        option.sliderPosition = bar->sliderPosition();
        option.sliderValue = bar->value();
        option.pageStep = bar->pageStep();
        option.singleStep = bar->singleStep();
        shown &= bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarGroove, bar);
    }
    // A widget scrolled out of view gives a null rectangle. It intersects nothing, so callers can
    // compare it without asking first.
    if (shown.isEmpty())
        return {};
    return {widget->mapToGlobal(shown.topLeft()), shown.size()};
}

// Whether `layout` or one of the layouts it holds places `widget`.
bool laidOut(const QLayout *layout, const QWidget *widget)
{
    // Follows nested layouts but does not enter the widgets they place, so a grandchild inside a
    // placed widget is not found. checkDialogs() therefore asks about the dialog's direct
    // children.
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (item->widget() == widget || (item->layout() && laidOut(item->layout(), widget)))
            return true;
    }
    return false;
}

// Whether the window manager has framed `dialog`, asked of the X server itself: Qt learns
// the frame's extents from a later notice, which a loaded machine may never deliver in time.
bool framedOnServer(const QDialog *dialog)
{
    // xprop prints the property as "name = values" when it is set and a "not found" line
    // otherwise, so " = " tells the two apart. If xprop cannot be started or takes longer than 5
    // seconds, the answer is false and the dialog counts as not yet framed.
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(dialog->winId()), QStringLiteral("_NET_FRAME_EXTENTS")});
    return xprop.waitForFinished(5000) && xprop.readAllStandardOutput().contains(" = ");
}

} // namespace

// The whole program's window on a real X server with a window manager (openbox): every
// route of the menu, its "Add New" dialog and the dialogs of a row (details, edit,
// payments) in both languages. A button past the screen's edge, a page wider than the
// screen, a cut header or branch name, or the floating tools button over a control fails.
class ScreensX11Test : public WidgetTestCase
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everyRoute_data();
    void everyRoute();

private:
    void seed(const QString &locale);
    void checkPage(const QString &route, QStringList &faults);
    void checkFloating(const QString &route, QWidget *over, QStringList &faults);
    void checkDialogs(const QString &name, const QList<QDialog *> &before, QStringList &faults);
    QList<QDialog *> visibleDialogs() const;

    // Made and destroyed within one data row of everyRoute(); the check methods use it without a
    // null test and must be called in between.
    std::unique_ptr<PageRoot> m_root;
    // The language of the running row, kept for the names of the dialogs' screenshots.
    QString m_locale;
};

void ScreensX11Test::initTestCase()
{
    // A skip in initTestCase() skips the whole test class, so everyRoute() does not run without a
    // server.
    if (!g_realServer)
        QSKIP(qPrintable(g_whyNot));
    // The window manager's own notes on the client (no session manager) are not faults here.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("^(?!This plugin does not support|QStandardPaths: XDG_RUNTIME_DIR"
                                                           "|PulseAudioService: |qt\\.qpa\\.xcb)")));
}

// Serves two ends: to dismiss what is open, and as a snapshot taken before a click, against which
// checkDialogs() recognises the new dialogs. Closed dialogs may live on as hidden top-level
// widgets, hence the test for visibility.
QList<QDialog *> ScreensX11Test::visibleDialogs() const
{
    QList<QDialog *> dialogs;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<QDialog *>(top); dialog && dialog->isVisible())
            dialogs << dialog;
    return dialogs;
}

// Needs an open, migrated and otherwise fresh database. The rows name each other by the ids such a
// database hands out, counted from 1, so the order of the inserts is part of the data: another
// contact put before the supplier would make the purchase point at the wrong one.
void ScreensX11Test::seed(const QString &locale)
{
    const bool ar = locale == QLatin1String("ar");
    QueryBuilder::table("users").insert({{"name", ar ? QString::fromUtf8("سارة أحمد") : QStringLiteral("Sara Ahmed")},
                                         {"username", "admin"},
                                         {"password", hashOf("secret1")},
                                         {"is_admin", 1}});
    // Matched on `key`, so a setting that already has a row is changed and not written a second
    // time.
    QueryBuilder::table("settings").upsert({{"key", "onboarded"}, {"value", "true"}}, {"key"});
    for (const char *key : {"allow_tables", "allow_delivery", "allow_marketers", "allow_representatives", "allow_partners",
                            "allow_installment_plans", "allow_payment_deferred", "allow_payment_card", "allow_payment_transfer",
                            "allow_tax", "allow_expiry", "allow_units", "allow_brand", "allow_warranty", "allow_barcode",
                            "allow_sku", "allow_digital_scale", "allow_shift", "allow_modifier", "allow_category",
                            "allow_branches", "allow_variation_attribute", "allow_category_printer", "allow_backups"})
        QueryBuilder::table("settings").upsert({{"key", QString::fromLatin1(key)}, {"value", "true"}}, {"key"});
    // A branch name as long as shops give them.
    QueryBuilder::table("branches")
        .where("id", 1)
        .update({{"name", ar ? QString::fromUtf8("الفرع الرئيسي - وسط المدينة") : QStringLiteral("Main Branch - Downtown")}});
    // The second branch, which the product loop at the end refers to as 2; branch 1 is there
    // already and was only renamed above.
    QueryBuilder::table("branches").insert({{"name", ar ? QString::fromUtf8("فرع المطار") : QStringLiteral("Airport Branch")},
                                            {"code", "AIR"}});
    const QString name = ar ? QString::fromUtf8("محمد عبد الله الشمري") : QStringLiteral("Mohammed Abdullah");
    // The order gives the customer id 1, the supplier 2 and the delivery contact 3; the sale below
    // uses 1 and the purchase 2.
    for (const char *type : {"customer", "supplier", "delivery"})
        QueryBuilder::table("contacts").insert(
            {{"type", QString::fromLatin1(type)}, {"name", name}, {"mobile", "0501234567"}, {"contact_number", 1}});
    // One row a table, so the category of the products and that of the expense can both be given
    // as 1.
    for (const char *table : {"categories", "brands", "warranties", "expense_categories", "tables", "variation_attributes"})
        QueryBuilder::table(QString::fromLatin1(table)).insert({{"name", ar ? QString::fromUtf8("عام") : QStringLiteral("General")}});
    QueryBuilder::table("units").insert({{"name", ar ? QString::fromUtf8("قطعة") : QStringLiteral("Piece")}, {"short_name", "pc"}});
    QueryBuilder::table("tax_rates").insert({{"name", ar ? QString::fromUtf8("ضريبة القيمة المضافة") : QStringLiteral("VAT")}, {"rate", 15}});
    // An open shift of the signed-in user, so the forms that need one open at once.
    QueryBuilder::table("shifts").insert({{"branch_id", 1}, {"shift_number", 1}, {"user_id", 1}, {"start_time", "2026-01-05 08:00:00"},
                                          {"opening_balance", 200}, {"status", "open"}});
    QueryBuilder::table("branch_user").insert({{"branch_id", 1}, {"user_id", 1}});
    QueryBuilder::table("expenses").insert({{"expense_number", 1}, {"title", ar ? QString::fromUtf8("فاتورة الكهرباء لشهر يناير") : QStringLiteral("January electricity bill")},
                                            {"category_id", 1}, {"shift_id", 1}, {"amount", 740.5}});
    // Paid in part: 700 of 1200 leaves 500 open, and the sale below leaves 52 of 152.
    QueryBuilder::table("purchases").insert({{"purchase_number", 1}, {"supplier_id", 2}, {"shift_id", 1}, {"status", "received"},
                                             {"subtotal", 1200}, {"grand_total", 1200}, {"paid_amount", 700}, {"payment_method", "cash"}});
    QueryBuilder::table("sales").insert({{"invoice_number", 1}, {"customer_id", 1}, {"cashier_id", 1}, {"shift_id", 1},
                                         {"subtotal", 152}, {"grand_total", 152}, {"paid_amount", 100}, {"payment_method", "cash"}});
    QueryBuilder::table("products").insert({{"name", ar ? QString::fromUtf8("حليب كامل الدسم ١ لتر") : QStringLiteral("Full cream milk 1 L")},
                                            {"barcode", "6281000000017"},
                                            {"sale_price", 28},
                                            {"allow_stock", 0},
                                            {"cost_price", 20},
                                            {"category_id", 1},
                                            {"unit_id", 1}});
    // Starts at 2 because the milk is product 1; the number in the name thus equals the row's id,
    // and the prices run from 1002 to 1024.
    for (int i = 2; i <= 24; ++i)
        QueryBuilder::table("products").insert({{"name", (ar ? QString::fromUtf8("صنف رقم %1") : QStringLiteral("Item number %1")).arg(i)},
                                                {"sale_price", 1000 + i}, {"allow_stock", 0}, {"category_id", 1}, {"unit_id", 1}});
    // Puts the 24 products into both branches, 48 rows in all. The upper bound has to follow the
    // loop above.
    for (int product = 1; product <= 24; ++product)
        for (int branch = 1; branch <= 2; ++branch)
            QueryBuilder::table("product_branches").insert({{"product_id", product}, {"branch_id", branch}});
}

void ScreensX11Test::everyRoute_data()
{
    QTest::addColumn<QString>("locale");
    QTest::newRow("ar") << "ar";
    QTest::newRow("en") << "en";
}

void ScreensX11Test::everyRoute()
{
    QFETCH(QString, locale);
    m_locale = locale;
    TestDataDir dir;
    FixedMotionPreference motion(MotionPreference::Choice::Reduce);
    AppLogo::setReducedMotion(true);
    // The storage is shared by the whole process, so what the previous row left is cleared before
    // this row's language goes in.
    LocalStorage::shared().clear();
    LocalStorage::shared().setItem(QString::fromLatin1(ToolStore::LocaleKey), locale);
    {
        // The scope ends this session before PageRoot builds its own. Inside, the steps depend on
        // each other: the tables come with the migration, the user with the seed, and the login
        // needs that user and the password hashed there. The wait for `home` below counts on the
        // login outlasting this session.
        PageSession session;
        session.openDatabase();
        MigrationRunner::migrate();
        seed(locale);
        session.settings().load(true);
        session.auth().login("admin", "secret1", true);
    }

    m_root = std::make_unique<PageRoot>();
    m_root->setWindowTitle(QStringLiteral("quvenda"));
    m_root->showMaximized();
    // The window manager's answer: the window maximised in its frame.
    QTRY_VERIFY_WITH_TIMEOUT(m_root->windowHandle() && (m_root->windowHandle()->windowStates() & Qt::WindowMaximized), 20000);
    // Until the frame is known, both rectangles are the same; a difference means that the window
    // manager has framed the window and Qt has heard of it.
    QTRY_VERIFY_WITH_TIMEOUT(m_root->frameGeometry() != m_root->geometry(), 20000);
    // The view, its page and the session come up one by one while the event loop runs, so the
    // condition asks for them in this order before it reads the route.
    QTRY_VERIFY_WITH_TIMEOUT(m_root->view() && m_root->view()->page() && m_root->session()->router().current().name == "home", 30000);
    // The loader has faded out over the mounted page.
    QTRY_VERIFY_WITH_TIMEOUT(!m_root->findChild<LoaderOverlay *>() || !m_root->findChild<LoaderOverlay *>()->isVisible(), 30000);
    // Valid as long as the page is not reloaded, because a reload replaces the session.
    PageSession &session = *m_root->session();

    QStringList routes = menuRoutes(session);
    routes << QStringLiteral("profile");
    // Keeps a menu that came out short from passing quietly: with `profile` counted in, the menu
    // itself must give at least 30 routes.
    QVERIFY(routes.size() > 30);

    QStringList faults;
    for (const QString &route : routes) {
        // Kept to be compared and not to be used: the old page may be deleted once the next one is
        // mounted.
        QWidget *before = m_root->view()->page();
        // The window already stands on `home`. Pushing the current route could not be told from a
        // page that fails to open, since the wait below looks for a different page.
        if (session.router().current().name != route) {
            if (!session.router().push(route)) {
                faults << route + QStringLiteral(": no page");
                continue;
            }
            if (!QTest::qWaitFor([&] { return m_root->view()->page() && m_root->view()->page() != before
                                              && m_root->view()->page()->isVisible(); }, 10000)) {
                faults << route + QStringLiteral(": the page did not open");
                continue;
            }
        }
        // A gate's prompt (the shift to open before the till) goes first.
        for (QDialog *dialog : visibleDialogs())
            dialog->reject();
        // Lets the rejected dialogs close and the page settle before anything is measured.
        QApplication::processEvents();
        QWidget *page = m_root->view()->page();
        // The width alone decides: 360x640 and 768x1024 count as phones, 1366x768 does not.
        const bool phone = screenSize().width() <= 768;
        if (phone) {
            // A phone's run: the list pages, the profile and the till with two lines.
            if (route == QLatin1String("pos.modern")) {
                auto *till = page->findChild<TillPage *>();
                QVERIFY(till);
                // Both products come from seed(). The pay bar is awaited after the two lines are
                // in, so that checkPage() has it on screen to judge.
                for (qint64 product : {1, 2})
                    till->till().addProduct(product);
                QTRY_VERIFY(page->findChild<QWidget *>(QStringLiteral("tillFloatingPay"))
                            && page->findChild<QWidget *>(QStringLiteral("tillFloatingPay"))->isVisible());
            } else if (route != QLatin1String("profile") && !page->findChild<DataTable *>()) {
                // Leaves out the whole route on a phone, its dialogs and screenshot included.
                continue;
            }
        }
        checkPage(route, faults);
        Screenshots::save(m_root->grab().toImage(), QStringLiteral("x11-%1-%2-%3").arg(screenSize().width()).arg(locale, route));

        // The page's "Add New" dialog.
        for (QAbstractButton *button : page->findChildren<QAbstractButton *>()) {
            if (!button->isVisible() || !button->isEnabled() || button->text().trimmed() != t("Add New"))
                continue;
            // Twice: the second opening is placed with the frame the window manager gave the first.
            for (int time = 1; time <= 2; ++time) {
                // Taken before the click, so that checkDialogs() can tell the new dialog from
                // those already open.
                const QList<QDialog *> open = visibleDialogs();
                button->click();
                // checkDialogs() also rejects what opened, which frees the button for the second
                // round.
                checkDialogs(route + QStringLiteral(" / ") + t("Add New") + QStringLiteral(" #%1").arg(time), open, faults);
            }
            // One such button a page is enough; the first that is visible and enabled is used.
            break;
        }
        // The dialogs a row opens.
        for (DataTable *table : page->findChildren<DataTable *>()) {
            // The first visible table with rows stands for the page, and its row 0 for the others;
            // the `break` below ends the search.
            if (!table->isVisible() || table->view()->model()->rowCount() == 0)
                continue;
            for (const char *id : {"show", "edit", "payments"}) {
                // A new menu for each action, owned here. The action is a child of the menu, so
                // the menu has to live until the action's text has been read for checkDialogs().
                std::unique_ptr<QMenu> menu(table->actionMenu(0));
                auto *action = menu->findChild<QAction *>(QString::fromLatin1(id));
                // Tables differ in what a row offers, so a missing or disabled action is passed
                // over and is no fault.
                if (!action || !action->isEnabled())
                    continue;
                const QList<QDialog *> open = visibleDialogs();
                action->trigger();
                checkDialogs(route + QStringLiteral(" / ") + action->text(), open, faults);
            }
            break;
        }
    }
    // The member would outlive this function while `dir` ends with it, so the window is destroyed
    // first, and the storage is emptied after the window that may use it.
    m_root.reset();
    LocalStorage::shared().clear();
    faults.removeDuplicates();
    // Printed as information, which the rule for warnings in initTestCase() does not touch. The
    // failure message then needs to give the count alone.
    for (const QString &fault : std::as_const(faults))
        qInfo().noquote() << fault;
    QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("%1 faults, listed above").arg(faults.size())));
}

void ScreensX11Test::checkPage(const QString &route, QStringList &faults)
{
    QWidget *page = m_root->view()->page();
    // In global coordinates, like the rectangles from shownOnScreen().
    const QRect screen = m_root->screen()->availableGeometry();
    if (auto *content = page->findChild<QScrollArea *>(QStringLiteral("contentArea"))) {
        // A page can be too wide without showing a scroll bar, so the widths are compared as well:
        // 1400 px of content in a viewport of 1350 px is a fault.
        if (content->horizontalScrollBar()->isVisible() || content->widget()->width() > content->viewport()->width())
            faults << route + QStringLiteral(": the page is wider than the screen");
    }
    for (QAbstractButton *button : page->findChildren<QAbstractButton *>()) {
        const QRect shown = shownOnScreen(button);
        if (!button->isVisible() || shown.isEmpty())
            continue;
        // Only the left and right edges are judged here; checkDialogs() asks for all four.
        if (shown.left() < screen.left() || shown.right() > screen.right())
            faults << route + QStringLiteral(": button off the screen: ") + nameOf(button);
    }
    // The header: whole names (the branch's above all) and whole column titles.
    if (QWidget *bar = page->findChild<QWidget *>(QStringLiteral("topBar")); bar && bar->isVisible())
        for (const ElidedLabel *label : bar->findChildren<ElidedLabel *>())
            if (label->isVisible() && label->isElided())
                faults << route + QStringLiteral(": cut in the header: ") + label->fullText();
    // Measured with the header's own font and 8 px to spare: a title of 90 px needs a section of
    // at least 98 px.
    for (const QTableView *view : page->findChildren<QTableView *>()) {
        if (!view->isVisible() || !view->model() || view->horizontalHeader()->isHidden())
            continue;
        const QHeaderView *header = view->horizontalHeader();
        for (int i = 0; i < header->count(); ++i) {
            const QString title = view->model()->headerData(i, Qt::Horizontal).toString();
            if (!header->isSectionHidden(i) && !title.isEmpty()
                && header->sectionSize(i) < header->fontMetrics().horizontalAdvance(title) + 8)
                faults << route + QStringLiteral(": cut column title: ") + title;
        }
    }
    // The floating buttons (the tools button, the till's pay bar on a phone) leave every
    // control and every shown row free.
    QList<QWidget *> floating{m_root->toolsButton()};
    // Null on pages without a pay bar; the loop below drops nulls and hidden widgets.
    floating << page->findChild<QWidget *>(QStringLiteral("tillFloatingPay"));
    for (QWidget *over : floating)
        if (over && over->isVisible())
            checkFloating(route, over, faults);
}

void ScreensX11Test::checkFloating(const QString &route, QWidget *over, QStringList &faults)
{
    QWidget *page = m_root->view()->page();
    // The floating widget and what lies under it have different parents, so the comparisons in
    // this method are made in global coordinates.
    const QRect button(over->mapToGlobal(QPoint()), over->size());
    const QString what = over->objectName();
    for (QWidget *widget : page->findChildren<QWidget *>()) {
        if (widget == over || !widget->isVisible() || !isControl(widget))
            continue;
        // Touching is not covering: a control whose last pixel is at x 1199 is free of a button
        // that starts at 1200.
        if (shownOnScreen(widget).intersects(button))
            faults << route + QStringLiteral(": %1 covers ").arg(what) + nameOf(widget);
    }
    // Figures too: a cart line's total, a tile's price.
    for (QLabel *label : page->findChildren<QLabel *>()) {
        // findChildren() also reaches into dialogs parented to the page; their labels belong to
        // another window and do not lie under the button.
        if (!label->isVisible() || label->text().isEmpty() || label->window() != page->window())
            continue;
        const QRect text = shownOnScreen(label);
        // A floating widget may carry labels of its own, and these do not count as covered.
        if (text.intersects(button) && !over->isAncestorOf(label))
            faults << route + QStringLiteral(": %1 covers the text ").arg(what) + label->text();
    }
    // The cells of a view are painted and are no widgets, so the two loops above cannot see them;
    // they are walked through the model.
    for (QAbstractItemView *view : page->findChildren<QAbstractItemView *>()) {
        if (!view->isVisible() || !view->model())
            continue;
        const QRect viewport = shownOnScreen(view->viewport());
        for (int row = 0; row < view->model()->rowCount(); ++row)
            for (int column = 0; column < view->model()->columnCount(); ++column) {
                const QModelIndex index = view->model()->index(row, column);
                QRect cell = view->visualRect(index);
                // A row scrolled out of view still has a rectangle, but one outside the viewport:
                // in a viewport 400 px high a cell at y 600 is cut to nothing and skipped.
                cell = QRect(view->viewport()->mapToGlobal(cell.topLeft()), cell.size()).intersected(viewport);
                if (!cell.isEmpty() && !index.data().toString().isEmpty() && cell.intersects(button))
                    faults << route + QStringLiteral(": %1 covers the row text ").arg(what) + index.data().toString();
            }
    }
}

void ScreensX11Test::checkDialogs(const QString &name, const QList<QDialog *> &before, QStringList &faults)
{
    // Waits for the dialog the window manager has framed and placed: on a loaded machine the
    // frame may come seconds after the dialog is shown.
    QList<QDialog *> opened;
    // Rebuilds `opened` on each call, so after a wait the list holds the dialogs of the last look,
    // framed or not. The code below relies on this when the wait has failed.
    const auto framed = [&] {
        opened.clear();
        for (QDialog *dialog : visibleDialogs())
            if (!before.contains(dialog))
                opened << dialog;
        // Qt's own view of the frame is asked first, so the xprop process is started only while
        // the two rectangles are still equal.
        for (QDialog *dialog : std::as_const(opened))
            if (!dialog->windowHandle() || !dialog->windowHandle()->isExposed()
                || (dialog->frameGeometry() == dialog->geometry() && !framedOnServer(dialog)))
                return false;
        // No new dialog means "not yet", so an action that opens none takes the full first wait of
        // 10 seconds.
        return !opened.isEmpty();
    };
    // An action that opens no dialog (a drawer, a print) is known by the first wait.
    const bool framedSoon = QTest::qWaitFor(framed, 10000);
    if (opened.isEmpty())
        return;
    // The longer wait is spent only on a dialog that is there but not framed, up to 40 seconds in
    // all. After the fault is noted, the other checks still run on it.
    if (!framedSoon && !QTest::qWaitFor(framed, 30000)) {
        for (QDialog *dialog : std::as_const(opened))
            faults << name + QStringLiteral(": never framed by the window manager (%1, exposed %2, frame %3,%4 %5x%6)")
                                 .arg(dialog->windowTitle())
                                 .arg(dialog->windowHandle() && dialog->windowHandle()->isExposed())
                                 .arg(dialog->frameGeometry().x())
                                 .arg(dialog->frameGeometry().y())
                                 .arg(dialog->frameGeometry().width())
                                 .arg(dialog->frameGeometry().height());
    }
    for (QDialog *dialog : std::as_const(opened)) {
        const QRect screen = dialog->screen()->availableGeometry();
        const QString title = name + QStringLiteral(" [") + dialog->windowTitle() + QStringLiteral("]");
        // Whatever the fit still moves settles before it is judged.
        const auto buttonsOnScreen = [&] {
            // The whole frame must fit the space the desktop leaves free, title bar included.
            if (!screen.contains(dialog->frameGeometry()))
                return false;
            // Buttons without a visible part, such as those scrolled away inside the dialog, are
            // not judged.
            for (QAbstractButton *button : dialog->findChildren<QAbstractButton *>())
                if (button->isVisible() && !shownOnScreen(button).isEmpty() && !screen.contains(shownOnScreen(button)))
                    return false;
            return true;
        };
        if (!QTest::qWaitFor(buttonsOnScreen, 10000)) {
            faults << title + QStringLiteral(": past the screen at ")
                          + QStringLiteral("%1,%2 %3x%4").arg(dialog->frameGeometry().x()).arg(dialog->frameGeometry().y())
                                .arg(dialog->frameGeometry().width()).arg(dialog->frameGeometry().height());
            // The wait only tells that something is out of place; this second pass finds the
            // buttons by name. If it adds nothing, the frame alone was past the edge.
            for (QAbstractButton *button : dialog->findChildren<QAbstractButton *>())
                if (button->isVisible() && !shownOnScreen(button).isEmpty() && !screen.contains(shownOnScreen(button)))
                    faults << title + QStringLiteral(": button off the screen: ") + nameOf(button);
        }
        // A text or a control the dialog holds outside its layout stands at its corner, over
        // the header.
        for (QWidget *child : dialog->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (child->isVisible() && !child->isWindow() && dialog->layout() && !laidOut(dialog->layout(), child)) {
                auto *label = qobject_cast<QLabel *>(child);
                faults << title + QStringLiteral(": outside the layout: ") + (label ? label->text() : nameOf(child));
            }
        // A dialog held narrower than its content cuts its fields and buttons at the side.
        if (dialog->layout() && dialog->layout()->totalMinimumSize().width() > dialog->width())
            faults << title + QStringLiteral(": %1 px of content in %2 px").arg(dialog->layout()->totalMinimumSize().width())
                                  .arg(dialog->width());
        // Grabs the whole screen, so the picture includes the frame drawn by the window manager,
        // which a grab of the widget would lack. Slashes in the name would be read as folders: "a
        // / b #1" becomes "a _ b #1".
        Screenshots::save(m_root->screen()->grabWindow(0).toImage(),
                          QStringLiteral("x11-%1-%2-dialog-%3").arg(screenSize().width()).arg(m_locale).arg(QString(name).replace('/', '_')));
    }
    // Closed after the last one has been judged; dialogs that were open before the click are left
    // alone.
    for (QDialog *dialog : std::as_const(opened))
        dialog->reject();
    // Waits until the closed dialogs are really gone, since the caller's next snapshot would
    // otherwise count one of them as already open.
    QTRY_VERIFY_WITH_TIMEOUT(visibleDialogs().size() <= before.size(), 5000);
}

// Written out in place of QTEST_MAIN because the X server has to be up before QApplication
// connects to a display.
int main(int argc, char **argv)
{
    // Declared first and so destroyed last: the server outlives the application that is connected
    // to it.
    X11Session x11;
    g_realServer = x11.start(screenSize());
    g_whyNot = x11.why();
    QApplication app(argc, argv);
    ScreensX11Test test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ScreensX11.moc"
