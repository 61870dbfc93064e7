/*
 * Shows one line of the cart, either as a row of a table or as a card. setLine() copies the line's
 * values into widgets made once, and a row can be given another line at any time. What the cashier
 * does leaves as signals that carry the row's index; the row doesn't change the cart itself. The
 * full name, the detail groups and the image are kept beside the widgets, because the name is cut
 * anew when its width changes, and the details and picture are redone when the arrangement does.
 */
#include "app/pos/ui/CartLineRow.h"

#include "app/i18n/Translator.h"
#include "app/pos/Cart.h"
#include "app/pos/CartLineText.h"
#include "app/pos/ui/ProductPictureCache.h"
#include "app/pos/ui/TillStyle.h"
#include "app/rules/Formatting.h"
#include "app/rules/StepperRules.h"
#include "app/shell/ui/QuantityStepper.h"
#include "app/shell/ui/UiTheme.h"
#include "app/shell/ui/layout/MenuIcons.h"
#include "app/shell/ui/layout/Popover.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The table's columns: the number, the picture, the stepper (its keys and a field for
// "12.345"), the room of a total and the remove key.
constexpr int kNumberWidth = 22;
constexpr int kTablePicture = 34;
constexpr int kStepperWidth = 124;
constexpr int kTotalWidth = 76;
constexpr int kRemoveSide = 30;
// The gap and the margins are used both by the rows and by createTableHead(), which keeps the
// titles above their columns.
constexpr int kTableGap = 8;
const QMargins kTableMargins(8, 2, 8, 2);
constexpr int kCardPicture = 46;

// The cheapest tests come first: another length settles it at once, then a shared buffer, and only
// separate texts of equal length are compared character by character.
bool sameText(const QString &a, const QString &b)
{
    // Pictures are long data texts: the same shared text needs no comparison.
    return a.size() == b.size() && (a.constData() == b.constData() || a == b);
}

} // namespace

