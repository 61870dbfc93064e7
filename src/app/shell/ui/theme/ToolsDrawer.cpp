/*
 * Builds the preferences drawer and carries each choice to the ToolStore. The constructor lays out
 * titled sections of checkable buttons whose object names later serve as lookup keys. Colour and
 * mode are stored and the theme is applied again at once; locale and theme go through a short
 * delay that closes the drawer, stores the value and calls the reload callback; the menu layout is
 * just stored. The choose methods finish by setting the buttons' checked state from the store,
 * which stays the one source of truth.
 */
#include "app/shell/ui/theme/ToolsDrawer.h"

#include "app/data/DbConfig.h"
#include "app/i18n/Translator.h"
#include "app/shell/ToolStore.h"
#include "app/shell/ui/theme/DbConfigSection.h"
#include "app/shell/ui/theme/FlipClock.h"
#include "app/shell/ui/theme/ModeReveal.h"
#include "app/shell/ui/theme/ThemeManager.h"
#include "app/shell/ui/theme/WindowIcon.h"
#include "app/shell/ui/FormField.h"
#include "app/shell/ui/KitIcons.h"
#include "app/shell/ui/UiTheme.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSvgRenderer>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The pixmap has the 4:3 shape of the flag images. When the image cannot be loaded the icon stays
// transparent, and the button still shows its text.
QIcon flagIcon(const QString &code)
{
    QSvgRenderer renderer(QStringLiteral(":/flags/4x3/%1.svg").arg(code));
    QPixmap pixmap(40, 30);
    pixmap.fill(Qt::transparent);
    if (renderer.isValid()) {
        QPainter painter(&pixmap);
        renderer.render(&painter);
    }
    return QIcon(pixmap);
}

// A round swatch button in an accent colour, ringed while chosen.
class Swatch : public QPushButton
{
public:
    Swatch(const QString &colorName, QWidget *parent = nullptr)
        : QPushButton(parent), m_color(ToolStore::primaryColor(colorName))
    {
        setCheckable(true);
        setFixedSize(36, 36);
        setCursor(Qt::PointingHandCursor);
        setToolTip(t(colorName));
        setAccessibleName(t(colorName));
        // refreshChoices() finds the swatch again by this name, so the prefix must be the same in
        // both places.
        setObjectName(QStringLiteral("color_") + colorName);
        setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; padding: 0; min-height: 36px;"
                                     " min-width: 36px; }"));
    }

protected:
    // At 36 pixels the disc is 24 across (inset 6 on each side), and the ring is drawn near the
    // edge with a gap between them. A solid ring means chosen; a dotted one means keyboard focus
    // on a colour that is not chosen.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal side = qMin(width(), height());
        const QRectF circle((width() - side) / 2.0, (height() - side) / 2.0, side, side);
        if (isChecked() || hasFocus()) {
            painter.setPen(QPen(m_color, 2, hasFocus() && !isChecked() ? Qt::DotLine : Qt::SolidLine));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(circle.adjusted(1, 1, -1, -1));
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_color);
        painter.drawEllipse(circle.adjusted(6, 6, -6, -6));
    }

private:
    QColor m_color;
};

} // namespace

