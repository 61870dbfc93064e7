#include "app/pos/ui/TillStyle.h"

#include "app/shell/theme/StyleSheetBuilder.h"
#include "app/shell/ui/ThemedSheet.h"
#include "app/shell/ui/UiTheme.h"
#include "app/shell/ui/theme/ThemeManager.h"

#include <QGuiApplication>
#include <QWidget>

QString TillStyle::sheet()
{
    const UiColors &c = UiTheme::colors();
    QString sheet = QStringLiteral(R"(
#tillPage { background: transparent; }
#tillGridPanel, #tillCartPanel, #tillFooterPanel { background: @surface; border: 1px solid @border; border-radius: 14px; }
#tillTitle { font-size: 18px; font-weight: 700; }
#tillSubtitle, #tillMuted { color: @muted; font-size: 12px; }
#tillSearch { min-height: 34px; font-size: 14px; border-radius: 10px; }
QPushButton[chip="true"] { background: @ground; border: 1px solid @border; border-radius: 15px; padding: 5px 14px; font-weight: 500; }
QPushButton[chip="true"]:checked { background: @primary; color: @primaryText; border-color: @primary; }
QToolButton[tool="true"] { background: transparent; border: 1px solid @border; border-radius: 8px; padding: 5px; }
QToolButton[tool="true"]:checked { background: @primarySoft; border-color: @primary; }
QToolButton[tool="true"]:hover { background: @hover; }
#tillGrid, #tillCartList, #tillFooterScroll { background: transparent; border: none; }
#tillLinePicture { background: @ground; border-radius: 8px; }
#tillPriceMark { background: @primarySoft; color: @primary; border-radius: 8px; padding: 1px 7px; font-size: 11px; font-weight: 600; }
#tillCartHeader { font-weight: 700; font-size: 15px; }
#tillTotalLabel { font-size: 15px; font-weight: 700; }
#tillTotalValue { font-size: 22px; font-weight: 800; color: @primary; }
#tillFooter[sideBySide="true"] #tillTotalValue { font-size: 19px; }
#tillFooter[sideBySide="true"] QPushButton[payKey] { min-height: 38px; }
#tillFigureLabel { color: @muted; }
#tillFigureValue { font-weight: 600; }
#tillPromotion { color: @success; font-weight: 600; }
#tillHint { color: @warn; font-size: 12px; }
#tillCouponError { color: @danger; font-size: 12px; }
#tillTotals { background: @ground; border-radius: 12px; }
#tillFooter QLineEdit, #tillFooter QAbstractSpinBox, #tillFooter QPushButton[fieldButton="true"] { padding: 2px 8px; }
#tillFooter QPushButton[variant="outlined"], #tillCartPanel QPushButton[variant="outlined"] { padding: 3px 10px; }
#tillCartLine QToolButton#stepperMinus, #tillCartLine QToolButton#stepperPlus { min-width: 24px; max-width: 24px; min-height: 26px; padding: 1px; }
#tillCartLine QLineEdit#stepperField { padding: 1px 4px; }
QPushButton[payKey] { min-height: 42px; font-size: 15px; font-weight: 700; border-radius: 10px; padding: 0 10px; }
QPushButton[payKey="cash"] { background: @success; color: white; border: none; }
QPushButton[payKey="card"] { background: @primary; color: @primaryText; border: none; }
QPushButton[payKey="transfer"] { background: @info; color: white; border: none; }
QPushButton[payKey="deferred"] { background: @warn; color: white; border: none; }
QPushButton[payKey]:disabled { background: @border; color: @muted; }
#tillEmpty { color: @muted; font-size: 14px; }
#tillSkeletonBar { background: @skeleton; border-radius: 6px; }
#tillBanner { background: @primary; color: @primaryText; border-radius: 10px; padding: 8px 14px; font-weight: 600; }
#tillCartListBox[overlay="true"] { background: @surface; border-bottom-left-radius: 12px; border-bottom-right-radius: 12px; }
#refundSale:disabled { color: @muted; }
#tillAddProduct { background: @primary; color: @primaryText; border: none; border-radius: 10px; padding: 8px 18px; font-weight: 600; }
)");
    const auto name = [](const QColor &color) { return color.name(QColor::HexRgb); };
    sheet.replace(QStringLiteral("@skeleton"), name(UiTheme::soft(c.muted, 0.2)))
        .replace(QStringLiteral("@surface"), name(c.surface))
        .replace(QStringLiteral("@border"), name(c.border))
        .replace(QStringLiteral("@muted"), name(c.muted))
        .replace(QStringLiteral("@ground"), name(c.ground))
        .replace(QStringLiteral("@primaryText"), name(c.primaryText))
        .replace(QStringLiteral("@primarySoft"), name(UiTheme::soft(c.primary)))
        .replace(QStringLiteral("@primary"), name(c.primary))
        .replace(QStringLiteral("@hover"), name(c.hover))
        .replace(QStringLiteral("@success"), name(c.success))
        .replace(QStringLiteral("@info"), name(c.info))
        .replace(QStringLiteral("@warn"), name(c.warn))
        .replace(QStringLiteral("@danger"), name(c.danger));
    return sheet + StyleSheetBuilder::focusRules(ThemeManager::current());
}

void TillStyle::apply(QWidget *widget)
{
    ThemedSheet::apply(widget, &TillStyle::sheet);
}

QString TillStyle::inPageDirection(const QString &text)
{
    const QChar mark = QGuiApplication::layoutDirection() == Qt::RightToLeft ? QChar(0x200F) : QChar(0x200E);
    QString directed = mark + text;
    directed.replace(QLatin1Char('\n'), QStringLiteral("\n") + mark);
    return directed;
}

QString TillStyle::isolated(const QString &text)
{
    const QChar open = QGuiApplication::layoutDirection() == Qt::RightToLeft ? QChar(0x2067) : QChar(0x2066);
    return open + text + QChar(0x2069);
}

QColor TillStyle::stockColor(double stock, double minimum)
{
    const UiColors &c = UiTheme::colors();
    if (stock <= 0)
        return c.danger;
    if (stock <= minimum)
        return c.warn;
    return c.success;
}
