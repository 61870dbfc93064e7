/*
 * Checks the application's fixed configuration, the files embedded with it and the folder rules
 * built on it. Most tests read the object returned by AppConfig::get() and compare it with literal
 * values, so a change to the configuration needs the same change here. The host, URL, file and
 * folder tests are table driven: Qt Test runs the slot ending in _data first, then calls its
 * partner once per row. The database folder test also changes shared state, the root overrides in
 * AppPaths, and clears them before it compares anything.
 */
#include "host/AppContext.h"
#include "host/config/AppConfig.h"
#include "host/config/AppPaths.h"
#include "host/services/FsService.h"

#include <QFile>
#include <QFontDatabase>
#include <QImage>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

class tst_AppConfig : public QObject
{
    Q_OBJECT

private slots:
    void identity();
    void databaseFolderIsNeverInsideTheDataFolder_data();
    void databaseFolderIsNeverInsideTheDataFolder();
    void mainWindow();
    void permissions();
    void allowedHosts_data();
    void allowedHosts();
    void httpUrls_data();
    void httpUrls();
    void appIconsOnePerAccentColour();
    void flagsAndFontsAreEmbedded();
    void contextBuildsOnItsThread();
    void fileScope_data();
    void fileScope();
};

void tst_AppConfig::identity()
{
    const AppConfig &config = AppConfig::get();
    QCOMPARE(config.productName, QString("quvenda"));
    QCOMPARE(config.version, QString("0.1.0"));
    QCOMPARE(config.identifier, QString("com.qx.quvenda"));
    QCOMPARE(config.authors, QStringList{"you"});
    // The folder code hands out the identifier through its own accessor, so this keeps the two
    // from drifting apart.
    QCOMPARE(AppPaths::identifier(), config.identifier);
}

void tst_AppConfig::mainWindow()
{
    const AppConfig &config = AppConfig::get();
    QCOMPARE(config.windows.size(), 1);
    const WindowConfig *main = config.window("main");
    // A failed QVERIFY returns from the test, so the pointer is not used below when no window has
    // this label.
    QVERIFY(main);
    QCOMPARE(main->title, QString("quvenda"));
    QCOMPARE(main->width, 800);
    QCOMPARE(main->height, 600);
    QVERIFY(main->maximized);
    QVERIFY(main->resizable && main->closable && main->decorations && main->visible);
    QVERIFY(!main->fullscreen && !main->alwaysOnTop && !main->center);
    // A label without a configured window gives a null pointer, not a default window.
    QVERIFY(!config.window("invoice_print"));
}

void tst_AppConfig::permissions()
{
    const AppConfig &config = AppConfig::get();
    // Permission depends on the pair of both names: "close" is allowed for sql but refused for
    // window, and "execute" is allowed for sql but refused for shell.
    for (const char *command : {"load", "execute", "select", "close"})
        QVERIFY(config.allowsCommand("sql", command));
    QVERIFY(config.allowsCommand("opener", "open_url"));
    QVERIFY(config.allowsCommand("opener", "reveal_item_in_dir"));
    QVERIFY(config.allowsCommand("window", "set_icon"));
    QVERIFY(config.allowsCommand("window", "internal_toggle_maximize"));
    // Window commands that change the window, other than its icon and maximize, are not given.
    for (const char *command : {"set_title", "close", "set_size", "set_fullscreen", "hide"})
        QVERIFY2(!config.allowsCommand("window", command), command);
    QVERIFY(!config.allowsCommand("shell", "execute"));
}

void tst_AppConfig::allowedHosts_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("osm tiles") << "tile.openstreetmap.org" << true;
    QTest::newRow("osm tile server a") << "a.tile.openstreetmap.org" << true;
    QTest::newRow("osm domain") << "www.openstreetmap.org" << true;
    QTest::newRow("google maps api") << "maps.googleapis.com" << true;
    QTest::newRow("google static") << "maps.gstatic.com" << true;
    QTest::newRow("google main") << "www.google.com" << true;
    QTest::newRow("google user content") << "lh3.googleusercontent.com" << true;
    // Host names are matched without regard to letter case.
    QTest::newRow("letter case") << "A.Tile.OpenStreetMap.org" << true;
    // A wildcard covers the names below a domain, not the domain itself: maps.gstatic.com passes
    // above, gstatic.com alone does not.
    QTest::newRow("bare wildcard domain") << "gstatic.com" << false;
    // The match has to reach the end of the name. This host contains tile.openstreetmap.org but
    // ends in example.com.
    QTest::newRow("look-alike suffix") << "eviltile.openstreetmap.org.example.com" << false;
    // The text ends in google.com, but without a dot in front of it this is another domain.
    QTest::newRow("suffix without dot") << "notgoogle.com" << false;
    QTest::newRow("other host") << "example.com" << false;
    QTest::newRow("loopback") << "127.0.0.1" << false;
    QTest::newRow("empty") << "" << false;
}