// The edge is fixed here from the current direction. A change of language goes through the reload
// callback and does not move a drawer that already exists.
ToolsDrawer::ToolsDrawer(QWidget *window, ToolStore &tool, std::function<void()> reloadKeepingRoute)
    : Drawer(window, t("Toolbar"), edgeFor(tool.isRtl()), 340), m_tool(tool), m_reload(std::move(reloadKeepingRoute)),
      m_window(window)
{
    setObjectName(QStringLiteral("toolsDrawer"));
    content()->addWidget(new FlipClock);

    auto *languages = new QWidget;
    auto *languageRow = new QHBoxLayout(languages);
    languageRow->setContentsMargins(0, 0, 0, 0);
    const QString locale = tool.effectiveLocale();
    // The buttons are built without a parent; adding them to a layout that belongs to a widget
    // hands them over to it.
    auto *arabic = choice(t("AR"), QString(), locale == "ar", QStringLiteral("locale_ar"));
    arabic->setIcon(flagIcon(QStringLiteral("sa")));
    auto *english = choice(t("EN"), QString(), locale == "en", QStringLiteral("locale_en"));
    english->setIcon(flagIcon(QStringLiteral("us")));
    connect(arabic, &QPushButton::clicked, this, [this] { chooseLocale(QStringLiteral("ar")); });
    connect(english, &QPushButton::clicked, this, [this] { chooseLocale(QStringLiteral("en")); });
    languageRow->addWidget(arabic);
    languageRow->addWidget(english);
    content()->addWidget(section(t("Language"), languages));

    auto *colors = new QWidget;
    auto *colorRow = new QHBoxLayout(colors);
    colorRow->setContentsMargins(0, 0, 0, 0);
    colorRow->setSpacing(6);
    for (const QString &name : ToolStore::COLOR_NAMES()) {
        auto *swatch = new Swatch(name);
        swatch->setChecked(tool.effectiveColorName() == name);
        connect(swatch, &QPushButton::clicked, this, [this, name] { chooseColor(name); });
        colorRow->addWidget(swatch);
    }
    colorRow->addStretch();
    content()->addWidget(section(t("Colors"), colors));

    auto *themes = new QWidget;
    auto *themeGrid = new QGridLayout(themes);
    themeGrid->setContentsMargins(0, 0, 0, 0);
    int index = 0;
    for (const QString &name : ToolStore::THEMES()) {
        auto *button = choice(FormField::titleCase(t(name)), QString(), tool.effectiveTheme() == name, QStringLiteral("theme_") + name);
        connect(button, &QPushButton::clicked, this, [this, name] { chooseTheme(name); });
        // Two columns, filled row by row: index 3 lands in row 1, column 1.
        themeGrid->addWidget(button, index / 2, index % 2);
        ++index;
    }
    content()->addWidget(section(t("Themes"), themes));

    auto *layouts = new QWidget;
    auto *layoutRow = new QHBoxLayout(layouts);
    layoutRow->setContentsMargins(0, 0, 0, 0);
    auto *vertical = choice(t("Vertical"), QStringLiteral("columns"), tool.panelMenuLayout() == "vertical",
                            QStringLiteral("layout_vertical"));
    // Whatever is not "vertical" counts as horizontal, so one of the two is checked for any stored
    // value. refreshChoices() uses the same test.
    auto *horizontal = choice(t("Horizontal"), QStringLiteral("bars"), tool.panelMenuLayout() != "vertical",
                              QStringLiteral("layout_horizontal"));
    connect(vertical, &QPushButton::clicked, this, [this] { choosePanelLayout(QStringLiteral("vertical")); });
    connect(horizontal, &QPushButton::clicked, this, [this] { choosePanelLayout(QStringLiteral("horizontal")); });
    layoutRow->addWidget(vertical);
    layoutRow->addWidget(horizontal);
    content()->addWidget(section(t("Panel Menu"), layouts));

    auto *modes = new QWidget;
    auto *modeRow = new QHBoxLayout(modes);
    modeRow->setContentsMargins(0, 0, 0, 0);
    auto *light = choice(t("Light"), QStringLiteral("sun"), !tool.isDark(), QStringLiteral("mode_light"));
    auto *dark = choice(t("Dark"), QStringLiteral("moon"), tool.isDark(), QStringLiteral("mode_dark"));
    connect(light, &QPushButton::clicked, this, [this, light] {
        // The button's centre stands for the click, in the coordinates of m_window that
        // chooseMode() expects; it works for keyboard activation too.
        chooseMode(QStringLiteral("light"), light->mapTo(m_window, light->rect().center()));
    });
    connect(dark, &QPushButton::clicked, this, [this, dark] {
        chooseMode(QStringLiteral("dark"), dark->mapTo(m_window, dark->rect().center()));
    });
    modeRow->addWidget(light);
    modeRow->addWidget(dark);
    content()->addWidget(section(t("Appearance"), modes));
    // The server build's connection settings; they take effect at the next start.
    if (isMysql()) {
        // Null when the settings cannot be read; the section, title included, is then left out.
        if (auto *settings = DbConfigSection::create())
            content()->addWidget(section(t("MariaDB connection settings"), settings));
    }
    content()->addStretch();
}

// Stacks a title over the body. The layout takes the body into the new box, so both are deleted
// with it.
QWidget *ToolsDrawer::section(const QString &title, QWidget *body)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto *label = new QLabel(title);
    label->setObjectName(QStringLiteral("drawerSection"));
    column->addWidget(label);
    column->addWidget(body);
    return box;
}

// The name is the key refreshChoices() searches by. An empty icon name leaves the button without a
// kit icon, and the language buttons then set a flag themselves.
QPushButton *ToolsDrawer::choice(const QString &text, const QString &icon, bool checked, const QString &name)
{
    auto *button = new QPushButton(text);
    button->setObjectName(name);
    button->setProperty("choice", true);
    button->setCheckable(true);
    button->setChecked(checked);
    button->setCursor(Qt::PointingHandCursor);
    if (!icon.isEmpty())
        button->setIcon(KitIcons::icon(icon, UiTheme::colors().muted, 16));
    return button;
}

