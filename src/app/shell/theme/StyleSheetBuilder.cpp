/*
 * Turns a palette into style sheet text by filling placeholders in two fixed templates. build()
 * works out a table from placeholder names to CSS text, fill() swaps the names in the main
 * template, and focusRules() adds a second block that is filled on its own and joined at the end.
 * The templates are function-local statics and only copies of them are filled, so calls with
 * different palettes do not affect each other. The result is a plain string that does not follow
 * later palette changes: a new theme, accent or mode needs a new call.
 */
#include "app/shell/theme/StyleSheetBuilder.h"

#include <QHash>
#include <QRegularExpression>

namespace {

// Writes a colour with the given alpha, which name() would drop, as it gives plain "#rrggbb".
// arg() uses a decimal point whatever the locale, since only %L markers are localised: #3b82f6 at
// 0.35 becomes "rgba(59, 130, 246, 0.35)".
QString rgba(const QColor &color, double alpha)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(color.red()).arg(color.green()).arg(color.blue()).arg(alpha);
}

// Replaces every "@name" by its value; longer names first so "@primaryText" is not cut.
QString fill(QString sheet, const QHash<QString, QString> &values)
{
    QStringList names = values.keys();
    // Names of equal length may come out in any order. That does no harm, because two different
    // names of the same length, such as "rs" and "rl", cannot be the beginning of one another.
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
    // The match is plain text without a word boundary, which lets a unit follow directly: at
    // radius 8 "@rpx" becomes "8px" and "@rspx" becomes "6px". Later passes also scan text that
    // was already put in, so a value must not contain an "@name" itself.
    for (const QString &name : names)
        sheet.replace(QLatin1Char('@') + name, values.value(name));
    return sheet;
}

} // namespace