void tst_AppConfig::allowedHosts()
{
    QFETCH(QString, host);
    QFETCH(bool, allowed);
    QCOMPARE(AppConfig::get().allowsHost(host), allowed);
}

void tst_AppConfig::httpUrls_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("https tile") << "https://a.tile.openstreetmap.org/1/0/0.png" << true;
    QTest::newRow("http tile") << "http://tile.openstreetmap.org/1/0/0.png" << true;
    // The host is an allowed one, so it is the scheme that gets this row refused.
    QTest::newRow("ftp") << "ftp://tile.openstreetmap.org/x" << false;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    // Everything before the @ is user info, so the host of this URL is example.com, which is not
    // allowed.
    QTest::newRow("user info trick") << "https://maps.googleapis.com@example.com/" << false;
    QTest::newRow("relative") << "/tiles/1.png" << false;
}

void tst_AppConfig::httpUrls()
{
    QFETCH(QString, url);
    QFETCH(bool, allowed);
    QCOMPARE(AppConfig::get().allowsHttpUrl(QUrl(url)), allowed);
}

// Gathers the colours in list order while checking each image, so the comparison after the loop
// proves the set, the order and that no colour occurs twice.
void tst_AppConfig::appIconsOnePerAccentColour()
{
    const AppConfig &config = AppConfig::get();
    QStringList colours;
    for (const AppIconAsset &icon : config.appIcons) {
        colours << icon.colour;
        QCOMPARE(icon.resource, ":/app-icons/" + icon.colour + ".png");
        const QImage image(icon.resource);
        QVERIFY2(!image.isNull(), qPrintable(icon.resource));
        QCOMPARE(image.size(), QSize(256, 256));
        QVERIFY(image.hasAlphaChannel());
    }
    QCOMPARE(colours, QStringList({"blue", "indigo", "emerald", "fuchsia", "purple", "yellow"}));
    QCOMPARE(config.appIconResource("emerald"), QString(":/app-icons/emerald.png"));
    // An unknown colour shows the blue icon.
    QCOMPARE(config.appIconResource("orange"), QString(":/app-icons/blue.png"));
}

void tst_AppConfig::flagsAndFontsAreEmbedded()
{
    const AppConfig &config = AppConfig::get();
    QCOMPARE(config.flags, QStringList({":/flags/4x3/sa.svg", ":/flags/4x3/us.svg"}));
    for (const QString &flag : config.flags) {
        QSvgRenderer renderer(flag);
        QVERIFY2(renderer.isValid(), qPrintable(flag));
        // The size comes from the SVG document itself; 640 by 480 is the 4:3 shape that the folder
        // name promises.
        QCOMPARE(renderer.defaultSize(), QSize(640, 480));
    }
    // Several font files can share one family name, so the names go into a set and only the
    // presence of the two families is checked.
    QSet<QString> families;
    for (const QString &font : config.fonts) {
        // Qt returns -1 for a font it cannot load; an id of 0 is valid.
        const int id = QFontDatabase::addApplicationFont(font);
        QVERIFY2(id >= 0, qPrintable(font));
        for (const QString &family : QFontDatabase::applicationFontFamilies(id))
            families.insert(family);
    }
    QCOMPARE(config.fonts.size(), 5);
    QVERIFY(families.contains("Cairo"));
    QVERIFY(families.contains("Tajawal"));
}

void tst_AppConfig::contextBuildsOnItsThread()
{
    const AppContext context = AppContext::buildOnThread();
    QCOMPARE(context.config.identifier, QString("com.qx.quvenda"));
    QVERIFY(!context.defaultIcon().isNull());
}