// The buttons are in no exclusive group, so a click toggles just the clicked one: it can leave two
// checked, or uncheck the current choice. Setting each button from the store repairs both cases. A
// button that is not found is skipped.
void ToolsDrawer::refreshChoices()
{
    const QString color = m_tool.effectiveColorName();
    for (const QString &name : ToolStore::COLOR_NAMES()) {
        if (auto *swatch = findChild<QPushButton *>(QStringLiteral("color_") + name))
            swatch->setChecked(name == color);
    }
    if (auto *vertical = findChild<QPushButton *>(QStringLiteral("layout_vertical")))
        vertical->setChecked(m_tool.panelMenuLayout() == "vertical");
    if (auto *horizontal = findChild<QPushButton *>(QStringLiteral("layout_horizontal")))
        horizontal->setChecked(m_tool.panelMenuLayout() != "vertical");
    if (auto *light = findChild<QPushButton *>(QStringLiteral("mode_light")))
        light->setChecked(!m_tool.isDark());
    if (auto *dark = findChild<QPushButton *>(QStringLiteral("mode_dark")))
        dark->setChecked(m_tool.isDark());
    if (auto *ar = findChild<QPushButton *>(QStringLiteral("locale_ar")))
        ar->setChecked(m_tool.effectiveLocale() == "ar");
    if (auto *en = findChild<QPushButton *>(QStringLiteral("locale_en")))
        en->setChecked(m_tool.effectiveLocale() == "en");
    for (const QString &name : ToolStore::THEMES()) {
        if (auto *button = findChild<QPushButton *>(QStringLiteral("theme_") + name))
            button->setChecked(name == m_tool.effectiveTheme());
    }
}

void ToolsDrawer::chooseLocale(const QString &locale)
{
    if (locale != m_tool.effectiveLocale())
        storeAndReload([this, locale] { m_tool.setLocale(locale); });
    // The new locale is not stored until the delay is over, so the old choice stays checked until
    // then. Clicking the current language changes nothing, but the click has unchecked its button
    // and this checks it again.
    refreshChoices();
}

void ToolsDrawer::chooseTheme(const QString &theme)
{
    if (theme != m_tool.effectiveTheme())
        storeAndReload([this, theme] { m_tool.setTheme(theme); });
    // As with the locale, the check mark goes back to the stored theme while the change is
    // waiting.
    refreshChoices();
}

void ToolsDrawer::storeAndReload(std::function<void()> store)
{
    // One reload is let through: a second choice made during the wait, whether language or theme,
    // is dropped rather than stored.
    if (m_reloadQueued)
        return;
    m_reloadQueued = true;
    // With the drawer as the timer's context, nothing is stored or reloaded if it is destroyed
    // during the wait. The value must be stored before the reload callback runs, or the reload
    // would start from the old setting.
    QTimer::singleShot(ReloadDelayMs, this, [this, store = std::move(store)] {
        close();
        store();
        if (m_reload)
            m_reload();
    });
}

// The store is written first, because the theme and the window icon are then built from the values
// read back from it.
void ToolsDrawer::chooseColor(const QString &colorName)
{
    m_tool.setColorName(colorName);
    ThemeManager::apply(m_tool.effectiveTheme(), m_tool.effectiveColorName(), m_tool.mode());
    WindowIcon::apply(m_window ? m_window->window() : nullptr, m_tool.effectiveColorName());
    refreshChoices();
}

// Writes the store without applying the theme again, since colours and fonts do not depend on the
// menu layout.
void ToolsDrawer::choosePanelLayout(const QString &layout)
{
    m_tool.setPanelMenuLayout(layout);
    refreshChoices();
}

void ToolsDrawer::chooseMode(const QString &mode, const QPoint &clickPoint)
{
    // Choosing the current mode skips the repaint and the animation, but the click has toggled the
    // button, so its check mark still needs restoring.
    if (mode == m_tool.mode()) {
        refreshChoices();
        return;
    }
    QWidget *window = m_window ? m_window->window() : nullptr;
    const bool animate = !m_reducedMotion && window && window->isVisible();
    // The picture has to be taken before the mode changes, or the reveal would cover the new look
    // with itself. It is skipped when motion is reduced or the window is not visible.
    const QPixmap before = animate ? window->grab() : QPixmap();
    m_tool.setMode(mode);
    ThemeManager::apply(m_tool.effectiveTheme(), m_tool.effectiveColorName(), m_tool.mode());
    refreshChoices();
    if (animate)
        new ModeReveal(window, before, m_window->mapTo(window, clickPoint));
}
