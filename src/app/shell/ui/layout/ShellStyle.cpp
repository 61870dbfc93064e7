/*
 * Turns the current theme palette into one style sheet for the frame and account screens, and
 * hands out the same colours singly to code that draws icons. sheet() fills named placeholders in
 * a fixed template, appends the focus rules and keeps the result until its palette key changes.
 * setFlag() is the counterpart of the sheet's state rules: it sets the dynamic properties that
 * selectors such as [active="true"] test and makes Qt match them again. The palette getters read
 * ThemeManager on each call, so a colour taken earlier does not follow a theme change.
 */
#include "app/shell/ui/layout/ShellStyle.h"

#include "app/shell/theme/StyleSheetBuilder.h"

#include "app/shell/ui/theme/ThemeManager.h"

#include <QHash>
#include <QLabel>
#include <QStringList>
#include <QStyle>
#include <QWidget>

namespace {

// QColor::name() gives #rrggbb and drops the alpha, so translucent colours are written out here
// with an alpha from 0 to 1. The danger colour at 0.08 becomes rgba(239, 68, 68, 0.08).
QString rgba(const QColor &color, double alpha)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(color.red()).arg(color.green()).arg(color.blue()).arg(alpha);
}

} // namespace

QColor ShellStyle::primary() { return ThemeManager::current().primary(); }
// A step missing from the accent falls back to the primary colour instead of an invalid one.
QColor ShellStyle::primaryShade(int step) { return ThemeManager::current().accent.value(step, primary()); }
QColor ShellStyle::text() { return ThemeManager::current().text(); }
QColor ShellStyle::muted() { return ThemeManager::current().muted(); }
QColor ShellStyle::card() { return ThemeManager::current().card(); }
QColor ShellStyle::border() { return ThemeManager::current().border(); }
void ShellStyle::setFlag(QWidget *widget, const char *name, bool value)
{
    // An unset property also reads as false, so the isValid() test lets a first false through and
    // the property then exists for selectors. After that an unchanged value returns early and
    // saves the repolish of the whole subtree.
    if (widget->property(name).toBool() == value && widget->property(name).isValid())
        return;
    widget->setProperty(name, value);
    // Qt does not match property selectors again when a dynamic property changes, so the style is
    // taken off and put back. The descendants are included because rules such as
    // #panelEntry[active="true"] QLabel style a child by its parent's flag.
    QList<QWidget *> widgets = widget->findChildren<QWidget *>();
    widgets.prepend(widget);
    for (QWidget *each : std::as_const(widgets)) {
        each->style()->unpolish(each);
        each->style()->polish(each);
    }
}