void tst_AppConfig::fileScope_data()
{
    QTest::addColumn<QString>("path"); // "@" stands for the local data folder
    QTest::addColumn<bool>("allowed");
    QTest::newRow("the folder itself") << "@" << true;
    QTest::newRow("a file in it") << "@/uploads/user/avatar/1_me.png" << true;
    // A path is allowed before the file exists, because a scope check also comes before writing.
    // The test creates no exports folder.
    QTest::newRow("a file not yet written") << "@/exports/new/report.xlsx" << true;
    QTest::newRow("dot-dot out") << "@/uploads/../../outside.txt" << false;
    // This becomes a neighbour whose name starts with the root's own text, so comparing prefixes
    // without the separator would let it in.
    QTest::newRow("sibling with the same prefix") << "@-other/file.txt" << false;
    QTest::newRow("system file") << "/etc/passwd" << false;
    QTest::newRow("relative") << "uploads/a.png" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("link out of the folder") << "@/link/secret.txt" << false;
    // Cleaning the text first would give "@/secret.txt", which looks inside. The file system
    // follows the link first, so the dot-dot then leads to the parent of the outside folder.
    QTest::newRow("link then dot-dot") << "@/link/../secret.txt" << false;
    // Refused although it cleans to "@/uploads/a.png": a dot-dot part is not accepted even when
    // the result stays inside.
    QTest::newRow("dot-dot that stays inside") << "@/uploads/../uploads/a.png" << false;
}

void tst_AppConfig::fileScope()
{
    QFETCH(QString, path);
    QFETCH(bool, allowed);
    QTemporaryDir temp;
    const QString root = temp.filePath("com.qx.quvenda");
    QVERIFY(QDir().mkpath(root + "/uploads/user/avatar"));
    QVERIFY(QDir().mkpath(temp.filePath("outside")));
    // The target comes first and the link's name second. The link sits inside the root but leads
    // to a folder beside it.
    QVERIFY(QFile::link(temp.filePath("outside"), root + "/link"));
    path.replace("@", root);

    const FsService files(AppConfig::get(), root);
    QCOMPARE(files.allows(path), allowed);
    // url() has to agree with allows(): a refused path gives an empty URL.
    QCOMPARE(files.url(path).isEmpty(), !allowed);
    if (allowed)
        QCOMPARE(files.url(path).toLocalFile(), QDir::cleanPath(path));
}

void tst_AppConfig::databaseFolderIsNeverInsideTheDataFolder_data()
{
    QTest::addColumn<QString>("config"); // relative to a temporary root
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("expected");
    QTest::newRow("apart") << "config/app" << "data/app" << "config/app";
    // When both folders are the same, the result is the data folder's path with "-config" added:
    // local/app gives local/app-config.
    QTest::newRow("one folder") << "local/app" << "local/app" << "local/app-config";
    QTest::newRow("inside") << "local/app/config" << "local/app" << "local/app-config";
    // The shared text "local/app" does not make this folder a child, so it is kept as it is.
    QTest::newRow("beside with a common prefix") << "local/app-x" << "local/app" << "local/app-x";
}

void tst_AppConfig::databaseFolderIsNeverInsideTheDataFolder()
{
    QFETCH(QString, config);
    QFETCH(QString, data);
    QFETCH(QString, expected);
    QTemporaryDir root;
    AppPaths::overrideRoots(root.filePath(config), root.filePath(data));
    const QString resolved = AppPaths::configDir();
    // The overrides would outlive this test, and a failing QCOMPARE returns at once, so they are
    // cleared before the comparison.
    AppPaths::overrideRoots({}, {});
    QCOMPARE(resolved, root.filePath(expected));
    // The platform folders (no override) keep the database apart as well.
    const QString platformData = AppPaths::localDataDir();
    const QString platformConfig = AppPaths::configDir();
    QVERIFY2(platformConfig != platformData && !platformConfig.startsWith(platformData + "/"),
             qPrintable(platformConfig + " inside " + platformData));
}

// Creates the application object before the tests run; the font database needs one.
QTEST_MAIN(tst_AppConfig)
#include "tst_AppConfig.moc"
