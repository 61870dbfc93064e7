/*
 * Checks what the application keeps on the device: key and value pairs written to a file, pairs
 * held only in memory, and the interface choices that ToolStore reads and writes through the
 * file-backed storage. Tests create a TestDataDir before touching storage, which puts the default
 * file under a test folder. A restart is imitated by building a second storage or tool object over
 * the same data and reading from that.
 */
#include "app/shell/LocalStorage.h"
#include "app/shell/SessionStorage.h"
#include "app/shell/ToolStore.h"
#include "support/TestDataDir.h"

#include <QFile>
#include <QSignalSpy>
#include <QtTest>

class TestDeviceStorage : public QObject
{
    Q_OBJECT
private slots:
    void localStorageSurvivesARestart();
    void absentAndEmptyDiffer();
    void localStorageIsTheOwnersOnly();
    void unreadableFileStartsEmpty();
    void sessionStorageIsInMemory();
    void toolDefaults();
    void toolChoicesAreStored();
    void unknownValuesFallBack_data();
    void unknownValuesFallBack();
    void screenFlags();
};

void TestDeviceStorage::localStorageSurvivesARestart()
{
    TestDataDir dir;
    LocalStorage &storage = LocalStorage::shared();
    storage.setItem("locale", "en");
    storage.setItem("posHeldSales", "[{\"id\":1}]");
    // A second object on the same path knows only what the file holds, so this passes only if
    // setItem has already written to disk. The removal below is checked the same way.
    LocalStorage reread(LocalStorage::defaultFilePath());
    QCOMPARE(reread.getItem("locale"), QString("en"));
    QCOMPARE(reread.getItem("posHeldSales"), QString("[{\"id\":1}]"));
    storage.removeItem("locale");
    QVERIFY(!LocalStorage(LocalStorage::defaultFilePath()).contains("locale"));
    // Guards the test setup itself: the default path must lie in the test folder and not in the
    // real user's data.
    QVERIFY(LocalStorage::defaultFilePath().startsWith(dir.localDataDir()));
}