void ShellStyle::alignStart(QLabel *label)
{
    // Qt mirrors AlignLeft and AlignRight for right-to-left content; AlignAbsolute switches that
    // off, so the side picked here is the side shown. The direction is read once, so a label whose
    // layout direction changes later needs another call.
    const bool rtl = label->isRightToLeft();
    label->setAlignment((rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter);
}

bool ShellStyle::dark() { return ThemeManager::current().dark; }

QColor ShellStyle::ground()
{
    return dark() ? ThemeManager::current().ground() : QColor(0xf7, 0xf7, 0xf7);
}

QString ShellStyle::sheet()
{
    const ThemePalette &p = ThemeManager::current();
    // The last sheet is kept because several widgets ask for the same text. The key holds the
    // theme, colour name, dark flag and primary colour, and only a change in one of these causes a
    // rebuild; a new palette value that can vary independently has to join the key. The first call
    // always builds, since a key contains separators and cannot equal the empty initial string.
    static QString cachedFor;
    static QString cached;
    const QString paletteKey = QStringLiteral("%1|%2|%3|%4").arg(p.theme, p.colorName).arg(p.dark).arg(p.primary().name());
    if (paletteKey == cachedFor)
        return cached;
    // Each entry is the value of one @name in the template below. Solid colours use name(); the
    // Soft, Faint and Glass ones are translucent so that what lies behind shows through. The tints
    // are stronger in dark mode, for example primarySoft at 0.20 instead of 0.10.
    const QHash<QString, QString> v = {
        {"primaryText", p.primaryText().name()},
        {"primarySoft", rgba(p.primary(), p.dark ? 0.20 : 0.10)},
        {"primaryFaint", rgba(p.primary(), p.dark ? 0.12 : 0.06)},
        {"primary", p.primary().name()},
        {"ground", ground().name()},
        {"cardGlass", rgba(p.card(), 0.92)},
        {"card", p.card().name()},
        {"border", p.border().name()},
        {"text", p.text().name()},
        {"muted", p.muted().name()},
        {"hover", p.hover().name()},
        {"danger", danger().name()},
        {"dangerSoft", rgba(danger(), p.dark ? 0.2 : 0.08)},
        {"successSoft", rgba(success(), p.dark ? 0.2 : 0.10)},
        {"success", success().name()},
    };
    // A template, not yet valid style sheet text: each @name must have an entry in the table
    // above, or it stays in the sheet as written. Selectors match the object names and properties
    // the widgets set, so renaming either side alone loses the style without an error. On
    // #sidePanel, edge names the window side the panel stands on, and the border is drawn on the
    // opposite side, towards the page.
    QString sheet = QStringLiteral(R"(
#dashboard, #contentArea, #contentViewport, #tileMenu { background: @ground; }
#topBar { background: @cardGlass; border-bottom: 1px solid @border; }
#bottomBar { background: @cardGlass; border-top: 1px solid @border; }
#sidePanel { background: @card; border: none; }
#sidePanel[edge="left"] { border-right: 1px solid @border; }
#sidePanel[edge="right"] { border-left: 1px solid @border; }
#pageFrame { background: @card; border: 1px solid @border; border-radius: 14px; }
#brandName { color: @primary; font-size: 17px; font-weight: 800; letter-spacing: 1px; }
#brandSlogan { color: @muted; font-size: 11px; }
QToolButton#menuRoot { color: @text; padding: 7px 10px; border-radius: 10px; font-weight: 600; }
QToolButton#menuRoot:hover { background: @hover; }
QToolButton#menuRoot[active="true"] { background: @primarySoft; color: @primary; }
QToolButton#menuRoot::menu-indicator { image: none; width: 0; }
QPushButton#panelGroup, QPushButton#panelEntry, QPushButton#tileEntry, QPushButton#tileGroup {
    border: none; background: transparent; border-radius: 10px; padding: 0; font-weight: 600; min-height: 38px;
}
QPushButton#panelEntry, QPushButton#tileEntry { font-weight: 500; color: @text; min-height: 34px; }
QPushButton#panelGroup:hover, QPushButton#panelEntry:hover, QPushButton#tileEntry:hover, QPushButton#tileGroup:hover { background: @hover; }
QPushButton#panelGroup[marked="true"], QPushButton#tileGroup[marked="true"] { color: @primary; }
QPushButton#panelEntry[active="true"], QPushButton#tileEntry[active="true"] { background: @primarySoft; color: @primary; font-weight: 700; }
QPushButton#panelEntry[active="true"] QLabel, QPushButton#tileEntry[active="true"] QLabel,
QPushButton#panelGroup[marked="true"] QLabel, QPushButton#tileGroup[marked="true"] QLabel { color: @primary; font-weight: 700; }
QPushButton#popoverDanger QLabel { color: @danger; font-weight: 600; }
QToolButton#barButton { border-radius: 10px; padding: 7px; }
QToolButton#barButton:hover { background: @hover; }
QPushButton#posButton { background: @primary; color: @primaryText; border: 1px solid @primary; border-radius: 10px; padding: 7px 16px; font-weight: 700; }
QPushButton#posButton:disabled { background: @primarySoft; color: @muted; border-color: transparent; }
QToolButton#bottomEntry { color: @muted; font-size: 11px; font-weight: 600; padding: 4px 8px; border-radius: 10px; }
QToolButton#bottomEntry[active="true"] { color: @primary; }
QFrame#popover { background: @card; border: 1px solid @border; border-radius: 12px; }
#popoverTitle { font-weight: 700; font-size: 14px; }
#popoverCount { color: @primary; background: @primarySoft; border-radius: 9px; padding: 1px 8px; font-size: 12px; font-weight: 700; }
QPushButton#popoverItem { border: none; background: transparent; border-radius: 8px; padding: 8px 10px; }
QPushButton#popoverItem:hover { background: @hover; }
QPushButton#popoverItem[current="true"] { background: @primaryFaint; }
QPushButton#popoverDanger { border: none; background: transparent; border-radius: 8px; padding: 8px 10px; color: @danger; font-weight: 600; }
QPushButton#popoverDanger:hover { background: @dangerSoft; }
QFrame#popoverRule { background: @border; max-height: 1px; border: none; }
#branchPill { background: @primaryFaint; border: 1px solid @primarySoft; border-radius: 12px; }
#branchPill[switchable="true"]:hover { background: @primarySoft; }
#branchCaption { color: @muted; font-size: 10px; }
#branchName { color: @text; font-weight: 700; font-size: 13px; }
#userName { font-weight: 700; font-size: 14px; }
#userEmail { color: @muted; font-size: 12px; }
#roleBadge { color: @primary; background: @primarySoft; border-radius: 8px; padding: 2px 8px; font-size: 11px; font-weight: 700; }
#placeholderTitle { font-size: 22px; font-weight: 800; }
#placeholderText { color: @muted; font-size: 14px; }
#authForm { background: @card; }
#authHeading { font-size: 26px; font-weight: 800; color: @text; }
#authSubheading { color: @muted; font-size: 14px; }
#heroTitle { color: white; font-size: 30px; font-weight: 800; }
#heroSlogan { color: rgba(255, 255, 255, 0.85); font-size: 13px; font-weight: 700; letter-spacing: 2px; }
#errorBox { background: @dangerSoft; color: @danger; border: 1px solid @danger; border-radius: 10px; padding: 10px 14px; font-weight: 600; }
#successBox { background: @successSoft; color: @success; border: 1px solid @success; border-radius: 10px; padding: 10px 14px; font-weight: 600; }
#codeBox { background: @primaryFaint; color: @text; border: 1px dashed @primary; border-radius: 12px; padding: 16px; font-size: 22px; font-weight: 800; letter-spacing: 2px; }
QPushButton#linkButton { background: transparent; border: none; color: @primary; padding: 2px 4px; font-weight: 600; }
QPushButton#linkButton:hover { text-decoration: underline; }
QCheckBox { spacing: 8px; }
#welcomeTitle { font-size: 26px; font-weight: 800; }
#welcomeText { color: @muted; font-size: 14px; }
QPushButton#presetCard { background: @card; border: 1px solid @border; border-radius: 18px; padding: 0; }
QPushButton#presetCard:hover { border: 2px solid @primary; }
QPushButton#presetCard:disabled { background: @card; }
#presetName { font-size: 16px; font-weight: 800; }
QToolButton#stripButton { background: @card; border: 1px solid @border; border-radius: 20px; min-width: 40px; min-height: 40px; }
QToolButton#stripButton:hover { background: @primarySoft; }
#sectionCard { background: @card; border: 1px solid @border; border-radius: 14px; }
#sectionTitle { font-size: 16px; font-weight: 800; }
#sectionSubtitle { color: @muted; font-size: 12px; }
#detailLabel { color: @muted; font-size: 12px; }
#detailValue { font-weight: 700; }
#tipLine { color: @muted; }
#tipLine[met="true"] { color: @success; font-weight: 600; }
#breadcrumbs { color: @muted; font-size: 12px; }
#tileHead { background: @card; border: 1px solid @border; border-radius: 14px; }
QPushButton#accountTile { background: @card; border: 1px solid @border; border-radius: 14px; padding: 14px; font-weight: 700; }
QPushButton#accountTile:hover { border-color: @primary; }
)");
    // Longer names are replaced first because some begin with a shorter one. If @primary went
    // before @primarySoft, the latter would turn into a colour followed by "Soft", such as
    // #112233Soft, and its rule would break. Names of equal length can go in either order, as none
    // can be the start of another.
    QStringList names = v.keys();
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
    for (const QString &name : names)
        sheet.replace(QLatin1Char('@') + name, v.value(name));
    // Added after the replacement, so placeholders would not be filled in here. Coming last, these
    // rules win over template rules of equal specificity.
    sheet += StyleSheetBuilder::focusRules(p);
    // Key and text are stored together; the early return above relies on them belonging to the
    // same palette.
    cachedFor = paletteKey;
    cached = sheet;
    return sheet;
}