// The sheet reaches widgets by class, by object name and by dynamic properties such as variant,
// invalid, fieldButton and choice, so renaming one of these in a widget means renaming it here. Qt
// does not look at a property selector again when the property changes: the widget must be
// polished again before, say, invalid="true" shows.
QString StyleSheetBuilder::build(const ThemePalette &p, const QString &fontFamily)
{
    // Three radii come from this one: r for buttons and fields, rs for small parts such as menu
    // items, rl for cards and tables. Radius 8 gives 8, 6 and 12; radius 3 gives 3, 2 and 7, where
    // the floor of 2 replaces 1.
    const int r = p.radius;
    // A key is the name written after "@" in the sheet, so both must change together. "font" holds
    // a whole declaration instead of a value: with an empty family it vanishes and the font is
    // inherited. The family goes between double quotes and must not contain one. "arrow" is part
    // of a file name, so dark mode loads chevron-down-dark.svg. The soft tints have a higher alpha
    // in dark mode, for example 0.2 against 0.08 for danger.
    QHash<QString, QString> v = {
        {"font", fontFamily.isEmpty() ? QString() : QStringLiteral("font-family: \"%1\";").arg(fontFamily)},
        {"primaryText", p.primaryText().name()},
        {"primaryHover", p.primaryHover().name()},
        {"primarySoft", rgba(p.primary(), p.dark ? 0.18 : 0.10)},
        {"primaryRing", rgba(p.primary(), 0.35)},
        {"primary", p.primary().name()},
        {"ground", p.ground().name()},
        {"card", p.card().name()},
        {"border", p.border().name()},
        {"text", p.text().name()},
        {"muted", p.muted().name()},
        {"hover", p.hover().name()},
        {"fill", p.inputFill().name()},
        {"danger", QStringLiteral("#ef4444")},
        {"dangerHover", QStringLiteral("#dc2626")},
        {"dangerSoft", rgba(QColor("#ef4444"), p.dark ? 0.2 : 0.08)},
        {"warnSoft", rgba(QColor("#f59e0b"), p.dark ? 0.16 : 0.14)},
        {"headerBg", (p.dark ? p.surface.value(800) : p.surface.value(50)).name()},
        {"disabled", (p.dark ? p.surface.value(600) : p.surface.value(400)).name()},
        {"arrow", p.dark ? QStringLiteral("dark") : QStringLiteral("light")},
        {"r", QString::number(r)},
        {"rs", QString::number(qMax(2, r - 2))},
        {"rl", QString::number(r + 4)},
    };

    // Rule order matters, because among selectors of equal weight the later one wins. QDialog
    // first gets the ground colour with QMainWindow and then the card colour. For line edits,
    // focus comes after hover, and invalid comes after focus, so a wrong field keeps its danger
    // border while the user types in it. The raw string ends at the first closing parenthesis
    // followed directly by a double quote, so that pair must not appear in a rule.
    static const QString sheet = QStringLiteral(R"(
QWidget { @font color: @text; font-size: 14px; }
QMainWindow, QDialog, #page, #pageHost { background: @ground; }
QDialog { background: @card; }
QToolTip { background: @text; color: @card; border: none; border-radius: @rspx; padding: 5px 9px; }
QLabel { background: transparent; }

#card, #tableCard, #pageCard { background: @card; border: 1px solid @border; border-radius: @rlpx; }
#pageTitle { font-size: 21px; font-weight: 700; color: @text; }
#pageSubtitle { color: @muted; }
#dialogHeader, #dialogBody, #dialogFooter { background: @card; }
#dialogTitle { font-size: 18px; font-weight: 700; }
#dialogSubtitle { color: @muted; font-size: 13px; }
#dialogRule { background: @border; border: none; }
#fieldLabel { color: @muted; font-size: 13px; font-weight: 600; }
#fieldError { color: @danger; font-size: 12px; }
#fieldCounter { color: @muted; font-size: 12px; }
#confirmMessage { font-size: 14px; }
#showLabel { color: @muted; font-weight: 600; }
#tableEmpty { color: @muted; font-size: 15px; background: transparent; }
#paginatorSummary { color: @muted; font-size: 13px; }
#switchState { color: @muted; }

QPushButton {
    background: @card; color: @text; border: 1px solid @border; border-radius: @rpx;
    padding: 8px 18px; min-height: 22px; font-weight: 600;
}
QPushButton:hover { background: @hover; }
QPushButton:disabled { color: @disabled; }
QPushButton[variant="primary"] { background: @primary; color: @primaryText; border: 1px solid @primary; }
QPushButton[variant="primary"]:hover { background: @primaryHover; border-color: @primaryHover; }
QPushButton[variant="primary"]:disabled { background: @primaryRing; border-color: transparent; }
QPushButton[variant="danger"] { background: @danger; color: white; border: 1px solid @danger; }
QPushButton[variant="danger"]:hover { background: @dangerHover; }
QPushButton[variant="outlined"] { background: transparent; color: @text; border: 1px solid @border; }
QPushButton[variant="outlined"]:hover { background: @hover; }
QPushButton[variant="text"] { background: transparent; color: @primary; border: none; }
QPushButton[variant="text"]:hover { background: @primarySoft; }
QPushButton[variant="text"]:disabled { color: @muted; background: transparent; }

QLineEdit, QPlainTextEdit, QTextEdit, QAbstractSpinBox, QComboBox, QPushButton[fieldButton="true"] {
    background: @fill; color: @text; border: 1px solid @border; border-radius: @rpx;
    padding: 8px 12px; selection-background-color: @primary; selection-color: @primaryText;
}
QPushButton[fieldButton="true"] { font-weight: 400; min-height: 22px; }
QLineEdit:hover, QPlainTextEdit:hover, QAbstractSpinBox:hover, QComboBox:hover, QPushButton[fieldButton="true"]:hover {
    border-color: @muted;
}
QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QAbstractSpinBox:focus, QComboBox:focus {
    border: 1px solid @primary; background: @card;
}
QLineEdit[invalid="true"], QPlainTextEdit[invalid="true"], QPushButton[invalid="true"], QAbstractSpinBox[invalid="true"] {
    border: 1px solid @danger; background: @dangerSoft;
}
QLineEdit:disabled, QPlainTextEdit:disabled { color: @disabled; }
QComboBox { padding: 6px 10px; min-width: 44px; }
QComboBox::drop-down { border: none; width: 22px; }
QComboBox::down-arrow { image: url(:/kit/chevron-down-@arrow.svg); width: 14px; height: 14px; }
QComboBox QAbstractItemView { background: @card; border: 1px solid @border; selection-background-color: @primarySoft;
    selection-color: @text; outline: none; padding: 4px; }
QAbstractSpinBox::up-button, QAbstractSpinBox::down-button { width: 0; border: none; }
QDateEdit::drop-down { border: none; width: 24px; }

QTableView {
    background: @card; alternate-background-color: @card; border: none; border-radius: @rlpx;
    gridline-color: @border; selection-background-color: @primarySoft; selection-color: @text;
}
QTableView::item { border-bottom: 1px solid @border; padding: 0 10px; }
QTableView::item:hover { background: @hover; }
QHeaderView { background: transparent; border: none; }
QHeaderView::section {
    background: @headerBg; color: @muted; font-weight: 700; font-size: 13px; border: none;
    border-bottom: 1px solid @border; padding: 12px 12px;
}
QTableCornerButton::section { background: @headerBg; border: none; }
QProgressBar#loadingBar { background: @primarySoft; border: none; border-radius: 1px; }
QProgressBar#loadingBar::chunk { background: @primary; }

QToolButton { background: transparent; border: none; border-radius: @rspx; padding: 5px; }
QToolButton:hover { background: @hover; }
QToolButton[pageButton="true"] { min-width: 30px; min-height: 30px; border-radius: 15px; color: @text; font-weight: 600; }
QToolButton[pageButton="true"][current="true"] { background: @primarySoft; color: @primary; }
QToolButton[pageButton="true"]:disabled { color: @disabled; }
QToolButton#stepperMinus, QToolButton#stepperPlus { background: @hover; border: 1px solid @border; min-width: 30px; min-height: 30px; border-radius: @rpx; }
QToolButton#stepperMinus:disabled, QToolButton#stepperPlus:disabled { background: transparent; }

QMenu { background: @card; border: 1px solid @border; border-radius: @rpx; padding: 6px; }
QMenu::item { padding: 8px 22px 8px 14px; border-radius: @rspx; color: @text; }
QMenu::item:selected { background: @primarySoft; color: @text; }
QMenu::item:disabled { color: @disabled; }
QMenu::icon { padding-left: 10px; }
QMenu::separator { height: 1px; background: @border; margin: 4px 8px; }

#selectPopup, #dateRangePopup { background: @card; border: 1px solid @border; border-radius: @rpx; }
QListWidget#selectList { background: transparent; border: none; outline: none; }
QListWidget#selectList::item { padding: 6px 10px; border-radius: @rspx; }
QListWidget#selectList::item:hover { background: @hover; }
QListWidget#selectList::item:selected { background: @primarySoft; color: @text; }
#selectEmpty { color: @muted; padding: 14px; }
QLabel#backupWarning[banner="true"] { background: @warnSoft; color: @text; border: 1px solid #f59e0b; border-radius: 8px; padding: 10px 14px; }
#selectOptionLabel { background: transparent; }
#selectOptionDetail { color: @muted; font-size: 12px; background: transparent; }
#fieldNote { color: @muted; font-size: 12px; }
#logoPreview { background: @fill; border: 1px dashed @border; border-radius: 12px; }
#chip { background: @primarySoft; border: 1px solid @primaryRing; border-radius: 13px; }
#chipLabel { color: @text; font-weight: 600; }
QToolButton#chipRemove { color: @muted; border: none; padding: 0 4px; font-size: 15px; }
QToolButton#chipRemove:hover { color: @danger; }
QCalendarWidget QWidget { alternate-background-color: @hover; }
QCalendarWidget QToolButton { color: @text; font-weight: 600; }
QCalendarWidget QAbstractItemView { background: @card; selection-background-color: @primary; selection-color: @primaryText; }
#qt_calendar_navigationbar { background: @card; }

#drawerPanel { background: @card; border: none; }
#drawerTitle { font-size: 17px; font-weight: 700; }
#drawerContent, #drawerScroll { background: @card; }
#drawerSection { color: @muted; font-size: 12px; font-weight: 700; }
QPushButton[choice="true"] { background: @fill; border: 1px solid @border; padding: 7px 12px; }
QPushButton[choice="true"]:checked { background: @primarySoft; border: 1px solid @primary; color: @primary; }
#flipClock { font-size: 24px; font-weight: 700; color: @text; background: @hover; border-radius: @rlpx; padding: 10px; }

QScrollBar:vertical { background: transparent; width: 10px; margin: 2px; }
QScrollBar:horizontal { background: transparent; height: 10px; margin: 2px; }
QScrollBar::handle { background: @border; border-radius: 4px; min-height: 24px; min-width: 24px; }
QScrollBar::handle:hover { background: @muted; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }
QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }
QScrollArea { background: transparent; border: none; }
)");
    // The focus rules come last so that they win over rules of equal weight: QPushButton:focus
    // then beats the "border: none" of the text variant. They arrive already filled. The table
    // above has no "ring" entry, so its "r" would turn "@ring" into "8ing" at radius 8.
    return fill(sheet, v) + focusRules(p);
}

QString StyleSheetBuilder::focusRules(const ThemePalette &p)
{
    // The primary button needs its own rule because its background is already the accent colour,
    // and a border in the same colour would not be seen. Its selector has one more condition than
    // the general one, so it wins whatever the order.
    static const QString rules = QStringLiteral(R"(
QPushButton:focus, QToolButton:focus { border: 2px solid @primary; }
QPushButton[variant="primary"]:focus, QPushButton#posButton:focus { border: 2px solid @ring; }
QCheckBox:focus, QRadioButton:focus { color: @primary; }
QAbstractItemView:focus { border: 1px solid @primary; }
)");
    // The ring moves away from the button's fill in the direction that contrasts: lighter in dark
    // mode, darker in light mode. With the blue accent that is #bfdbfe around #60a5fa, or #1e40af
    // around #3b82f6.
    return fill(rules, {{"primary", p.primary().name()}, {"ring", (p.dark ? p.accent.value(200) : p.accent.value(800)).name()}});
}