void TestDeviceStorage::localStorageIsTheOwnersOnly()
{
#ifdef Q_OS_UNIX
    TestDataDir dir;
    // Neither "not" nor "yet" exists at this point, so storing an item has to create both levels,
    // and both are checked for their mode.
    const QString folder = dir.localDataDir() + "/not/yet";
    LocalStorage storage(folder + "/localStorage.json");
    storage.setItem("token", "secret");
    const auto others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                        QFile::WriteOther | QFile::ExeOther;
    // The mask picks out the owner, group and other bits. Qt also reports bits for the current
    // user, which would otherwise spoil the comparison. The expected result is mode 0600.
    QCOMPARE(QFile::permissions(storage.filePath()) & (others | QFile::ReadOwner | QFile::WriteOwner),
             QFile::ReadOwner | QFile::WriteOwner);
    // Folders need the owner's execute bit to be entered, so 0700 is expected here against 0600
    // for the file.
    for (const QString &made : {folder, dir.localDataDir() + "/not"})
        QCOMPARE(QFile::permissions(made) & (others | QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner),
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
#else
    QSKIP("file modes are a Unix matter");
#endif
}

void TestDeviceStorage::absentAndEmptyDiffer()
{
    TestDataDir dir;
    LocalStorage &storage = LocalStorage::shared();
    // An equality check would not do: a null QString compares equal to an empty one, so the
    // difference shows only through isNull.
    QVERIFY(storage.getItem("missing").isNull());
    storage.setItem("blank", "");
    QVERIFY(!storage.getItem("blank").isNull());
    QVERIFY(storage.getItem("blank").isEmpty());
}

void TestDeviceStorage::unreadableFileStartsEmpty()
{
    TestDataDir dir;
    QFile file(LocalStorage::defaultFilePath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The JSON breaks off after a complete pair. Even that pair must not be salvaged, as the key
    // list is expected to be empty.
    file.write("{\"locale\": \"en\", broken");
    file.close();
    LocalStorage storage(LocalStorage::defaultFilePath());
    QVERIFY(storage.keys().isEmpty());
    // A broken file must not block later writes: the new value replaces it and can be read back by
    // another object.
    storage.setItem("locale", "ar");
    QCOMPARE(LocalStorage(LocalStorage::defaultFilePath()).getItem("locale"), QString("ar"));
}

void TestDeviceStorage::sessionStorageIsInMemory()
{
    TestDataDir dir;
    SessionStorage &session = SessionStorage::shared();
    session.setItem("celebratedThisLaunch", "1");
    QCOMPARE(SessionStorage::shared().getItem("celebratedThisLaunch"), QString("1"));
    QVERIFY(!LocalStorage::shared().contains("celebratedThisLaunch"));
    // The shared object lives as long as the process, not as long as the TestDataDir, so the item
    // is removed here to keep it from later tests.
    session.clear();
}

void TestDeviceStorage::toolDefaults()
{
    TestDataDir dir;
    ToolStore tool(LocalStorage::shared());
    QCOMPARE(tool.locale(), QString("ar"));
    QCOMPARE(tool.mode(), QString("light"));
    QCOMPARE(tool.theme(), QString("aura"));
    QCOMPARE(tool.colorName(), QString("blue"));
    QVERIFY(!tool.panelMenuCollapsed());
    QCOMPARE(tool.panelMenuLayout(), QString("horizontal"));
    QVERIFY(tool.isRtl());
    QVERIFY(tool.isHorizontalMenu());
    QVERIFY(LocalStorage::shared().keys().isEmpty()); // reading writes nothing
}

void TestDeviceStorage::toolChoicesAreStored()
{
    TestDataDir dir;
    {
        // The inner scope destroys this object before the values are read again, so the later one
        // can learn the choices only from storage.
        ToolStore tool(LocalStorage::shared());
        QSignalSpy modes(&tool, &ToolStore::modeChanged);
        tool.setLocale("en");
        tool.toggleMode();
        tool.setTheme("lara");
        tool.setColorName("emerald");
        tool.togglePanelMenuCollapse();
        tool.setPanelMenuLayout("vertical");
        // Six setters have run, but only toggleMode may emit modeChanged, and only once.
        QCOMPARE(modes.size(), 1);
        tool.setLastRoute("sales.index");
        // The menu page and an empty name are ignored as last routes, so sales.index remains.
        tool.setLastRoute("menu.index");
        tool.setLastRoute("");
        QCOMPARE(tool.lastRouteName(), QString("sales.index"));
    }
    LocalStorage &storage = LocalStorage::shared();
    // Toggling starts from the default "light", hence "dark". The collapsed flag is stored as the
    // text "true".
    QCOMPARE(storage.getItem("mode"), QString("dark"));
    QCOMPARE(storage.getItem("panelMenuCollapsed"), QString("true"));
    ToolStore again(storage);
    QCOMPARE(again.locale(), QString("en"));
    QVERIFY(!again.isRtl());
    QVERIFY(again.isDark());
    QCOMPARE(again.theme(), QString("lara"));
    QCOMPARE(again.colorName(), QString("emerald"));
    QVERIFY(again.panelMenuCollapsed());
    QVERIFY(!again.isHorizontalMenu());
}

// The effective value expected in each row is the same default that toolDefaults finds with
// nothing stored.
void TestDeviceStorage::unknownValuesFallBack_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("effective");
    QTest::newRow("locale fr") << "locale" << "fr" << "ar";
    QTest::newRow("colour red") << "colorName" << "red" << "blue";
    QTest::newRow("theme unknown") << "theme" << "retro" << "aura";
}

void TestDeviceStorage::unknownValuesFallBack()
{
    QFETCH(QString, key);
    QFETCH(QString, stored);
    QFETCH(QString, effective);
    TestDataDir dir;
    LocalStorage::shared().setItem(key, stored);
    ToolStore tool(LocalStorage::shared());
    // The key decides which accessor is asked; a key other than locale or colorName is treated as
    // the theme, so a new kind of row needs its own branch here.
    const QString actual = key == "locale" ? tool.effectiveLocale()
                           : key == "colorName" ? tool.effectiveColorName()
                                                : tool.effectiveTheme();
    QCOMPARE(actual, effective);
    // The two static lookups receive the raw name "red" and must fall back on their own, giving
    // the colour and icon of blue.
    if (key == "colorName") {
        QCOMPARE(ToolStore::primaryColor(stored), QString("#3b82f6"));
        QCOMPARE(ToolStore::windowIconPath(stored), QString(":/app-icons/blue.png"));
    }
}

void TestDeviceStorage::screenFlags()
{
    TestDataDir dir;
    ToolStore tool(LocalStorage::shared());
    QSignalSpy screen(&tool, &ToolStore::screenChanged);
    // The boundary is 768: a width of 767.98 is still mobile, 768 is not. Crossing down and then
    // up gives the two signals counted at the end.
    tool.setViewportWidth(767.98);
    QVERIFY(tool.isMobileScreen());
    QVERIFY(tool.isMobileBottomBar());
    // The default layout is horizontal, but a mobile width overrides it.
    QVERIFY(!tool.isHorizontalMenu());
    tool.setViewportWidth(768);
    QVERIFY(!tool.isMobileScreen());
    QCOMPARE(screen.size(), 2);
}

// ToolStore needs no window for these checks; the viewport width is passed in as a number.
QTEST_GUILESS_MAIN(TestDeviceStorage)
#include "tst_DeviceStorage.moc"