// The signals read m_index when they are sent and not when they are connected, so a row that has
// been given another line reports the new index. arrange() comes last, as it lays out the widgets
// made before it.
CartLineRow::CartLineRow(ProductPictureCache &pictures, QWidget *parent) : QWidget(parent), m_pictures(pictures)
{
    setObjectName(QStringLiteral("tillCartLine"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    const UiColors &c = UiTheme::colors();
    m_number = new QLabel(this);
    m_number->setObjectName(QStringLiteral("tillMuted"));
    m_number->setFixedWidth(kNumberWidth);
    m_number->setAlignment(Qt::AlignCenter);
    m_picture = new QLabel(this);
    m_picture->setObjectName(QStringLiteral("tillLinePicture"));
    m_picture->setAlignment(Qt::AlignCenter);
    m_name = new QPushButton(this);
    m_name->setProperty("variant", "text");
    m_name->setObjectName(QStringLiteral("tillLineName"));
    m_name->setCursor(Qt::PointingHandCursor);
    // The name takes the room left beside its marks and ends in an ellipsis (fitName).
    m_name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // The Ignored policy would let the name shrink to nothing; this leaves enough of it to read
    // and click.
    m_name->setMinimumWidth(48);
    m_name->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 0; font-weight: 600; color: palette(text); }"));
    // The name's width also changes when a mark beside it appears or goes, with the row's own size
    // unchanged, so the button's resize is watched and not the row's.
    m_name->installEventFilter(this);
    m_priceMark = new QLabel(this);
    m_priceMark->setObjectName(QStringLiteral("tillPriceMark"));
    m_priceMark->hide();
    m_hint = new QToolButton(this);
    m_hint->setObjectName(QStringLiteral("tillLineHint"));
    m_hint->setAutoRaise(true);
    m_hint->setToolTip(t("Offer hint"));
    m_hint->setCursor(Qt::PointingHandCursor);
    m_hint->setIcon(QIcon(MenuIcons::pixmap(QStringLiteral("sparkles"), c.warn, 16, devicePixelRatioF())));
    m_hint->hide();
    m_belowCost = new QLabel(this);
    m_belowCost->setObjectName(QStringLiteral("tillBelowCost"));
    m_belowCost->setPixmap(MenuIcons::pixmap(QStringLiteral("exclamation-triangle"), c.warn, 16, devicePixelRatioF()));
    m_belowCost->hide();
    m_details = new QLabel(this);
    m_details->setObjectName(QStringLiteral("tillMuted"));
    m_details->setWordWrap(true);
    m_stepper = new QuantityStepper(this);
    m_stepper->setFixedWidth(kStepperWidth);
    m_total = new QLabel(this);
    m_total->setObjectName(QStringLiteral("tillFigureValue"));
    m_total->setMinimumWidth(kTotalWidth);
    m_total->setAlignment(Qt::AlignVCenter | Qt::AlignTrailing);
    m_remove = new QToolButton(this);
    m_remove->setIcon(QIcon(MenuIcons::pixmap(QStringLiteral("trash"), c.danger, 16, devicePixelRatioF())));
    m_remove->setToolTip(t("Remove"));
    m_remove->setAutoRaise(true);
    m_remove->setFixedSize(kRemoveSide, kRemoveSide);
    connect(m_name, &QPushButton::clicked, this, [this] { emit editRequested(m_index); });
    connect(m_remove, &QToolButton::clicked, this, [this] { emit removeRequested(m_index); });
    connect(m_hint, &QToolButton::clicked, this, &CartLineRow::openHints);
    connect(m_stepper, &QuantityStepper::valueChanged, this, [this](double value) { emit quantityChanged(m_index, value); });
    // The cache is shared and announces each product to all rows; only those showing that product
    // load the picture again.
    connect(&m_pictures, &ProductPictureCache::ready, this, [this](qint64 productId) {
        if (productId == m_productId)
            refreshPicture();
    });
    connect(&m_pictures, &ProductPictureCache::cleared, this, &CartLineRow::refreshPicture);
    arrange();
}

// Makes the titles above the table rows. There is none for the picture, so "Item" starts above it.
// The head has no parent, so it is up to the caller to place it.
QWidget *CartLineRow::createTableHead(int listMargin)
{
    auto *head = new QWidget;
    auto *row = new QHBoxLayout(head);
    // The end margin also covers the remove key and its gap, which have no title: with a
    // listMargin of 4 it is 4 + 8 + 30 + 8 = 50 pixels.
    row->setContentsMargins(listMargin + kTableMargins.left(), 2, listMargin + kTableMargins.right() + kRemoveSide + kTableGap, 2);
    row->setSpacing(kTableGap);
    // A width of 0 marks the column that takes the spare room, as the name does in the rows.
    const auto add = [row](const QString &text, int width, Qt::Alignment alignment) {
        auto *label = new QLabel(text);
        label->setObjectName(QStringLiteral("tillMuted"));
        label->setAlignment(alignment | Qt::AlignVCenter);
        if (width > 0)
            label->setFixedWidth(width);
        row->addWidget(label, width > 0 ? 0 : 1);
    };
    add(QStringLiteral("#"), kNumberWidth, Qt::AlignHCenter);
    add(t("Item"), 0, Qt::AlignLeading);
    add(t("Quantity"), kStepperWidth, Qt::AlignHCenter);
    add(t("Total"), kTotalWidth, Qt::AlignTrailing);
    return head;
}

// The separator of the details, the picture's size and the painted frame all depend on the
// arrangement, so each is redone after the new layout.
void CartLineRow::setArrangement(Arrangement arrangement)
{
    if (arrangement == m_arrangement)
        return;
    m_arrangement = arrangement;
    arrange();
    fitDetails();
    refreshPicture();
    update();
}

void CartLineRow::arrange()
{
    // Deletes only the places; the widgets remain children of the row. It has to go first because
    // a widget takes no second layout while it has one.
    delete layout();
    auto *marks = new QHBoxLayout;
    marks->setSpacing(4);
    marks->addWidget(m_name, 1);
    marks->addWidget(m_priceMark);
    marks->addWidget(m_hint);
    marks->addWidget(m_belowCost);
    auto *grid = new QGridLayout(this);
    const bool card = m_arrangement == Arrangement::Card;
    // A card gives the number no place in its grid, so a visible one would be left standing over
    // the other widgets.
    m_number->setVisible(!card);
    if (!card) {
        grid->setContentsMargins(kTableMargins);
        grid->setHorizontalSpacing(kTableGap);
        grid->setVerticalSpacing(0);
        // The name and the details share the middle column, one above the other, and the other
        // widgets span both rows beside them.
        grid->addWidget(m_number, 0, 0, 2, 1);
        grid->addWidget(m_picture, 0, 1, 2, 1, Qt::AlignVCenter);
        grid->addLayout(marks, 0, 2);
        grid->addWidget(m_details, 1, 2);
        grid->addWidget(m_stepper, 0, 3, 2, 1, Qt::AlignVCenter);
        grid->addWidget(m_total, 0, 4, 2, 1);
        grid->addWidget(m_remove, 0, 5, 2, 1, Qt::AlignVCenter);
        grid->setColumnStretch(2, 1);
        return;
    }
    grid->setContentsMargins(10, 8, 8, 10);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(4);
    grid->addWidget(m_picture, 0, 0, 2, 1, Qt::AlignTop);
    grid->addLayout(marks, 0, 1);
    grid->addWidget(m_remove, 0, 2, Qt::AlignTop);
    grid->addWidget(m_details, 1, 1, 1, 2);
    auto *bottom = new QHBoxLayout;
    bottom->setContentsMargins(0, 4, 4, 0);
    bottom->addWidget(m_stepper);
    bottom->addStretch();
    bottom->addWidget(m_total);
    // The stepper and the total get a row across all three columns, so their widths don't push the
    // name or the picture about.
    grid->addLayout(bottom, 2, 0, 1, 3);
    grid->setColumnStretch(1, 1);
}

// The index must be a valid one in cart.lines(). It is stored for the signals, so the row needs a
// new call when lines before it are added or removed.
void CartLineRow::setLine(const Cart &cart, int index, const CartLineText &text, const QString &image)
{
    m_index = index;
    const CartLine &line = cart.lines().at(index);
    m_number->setText(QString::number(index + 1));
    // A change of quantity or price leaves the picture alone. The product, image and kind are
    // stored before refreshPicture(), which reads all three.
    if (line.productId != m_productId || !sameText(image, m_image)) {
        m_productId = line.productId;
        m_image = image;
        m_kind = ProductPictureCache::kindIcon(!line.parentId.isNull(), line.isCombo());
        refreshPicture();
    }
    m_fullName = text.name;
    m_name->setAccessibleName(text.name);
    fitName();
    m_priceMark->setText(text.priceMark);
    m_priceMark->setToolTip(text.priceMarkTip);
    m_priceMark->setVisible(!text.priceMark.isEmpty());
    m_hints = text.hints;
    m_hint->setVisible(!m_hints.isEmpty());
    m_belowCost->setToolTip(text.belowCostTip);
    m_belowCost->setVisible(!text.belowCostTip.isEmpty());
    m_groups = text.groups;
    fitDetails();

    StepperRules rules;
    // A unit that can't be split starts at 1 and moves in whole steps without decimals; a
    // fractional one takes its own minimum, its step from the settings and up to five decimals.
    rules.min = line.unitIsFraction ? Cart::MIN_FRACTION_QUANTITY : 1.0;
    // Only when both the line and the settings have allowStock is a maximum set here; otherwise
    // rules.max keeps its default.
    if (line.allowStock && cart.settings().allowStock) {
        // This remainder is in base units while the stepper counts the line's own unit, so
        // maxUnits() converts it with unitFactor.
        const double left = line.stockQuantity - cart.usedBaseQuantity(line.productId, index);
        rules.max = Cart::maxUnits(left, line.unitFactor, line.unitIsFraction);
    }
    rules.maxFractionDigits = line.unitIsFraction ? 5 : 0;
    rules.step = line.unitIsFraction ? cart.settings().fractionStep : 1.0;
    // The rules go in before the quantity, so that it meets the limits of this line and not those
    // of the one shown before.
    m_stepper->setRules(rules);
    m_stepper->setValue(line.quantity);
    m_total->setText(TillStyle::inPageDirection(formatMoney(cart.lineTotal(line))));
}

int CartLineRow::pictureSide() const
{
    return m_arrangement == Arrangement::Card ? kCardPicture : kTablePicture;
}

// Shows an icon for the kind of product as long as the cache has no picture; its ready signal
// brings this back for the real one. The picture is 4 pixels smaller than its label, 42 in the 46
// of a card, and the icon half the label's side.
void CartLineRow::refreshPicture()
{
    const int side = pictureSide();
    const qreal ratio = devicePixelRatioF();
    const QPixmap picture = m_pictures.picture(m_productId, m_image, side - 4, ratio);
    m_showsPicture = !picture.isNull();
    m_picture->setFixedSize(side, side);
    m_picture->setPixmap(m_showsPicture ? picture
                                        : MenuIcons::pixmap(m_kind,
                                                            UiTheme::soft(UiTheme::colors().primary, 0.7), side / 2, ratio));
}

// Cuts from m_fullName and not from the text on show, so a name gets its letters back when the row
// grows wider. The button's width doesn't follow its text, so setting it here causes no further
// resize.
void CartLineRow::fitName()
{
    const QString shown = m_name->fontMetrics().elidedText(m_fullName, Qt::ElideRight, std::max(0, m_name->width()));
    m_name->setText(shown);
    // The button's title; a name cut short also shows whole above it.
    const QString title = t("Edit price & discount");
    m_name->setToolTip(shown == m_fullName ? title : m_fullName + QLatin1Char('\n') + title);
}

void CartLineRow::fitDetails()
{
    // A card gives every group a line of its own; a table row runs them on.
    m_details->setText(TillStyle::inPageDirection(m_groups.join(m_arrangement == Arrangement::Card ? QStringLiteral("\n") : QStringLiteral(" · "))));
}

// The panel is built from the hints held at this moment and deletes itself on closing, so the
// returned pointer is good only while it is open.
QWidget *CartLineRow::openHints()
{
    auto *panel = new Popover(this, 240);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->column()->setSpacing(6);
    for (const QString &hint : m_hints) {
        auto *label = new QLabel(hint);
        label->setObjectName(QStringLiteral("tillHint"));
        label->setWordWrap(true);
        label->setMaximumWidth(320);
        panel->column()->addWidget(label);
    }
    panel->showUnder(m_hint);
    return panel;
}

// The button already has its new width when this event arrives. The event is then passed on, so
// the button still handles it as usual.
bool CartLineRow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_name && event->type() == QEvent::Resize)
        fitName();
    return QWidget::eventFilter(watched, event);
}

void CartLineRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const UiColors &c = UiTheme::colors();
    if (m_arrangement == Arrangement::Table) {
        painter.setPen(c.border);
        // The bottom of rect() is the last pixel row inside the widget, so the separator isn't
        // clipped.
        painter.drawLine(rect().bottomLeft(), rect().bottomRight());
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    // A one-pixel line is centred on its path. Moved in by half a pixel, from 0.5 to 199.5 in a
    // row 200 wide, the straight edges fill the outermost pixels sharply instead of lying half
    // outside.
    card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    painter.fillPath(card, c.surface);
    painter.setPen(c.border);
    painter.drawPath(card);
}
