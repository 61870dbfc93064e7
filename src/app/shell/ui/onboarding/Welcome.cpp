/*
 * Offers the business presets as a horizontal strip of cards and applies the chosen one to the
 * settings. A click goes through choose, which marks the page busy, and then through applyNow on a
 * later turn of the event loop. The busy key links the two steps: it names the preset to apply,
 * locks the cards and tells which picture spins. Success emits applied and goes to the home route;
 * an exception unlocks the page, shows a toast and emits failed. The arrow buttons follow the
 * strip's scroll bar, whose range and value decide which are visible.
 */
#include "app/shell/ui/onboarding/Welcome.h"

#include "app/core/AppError.h"
#include "app/i18n/Translator.h"
#include "app/shell/PageSession.h"
#include "app/shell/Router.h"
#include "app/shell/SettingStore.h"
#include "app/shell/ui/ErrorToast.h"
#include "app/shell/ui/layout/AppLogo.h"
#include "app/shell/ui/layout/MenuIcons.h"
#include "app/shell/ui/layout/ShellStyle.h"
#include "app/shell/BusinessPresets.h"
#include "app/shell/ui/onboarding/PresetArt.h"
#include "app/shell/ui/ToastService.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

Welcome::Welcome(PageSession &session, QWidget *parent)
    : QWidget(parent), m_session(session), m_strip(new QScrollArea(this)), m_previous(new QToolButton(this)),
      m_next(new QToolButton(this))
{
    setObjectName(QStringLiteral("dashboard"));
    // Needed for a plain QWidget subclass to paint the background its style sheet gives it.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(ShellStyle::sheet());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 40, 24, 40);
    column->setSpacing(14);
    // One part of the spare height goes above and two parts below: with 300 pixels to spare, the
    // content starts 100 lower and leaves 200 beneath.
    column->addStretch(1);
    column->addWidget(new AppLogo(72, AppLogo::Variant::Mark, true, this), 0, Qt::AlignHCenter);
    auto *title = new QLabel(t(QStringLiteral("Choose Your Business Type")), this);
    title->setObjectName(QStringLiteral("welcomeTitle"));
    title->setAlignment(Qt::AlignCenter);
    auto *line = new QLabel(t(QStringLiteral("We will set up the system and invoice settings to match your business. You "
                                             "can change everything later.")),
                            this);
    line->setObjectName(QStringLiteral("welcomeText"));
    line->setAlignment(Qt::AlignCenter);
    line->setWordWrap(true);
    column->addWidget(title);
    column->addWidget(line);
    column->addSpacing(18);

    // Created without a parent, because setWidget below hands it over to the scroll area.
    auto *cardsHost = new QWidget;
    cardsHost->setObjectName(QStringLiteral("dashboard"));
    auto *cardsRow = new QHBoxLayout(cardsHost);
    cardsRow->setContentsMargins(4, 4, 4, 4);
    cardsRow->setSpacing(CardGap);
    // Together with the stretch after the loop this centres the cards when they all fit; when they
    // do not, both shrink to nothing and the strip scrolls.
    cardsRow->addStretch(1);
    for (const BusinessCategory &preset : BusinessPresets::offered()) {
        auto *card = new QPushButton(cardsHost);
        card->setObjectName(QStringLiteral("presetCard"));
        // Both cardFor and setBusy find a card's preset again through this property.
        card->setProperty("presetKey", preset.key);
        card->setFixedSize(CardWidth, 250);
        card->setCursor(Qt::PointingHandCursor);
        card->setAccessibleName(t(preset.name));
        auto *inside = new QVBoxLayout(card);
        inside->setContentsMargins(16, 18, 16, 18);
        auto *art = new PresetArt(preset.key, card);
        auto *name = new QLabel(t(preset.name), card);
        name->setObjectName(QStringLiteral("presetName"));
        name->setAlignment(Qt::AlignCenter);
        name->setAttribute(Qt::WA_TransparentForMouseEvents);
        inside->addWidget(art, 1);
        inside->addWidget(name);
        // The handler needs its own copy, as it outlives the loop's reference.
        const QString key = preset.key;
        connect(card, &QPushButton::clicked, this, [this, key] { choose(key); });
        cardsRow->addWidget(card);
        m_cards.append(card);
        // Appended in step with m_cards, so the same index means the same preset in both lists;
        // setBusy relies on it.
        m_arts.append(art);
    }
    cardsRow->addStretch(1);
    m_strip->setWidget(cardsHost);
    // Lets the host grow to the strip's width, without which the stretches would have nothing to
    // share out.
    m_strip->setWidgetResizable(true);
    m_strip->setFrameShape(QFrame::NoFrame);
    // Hidden, yet still in use: the bar keeps the range and value that the arrow buttons read and
    // change.
    m_strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Cards of 250 plus the host's margins of 4 above and below need 258, so nothing is cut off.
    m_strip->setFixedHeight(262);
    connect(m_strip->horizontalScrollBar(), &QScrollBar::valueChanged, this, &Welcome::refreshButtons);
    // The range changes when the layout gives the strip or its content a new width, which can make
    // an arrow necessary without any scrolling.
    connect(m_strip->horizontalScrollBar(), &QScrollBar::rangeChanged, this, &Welcome::refreshButtons);

    const bool rtl = layoutDirection() == Qt::RightToLeft;
    for (QToolButton *button : {m_previous, m_next}) {
        button->setObjectName(QStringLiteral("stripButton"));
        button->setIconSize(QSize(20, 20));
        button->setCursor(Qt::PointingHandCursor);
    }
    // Previous points towards the reading start.
    m_previous->setIcon(MenuIcons::icon(rtl ? QStringLiteral("angle-right") : QStringLiteral("angle-left"),
                                        ShellStyle::text(), 20));
    m_next->setIcon(MenuIcons::icon(rtl ? QStringLiteral("angle-left") : QStringLiteral("angle-right"),
                                    ShellStyle::text(), 20));
    m_previous->setToolTip(t(QStringLiteral("Previous")));
    m_next->setToolTip(t(QStringLiteral("Next")));
    m_previous->setAccessibleName(t(QStringLiteral("Previous")));
    m_next->setAccessibleName(t(QStringLiteral("Next")));
    connect(m_previous, &QToolButton::clicked, this, [this] { scrollStrip(false); });
    connect(m_next, &QToolButton::clicked, this, [this] { scrollStrip(true); });

    auto *stripRow = new QHBoxLayout;
    stripRow->setSpacing(10);
    stripRow->addWidget(m_previous, 0, Qt::AlignVCenter);
    stripRow->addWidget(m_strip, 1);
    stripRow->addWidget(m_next, 0, Qt::AlignVCenter);
    column->addLayout(stripRow);
    column->addStretch(2);
}

// Returns null for a key that has no card, so callers must check.
QPushButton *Welcome::cardFor(const QString &presetKey) const
{
    for (QPushButton *card : m_cards)
        if (card->property("presetKey").toString() == presetKey)
            return card;
    return nullptr;
}

void Welcome::scrollStrip(bool towardsEnd)
{
    // Scroll values run in reading order in both directions (Qt mirrors the bar).
    QScrollBar *bar = m_strip->horizontalScrollBar();
    // Moves by one card and its gap, so cards keep their alignment. setValue clamps to the range,
    // and a step past the end just stops there.
    bar->setValue(bar->value() + (towardsEnd ? 1 : -1) * (CardWidth + CardGap));
}

void Welcome::refreshButtons()
{
    QScrollBar *bar = m_strip->horizontalScrollBar();
    const bool narrow = width() <= NarrowWidth;
    // One pixel of tolerance at both ends: with a range of 0 to 300, "Previous" appears from 2 and
    // "Next" disappears from 299. On a narrow page both stay hidden whatever the position.
    m_previous->setVisible(!narrow && bar->value() > bar->minimum() + 1);
    m_next->setVisible(!narrow && bar->value() < bar->maximum() - 1);
    // Keep the strip centred when a button disappears.
    m_previous->setEnabled(!isBusy());
    m_next->setEnabled(!isBusy());
}

void Welcome::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    refreshButtons();
}

void Welcome::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    refreshButtons();
}

// An empty key means idle and enables all the cards again. Otherwise all of them are disabled and
// just the matching picture spins.
void Welcome::setBusy(const QString &presetKey)
{
    m_busyKey = presetKey;
    for (int i = 0; i < m_cards.size(); ++i) {
        m_cards.at(i)->setEnabled(presetKey.isEmpty());
        m_arts.at(i)->setBusy(!presetKey.isEmpty() && m_cards.at(i)->property("presetKey").toString() == presetKey);
    }
    // Comes after the key is stored, because the arrows are disabled while the page is busy.
    refreshButtons();
}

void Welcome::choose(const QString &presetKey)
{
    // Disabled cards already block clicks; this check also covers direct calls, and turns away an
    // unknown key before the page locks itself.
    if (isBusy() || !BusinessPresets::find(presetKey))
        return;
    setBusy(presetKey);
    // Let the busy card paint before the writes run.
    QTimer::singleShot(0, this, &Welcome::applyNow);
}

void Welcome::applyNow()
{
    // Looked up again by key, since choose passes on no pointer.
    const BusinessCategory *preset = BusinessPresets::find(m_busyKey);
    if (!preset)
        return;
    const QString key = preset->key;
    try {
        BusinessPresets::apply(m_session.settings(), *preset);
    } catch (const std::exception &error) {
        // Unlocked before the error is reported, so a listener to failed finds the page ready for
        // another try.
        setBusy(QString());
        ErrorToast::show(error);
        emit failed(errorText(error));
        return;
    }
    // Sent before the route changes. The page stays busy on this path, so no second preset can be
    // chosen meanwhile.
    emit applied(key);
    m_session.router().replace(QStringLiteral("home"));
}

QWidget *Welcome::create(PageSession &session, const RouteLocation &, QWidget *parent)
{
    return new Welcome(session, parent);
}
