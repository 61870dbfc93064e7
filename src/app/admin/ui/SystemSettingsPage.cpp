/*
 * Runs the system settings page: section navigation, search, the setting cards, the live catalogue
 * preview and saving. The widgets write into m_form, and the settings store is written when save()
 * runs. Sections are built on first opening; while being built they register cards in m_cards and
 * closures in m_refreshers, and refresh() runs those closures to bring visible widgets, notes and
 * outlines in step with the form. A change that can affect other cards therefore ends in
 * formChanged(), while one that matters to its own field alone just sets the form value.
 */
#include "app/admin/ui/SystemSettingsPage.h"

#include "app/admin/SystemSettingsCatalog.h"
#include "app/admin/ui/CatalogDesignCard.h"
#include "app/admin/ui/CatalogPreviewView.h"
#include "app/admin/ui/SettingCard.h"
#include "app/admin/ui/SettingsHeader.h"
#include "app/admin/ui/ShortcutBindingEditor.h"
#include "app/admin/ui/ShortcutRecorder.h"
#include "app/admin/ui/ShortcutScopeTag.h"
#include "app/catalog/ProductStore.h"
#include "app/i18n/Translator.h"
#include "app/shell/AuthStore.h"
#include "app/rules/CatalogDesign.h"
#include "app/rules/FailureText.h"
#include "app/shell/PageSession.h"
#include "app/shell/Route.h"
#include "app/shell/Router.h"
#include "app/shell/SettingStore.h"
#include "app/shell/ui/BarcodeScanButton.h"
#include "app/shell/ui/FormInput.h"
#include "app/shell/ui/FormNumber.h"
#include "app/shell/ui/FormPassword.h"
#include "app/shell/ui/FormSelect.h"
#include "app/shell/ui/KitIcons.h"
#include "app/shell/ui/PerBranchBadge.h"
#include "app/shell/ui/ToastService.h"
#include "app/shell/ui/ToggleSwitch.h"
#include "app/shell/ui/layout/MenuIcons.h"
#include "app/shell/ui/layout/NoAccessPage.h"
#include "app/shell/ui/layout/ShellStyle.h"
#include "app/whatsapp/WhatsappFeature.h"
#include "app/shell/ui/SearchInput.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimeEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Milliseconds without a further change before the preview is rendered again.
constexpr int PreviewDelayMs = 200;
constexpr int HighlightMs = 2500;
constexpr int NavWidth = 230;

// The keys whose change redraws the catalogue preview.
bool touchesPreview(const QString &key)
{
    // Holds the design and its options, plus the feature switches that call for a new preview; a
    // switch missing here would change the form without redrawing it.
    static const QStringList keys{"catalog_design", "catalog_options", "allow_brand", "allow_sku", "allow_barcode", "allow_category"};
    return keys.contains(key);
}

QLabel *mutedLine(const QString &text)
{
    auto *label = new QLabel(text);
    label->setObjectName(QStringLiteral("sectionSubtitle"));
    label->setWordWrap(true);
    return label;
}

// The card already names the setting: the field's own label goes.
void dropLabel(FormField *field)
{
    // Looks at direct children alone, so a label nested deeper in the field keeps showing. A field
    // without such a label is left as it is.
    if (auto *label = field->findChild<QLabel *>(QStringLiteral("fieldLabel"), Qt::FindDirectChildrenOnly))
        label->hide();
}

QString titleOf(const QString &key)
{
    // Falls back to the raw key when the catalogue has no entry, so callers get a usable text in
    // either case.
    const SystemSettingsCatalog::Entry *entry = SystemSettingsCatalog::entry(key);
    return entry ? t(QString::fromUtf8(entry->title)) : key;
}

} // namespace

SystemSettingsPage::SystemSettingsPage(PageSession &session, const QString &tab, bool smallScreen, QWidget *parent)
    : QWidget(parent), m_session(session), m_small(smallScreen),
      m_readOnly(!session.auth().hasPermission(QStringLiteral("settings.edit"))),
      m_branchesOn(session.settings().allowBranches()), m_previewTimer(new QTimer(this)), m_highlightTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("systemSettingsPage"));
    SettingStore &settings = session.settings();
    // The stored settings are loaded before the form copies them; in the other order the form
    // would start from whatever the store held earlier.
    settings.load();
    // The context tells the form about the screen size, the backup permission and WhatsApp
    // support. It is passed once here, so later changes to these do not reach the form.
    m_form.load(settings, {smallScreen, session.auth().hasPermission(QStringLiteral("backups.list")), WhatsappFeature::supported()});

    // Single shot, and start() on a running timer begins the delay anew, so a burst of changes
    // ends in one render 200 ms after the last of them.
    m_previewTimer->setSingleShot(true);
    m_previewTimer->setInterval(PreviewDelayMs);
    connect(m_previewTimer, &QTimer::timeout, this, &SystemSettingsPage::renderPreview);
    m_highlightTimer->setSingleShot(true);
    m_highlightTimer->setInterval(HighlightMs);
    connect(m_highlightTimer, &QTimer::timeout, this, [this] {
        // No card is marked until the first search result is opened, hence the check.
        if (m_highlighted)
            m_highlighted->setHighlighted(false);
    });

    const QColor primary = ShellStyle::primary();
    QColor faint = primary;
    faint.setAlpha(26);
    // The search results use the same object name as the navigation buttons and so share this
    // look. The active rule matches the property that refreshNavigation() sets. The text side is
    // taken from the layout direction at the time the page is built.
    setStyleSheet(QStringLiteral("QPushButton#settingsNavButton { text-align: %1; border: none; border-radius: 10px; padding: 9px 12px;"
                                 " background: transparent; font-weight: 600; }"
                                 "QPushButton#settingsNavButton:hover { background: %2; }"
                                 "QPushButton#settingsNavButton[active=\"true\"] { background: %2; color: %3; font-weight: 800; }"
                                 "QLabel#settingsEmpty { color: %4; padding: 12px; }")
                      .arg(layoutDirection() == Qt::RightToLeft ? QStringLiteral("right") : QStringLiteral("left"),
                           faint.name(QColor::HexArgb), primary.name(), ShellStyle::muted().name()));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(m_small ? 12 : 28, m_small ? 12 : 24, m_small ? 12 : 28, m_small ? 12 : 16);
    column->setSpacing(m_small ? 12 : 18);
    m_header = new SettingsHeader(t("System Settings"), t("Configure how the application behaves"), m_branchesOn);
    m_taxLink = m_header->addLink(t("Tax Rates"));
    m_taxLink->setObjectName(QStringLiteral("taxRatesLink"));
    connect(m_taxLink, &QPushButton::clicked, this, [this] { m_session.router().push(QStringLiteral("tax-rates.index")); });
    m_save = m_header->addSave();
    // Without the edit permission the page still opens for reading; save() checks the same flag
    // again.
    m_save->setEnabled(!m_readOnly);
    connect(m_save, &QPushButton::clicked, this, &SystemSettingsPage::save);
    column->addWidget(m_header);
    if (m_small) {
        // No room beside the title: the buttons take their own row.
        auto *buttons = new QHBoxLayout;
        buttons->setSpacing(8);
        // Adding the buttons to this layout moves them out of the header, which stays their maker
        // but no longer shows them.
        buttons->addWidget(m_taxLink);
        buttons->addStretch();
        buttons->addWidget(m_save);
        column->addLayout(buttons);
    }

    auto *body = new QBoxLayout(m_small ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    body->setSpacing(m_small ? 10 : 20);
    auto *side = new QWidget;
    side->setObjectName(QStringLiteral("settingsSide"));
    auto *sideColumn = new QVBoxLayout(side);
    sideColumn->setContentsMargins(0, 0, 0, 0);
    sideColumn->setSpacing(10);
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("settingsSearch"));
    m_search->setPlaceholderText(t("Search settings"));
    SearchInput::limit(m_search);
    m_search->setClearButtonEnabled(true);
    m_search->addAction(KitIcons::icon(QStringLiteral("search")), QLineEdit::LeadingPosition);
    sideColumn->addWidget(m_search);

    m_nav = new QWidget;
    m_nav->setObjectName(QStringLiteral("settingsNav"));
    auto *navLayout = new QBoxLayout(m_small ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, m_nav);
    navLayout->setContentsMargins(0, 0, 0, 0);
    navLayout->setSpacing(m_small ? 6 : 2);
    // The buttons are made once, from the sections shown at this moment. m_navButtons keeps them
    // by section key for refreshNavigation().
    for (const QString &key : m_form.sectionsShown()) {
        const SystemSettingsCatalog::Section *section = SystemSettingsCatalog::section(key);
        auto *button = new QPushButton(MenuIcons::icon(QLatin1String(section->icon), ShellStyle::muted(), 18), t(QString::fromUtf8(section->title)));
        button->setObjectName(QStringLiteral("settingsNavButton"));
        button->setProperty("section", key);
        button->setCursor(Qt::PointingHandCursor);
        connect(button, &QPushButton::clicked, this, [this, key] { openSection(key); });
        navLayout->addWidget(button);
        m_navButtons.insert(key, button);
    }
    // The widget that search has to hide: the navigation itself, or on small screens the scroll
    // strip around it. Hiding just the inner widget would leave an empty strip.
    QWidget *navHolder = m_nav;
    if (m_small) {
        auto *strip = new QScrollArea;
        navHolder = strip;
        strip->setObjectName(QStringLiteral("settingsNavStrip"));
        strip->setWidget(m_nav);
        strip->setWidgetResizable(true);
        strip->setFrameShape(QFrame::NoFrame);
        strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        strip->setFixedHeight(m_nav->sizeHint().height() + 14);
        strip->viewport()->setAutoFillBackground(false);
        m_nav->setAutoFillBackground(false);
        sideColumn->addWidget(strip);
    } else {
        navLayout->addStretch();
        sideColumn->addWidget(m_nav, 1);
        side->setFixedWidth(NavWidth);
    }

    m_results = new QWidget;
    m_results->setObjectName(QStringLiteral("settingsResults"));
    m_resultList = new QVBoxLayout(m_results);
    m_resultList->setContentsMargins(0, 0, 0, 0);
    m_resultList->setSpacing(2);
    auto *resultsArea = new QScrollArea;
    resultsArea->setWidget(m_results);
    resultsArea->setWidgetResizable(true);
    resultsArea->setFrameShape(QFrame::NoFrame);
    resultsArea->viewport()->setAutoFillBackground(false);
    // Comes after setWidget(), which turns background filling on for the widget it takes.
    m_results->setAutoFillBackground(false);
    resultsArea->hide();
    if (m_small)
        resultsArea->setMaximumHeight(260);
    sideColumn->addWidget(resultsArea, 1);
    connect(m_search, &QLineEdit::textChanged, this, [this, resultsArea, navHolder](const QString &text) {
        // Text of nothing but spaces does not count as a search, matching the trimmed check in
        // showSearch(), so the navigation stays instead of an empty result list.
        const bool searching = !text.trimmed().isEmpty();
        navHolder->setVisible(!searching);
        resultsArea->setVisible(searching);
        showSearch(text);
    });
    body->addWidget(side, 0);

    m_stack = new QStackedWidget;
    m_stack->setObjectName(QStringLiteral("settingsSections"));
    body->addWidget(m_stack, 1);
    column->addLayout(body, 1);

    // Needs m_stack and the navigation buttons, so it follows their creation. This builds the
    // first section; the others wait until they are opened.
    openSection(m_form.initialSection(tab));
    refresh();
    if (CatalogPreviewSource::installed())
        renderPreview();
}

// --- sections ----------------------------------------------------------------------------

void SystemSettingsPage::openSection(const QString &section)
{
    // A section that the form does not show is ignored and the current one stays, so callers may
    // pass a key without checking it.
    if (!m_form.sectionsShown().contains(section))
        return;
    m_section = section;
    // A section is built once and then kept with its widgets, so coming back to it neither
    // rebuilds nor registers its refreshers a second time.
    if (!m_areas.contains(section)) {
        auto *area = new QScrollArea;
        area->setObjectName(QStringLiteral("section_") + section);
        area->setWidgetResizable(true);
        area->setFrameShape(QFrame::NoFrame);
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        QWidget *content = buildSection(section);
        area->setWidget(content);
        // The page's ground shows through between the cards.
        area->viewport()->setAutoFillBackground(false);
        // Has to follow setWidget(), which switches background filling on for the content widget.
        content->setAutoFillBackground(false);
        m_stack->addWidget(area);
        m_areas.insert(section, area);
        // The refreshers registered by the new section have not run yet. Until they do, cards of
        // switched-off features would be visible and notes and outlines missing.
        refresh();
    }
    m_stack->setCurrentWidget(m_areas.value(section));
    refreshNavigation();
}

void SystemSettingsPage::refreshNavigation()
{
    for (auto it = m_navButtons.cbegin(); it != m_navButtons.cend(); ++it) {
        const bool active = it.key() == m_section;
        const SystemSettingsCatalog::Section *section = SystemSettingsCatalog::section(it.key());
        // The colour is part of the icon, so a new icon is made when a button becomes active or
        // stops being so; the style sheet covers just the text and ground.
        it.value()->setIcon(MenuIcons::icon(QLatin1String(section->icon), active ? ShellStyle::primary() : ShellStyle::muted(), 18));
        ShellStyle::setFlag(it.value(), "active", active);
    }
}

QWidget *SystemSettingsPage::buildSection(const QString &section)
{
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("sectionContent_") + section);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, m_small ? 0 : 6, 8);
    column->setSpacing(12);
    // The section key must be in the catalogue, since the entry is read without a check.
    // openSection() calls this with keys from the form's list of shown sections.
    const SystemSettingsCatalog::Section *info = SystemSettingsCatalog::section(section);
    auto *title = new QLabel(t(QString::fromUtf8(info->title)));
    title->setObjectName(QStringLiteral("sectionTitle"));
    column->addWidget(title);
    if (section == QLatin1String("map"))
        buildMap(column);
    else if (section == QLatin1String("products"))
        buildProducts(column);
    else if (section == QLatin1String("catalog"))
        buildCatalog(column);
    else if (section == QLatin1String("numbering"))
        buildNumbering(column);
    else if (section == QLatin1String("shortcuts"))
        buildShortcuts(column);
    else if (section == QLatin1String("backups"))
        buildBackups(column);
    else
        buildSwitches(column, section);
    column->addStretch();
    if (m_readOnly)
        lock(content);
    return content;
}

SettingCard *SystemSettingsPage::addCard(QVBoxLayout *column, const QString &key)
{
    // The key must have a catalogue entry: icon, title and hint are read from it without a check.
    const SystemSettingsCatalog::Entry *entry = SystemSettingsCatalog::entry(key);
    auto *card = new SettingCard(QStringLiteral("set-") + key, QLatin1String(entry->icon), t(QString::fromUtf8(entry->title)),
                                 t(QString::fromUtf8(entry->hint)));
    if (entry->perBranch)
        card->addBadge(new PerBranchBadge(m_branchesOn));
    column->addWidget(card);
    // Stored under the element id, so the key allow_tax is found as "set-allow_tax". switchCard(),
    // card() and reveal() look cards up by this id.
    m_cards.insert(card->objectName(), card);
    // A card is hidden rather than removed when the form no longer shows its key, so its widgets
    // survive until the feature is turned on again.
    m_refreshers.append([this, card, key] { card->setVisible(m_form.isShown(key)); });
    return card;
}

SettingCard *SystemSettingsPage::switchCard(const QString &key)
{
    // addCard() must have run for the same key before; without it the lookup gives null and the
    // calls below would fail.
    auto *card = m_cards.value(QStringLiteral("set-") + key);
    auto *toggle = new ToggleSwitch;
    toggle->setObjectName(QStringLiteral("switch_") + key);
    toggle->setChecked(m_form.isOn(key));
    toggle->setAccessibleName(titleOf(key));
    card->setTrailing(toggle);
    card->setTileOn(toggle->isChecked());
    connect(toggle, &QAbstractButton::toggled, this, [this, key, card](bool on) {
        // The form is written first, since formChanged() runs the refreshers, which read from it.
        // The toggle's own refresher then finds both sides equal and does nothing.
        m_form.setValue(key, on);
        card->setTileOn(on);
        formChanged();
        if (touchesPreview(key))
            m_previewTimer->start();
    });
    m_refreshers.append([this, toggle, key, card] {
        if (toggle->isChecked() != m_form.isOn(key)) {
            // Blocking the signal keeps this correction from counting as a user change, which
            // would write the form and start another refresh from inside this one. The blocked
            // handler cannot colour the tile, so that is done by hand below.
            const QSignalBlocker quiet(toggle);
            toggle->setChecked(m_form.isOn(key));
            card->setTileOn(toggle->isChecked());
        }
    });
    return card;
}

void SystemSettingsPage::placeField(SettingCard *card, FormField *field)
{
    dropLabel(field);
    // The visible label was just hidden, so the title is given to assistive tools this way.
    field->setAccessibleName(field->title());
    // On a small screen the field takes the card's full width in the body; otherwise it sits at
    // the end side with a fixed width, so the fields of several cards line up.
    if (m_small) {
        card->body()->addWidget(field);
        return;
    }
    field->setFixedWidth(260);
    card->setTrailing(field);
}

void SystemSettingsPage::buildSwitches(QVBoxLayout *column, const QString &section)
{
    for (const SystemSettingsCatalog::Entry &entry : SystemSettingsCatalog::entriesOf(section)) {
        const QString key = QLatin1String(entry.key);
        addCard(column, key);
        SettingCard *card = switchCard(key);
        // The switch stays visible but disabled where sending is not supported, and the note gives
        // the reason: either the build lacks the feature or the platform does.
        if (key == QLatin1String("allow_whatsapp") && !m_form.context().whatsappSupported) {
            card->findChild<ToggleSwitch *>()->setEnabled(false);
            card->setNote(WhatsappFeature::unsupportedReason() == QLatin1String("not_built")
                              ? t("WhatsApp invoices are not included in this build")
                              : t("WhatsApp sending is available on the Windows desktop app only."));
        }
    }
}

void SystemSettingsPage::buildMap(QVBoxLayout *column)
{
    SettingCard *provider = addCard(column, QStringLiteral("map_provider"));
    auto *choice = new FormSelect(QStringLiteral("map_provider"));
    choice->setLabel(titleOf(QStringLiteral("map_provider")));
    choice->setOptions({{QStringLiteral("osm"), t("OpenStreetMap"), {}, {}}, {QStringLiteral("google"), t("Google Maps"), {}, {}}});
    // The value is set before the change signal is connected, so showing the stored choice is not
    // written back as an edit.
    choice->setValue(m_form.value(QStringLiteral("map_provider")));
    placeField(provider, choice);
    auto *osmNote = mutedLine(t("OpenStreetMap is free and needs no key. The map still needs an internet connection to download its tiles."));
    osmNote->setObjectName(QStringLiteral("osmNote"));
    provider->body()->addWidget(osmNote);
    connect(choice, &FormField::valueChanged, this, [this](const QVariant &value) {
        // The form gets one of two values: "google" as it is, and anything else, an empty value
        // included, becomes "osm".
        m_form.setValue(QStringLiteral("map_provider"), value.toString() == QLatin1String("google") ? QStringLiteral("google")
                                                                                                  : QStringLiteral("osm"));
        // The refresh updates the note about OpenStreetMap, and the visibility of cards the form
        // ties to the provider.
        formChanged();
    });

    SettingCard *keyCard = addCard(column, QStringLiteral("google_maps_api_key"));
    // The key is a secret: masked unless the user asks to see it, never logged.
    auto *key = new FormPassword(QStringLiteral("google_maps_api_key"));
    key->setLabel(titleOf(QStringLiteral("google_maps_api_key")));
    key->setValue(m_form.value(QStringLiteral("google_maps_api_key")));
    key->lineEdit()->setInputMethodHints(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    // A key is Latin text, so it reads left to right even in a right-to-left interface.
    key->lineEdit()->setLayoutDirection(Qt::LeftToRight);
    dropLabel(key);
    keyCard->body()->addWidget(key);
    keyCard->setNote(t("The key is stored in the application and can be read from an installed copy. Restrict it in the Google "
                       "Cloud console to the map tiles interface alone, with an application restriction and a billing quota cap."),
                     true);
    // Typing changes the form alone. No refresh follows, so the cards are not gone through again
    // for each character.
    connect(key, &FormField::valueChanged, this,
            [this](const QVariant &value) { m_form.setValue(QStringLiteral("google_maps_api_key"), value.toString()); });
    m_refreshers.append([this, osmNote] {
        // Compares against "google" just as the change handler does, so an unknown stored provider
        // also counts as OpenStreetMap here.
        osmNote->setVisible(m_form.value(QStringLiteral("map_provider")).toString() != QLatin1String("google"));
    });
}

void SystemSettingsPage::buildProducts(QVBoxLayout *column)
{
    // Makes a card with a select bound to one form key. It returns the select so that the caller
    // can adjust it, as the tax rate choice below does with its placeholder.
    const auto choice = [this, column](const QString &key, const SelectOptions &options) {
        SettingCard *card = addCard(column, key);
        auto *select = new FormSelect(key);
        select->setLabel(titleOf(key));
        select->setOptions(options);
        select->setValue(m_form.value(key));
        placeField(card, select);
        connect(select, &FormField::valueChanged, this, [this, key](const QVariant &value) {
            m_form.setValue(key, value);
            formChanged();
        });
        return select;
    };
    choice(QStringLiteral("default_product_type"), {{QStringLiteral("single"), t("Single"), {}, {}},
                                                    {QStringLiteral("variation"), t("Variations"), {}, {}},
                                                    {QStringLiteral("combo"), t("Combo"), {}, {}}});
    choice(QStringLiteral("variation_display"),
           {{QStringLiteral("single"), t("Single"), {}, {}}, {QStringLiteral("groups"), t("Groups"), {}, {}}});
    for (const char *key : {"allow_barcode_scan", "allow_tax", "allow_wholesale_price", "allow_installment_plans"}) {
        // The card comes first, since switchCard() looks it up by its id.
        addCard(column, QLatin1String(key));
        switchCard(QLatin1String(key));
    }
    SettingCard *scan = m_cards.value(QStringLiteral("set-allow_barcode_scan"));
    m_refreshers.append([this, scan] {
        // Runs at each refresh, so the warning goes away as soon as a code feature is enabled,
        // even though that switch belongs to another section. An empty text hides the note.
        scan->setNote(m_form.needsScanCode() ? t("Enable Barcode or SKU (Product Features) so there is a code to scan") : QString(),
                      true);
    });
    // The values are numbers while the labels are fractions: picking "3/4" stores 0.75 in the
    // form.
    choice(QStringLiteral("fraction_step"), {{0.125, QStringLiteral("1/8"), {}, {}},
                                             {0.25, QStringLiteral("1/4"), {}, {}},
                                             {0.5, QStringLiteral("1/2"), {}, {}},
                                             {0.75, QStringLiteral("3/4"), {}, {}}});
    // "None" carries an invalid QVariant as its value, which sets it apart from the integer ids of
    // real rates. It comes first and is there even when the query fails.
    SelectOptions rates{{QVariant(), t("None"), {}, {}}};
    try {
        for (const SqlRow &rate : ProductStore::loadTaxRates())
            rates.append({rate.toInt(QStringLiteral("id")), rate.text(QStringLiteral("name")), {}, {}});
    } catch (const std::exception &) {
        // Without the list the choice offers "None"; the stored rate is kept until changed.
    }
    FormSelect *rate = choice(QStringLiteral("default_tax_rate_id"), rates);
    rate->setPlaceholder(t("None"));
    choice(QStringLiteral("price_includes_tax"), {{0, t("Excludes Tax"), {}, {}}, {1, t("Includes Tax"), {}, {}}});
}

void SystemSettingsPage::buildCatalog(QVBoxLayout *column)
{
    SettingCard *designCard = addCard(column, QStringLiteral("catalog_design"));
    auto *print = new QPushButton(t("Print Catalog"));
    print->setObjectName(QStringLiteral("printCatalog"));
    print->setProperty("variant", "outlined");
    print->setIcon(KitIcons::icon(QStringLiteral("print")));
    print->setCursor(Qt::PointingHandCursor);
    if (m_small)
        designCard->body()->addWidget(print, 0, Qt::AlignLeading);
    else
        designCard->setTrailing(print);
    connect(print, &QPushButton::clicked, this, [this] { m_session.router().push(QStringLiteral("catalog.index")); });
    auto *grid = new QGridLayout;
    grid->setSpacing(12);
    const int perRow = m_small ? 1 : 2;
    QList<CatalogDesignCard *> designs;
    int index = 0;
    for (const CatalogDesign &design : CatalogDesign::CATALOG_DESIGNS()) {
        auto *option = new CatalogDesignCard(design);
        option->setChecked(design.id == m_form.catalogDesign());
        // Fills the grid row by row: with two per row, index 3 lands in row 1, column 1; on a
        // small screen each design has its own row.
        grid->addWidget(option, index / perRow, index % perRow);
        designs.append(option);
        ++index;
        // clicked() is emitted for the user's action and not for setChecked(), so the refresher
        // below can update the cards without blocking signals. The id is copied, so the closure
        // does not depend on the loop's design object.
        connect(option, &QAbstractButton::clicked, this, [this, id = design.id] {
            m_form.setValue(QStringLiteral("catalog_design"), id);
            formChanged();
            m_previewTimer->start();
        });
    }
    designCard->body()->addLayout(grid);
    m_refreshers.append([this, designs] {
        for (CatalogDesignCard *option : designs)
            option->setChecked(option->designId() == m_form.catalogDesign());
    });

    SettingCard *optionsCard = addCard(column, QStringLiteral("catalog_options"));
    auto *boxes = new QGridLayout;
    boxes->setHorizontalSpacing(18);
    boxes->setVerticalSpacing(8);
    QList<QPair<QString, QCheckBox *>> shown;
    for (const SystemSettingsForm::CatalogOption &option : SystemSettingsForm::CATALOG_OPTIONS()) {
        const QString key = QLatin1String(option.key);
        // The parent is given at once because the box enters the grid later, in the refresher.
        // Until then it is hidden but owned by the card, and lock() can already find it.
        auto *box = new QCheckBox(t(QString::fromUtf8(option.title)), optionsCard);
        box->hide();
        box->setObjectName(QStringLiteral("catalogOption_") + key);
        box->setChecked(m_form.catalogOption(key));
        connect(box, &QCheckBox::toggled, this, [this, key](bool on) {
            m_form.setCatalogOption(key, on);
            // An option affects the preview alone, so the full refresh is left out and just the
            // timer starts.
            m_previewTimer->start();
        });
        shown.append({key, box});
    }
    optionsCard->body()->addLayout(boxes);
    const int columns = m_small ? 2 : 3;
    m_refreshers.append([this, shown, boxes, columns] {
        int cell = 0;
        for (const auto &[key, box] : shown) {
            // Each box leaves the grid and just the shown ones return in sequence, so no gaps
            // remain. With three columns and the second of five boxes hidden, the other four take
            // cells 0 to 3, the last one starting row 1.
            boxes->removeWidget(box);
            if (m_form.isCatalogOptionShown(key)) {
                boxes->addWidget(box, cell / columns, cell % columns);
                box->show();
                ++cell;
            } else {
                box->hide();
            }
        }
    });

    // Made directly instead of through addCard(), so it has no refresher and no entry in m_cards:
    // it shows whenever its section does.
    auto *previewCard = new SettingCard(QStringLiteral("set-catalog_preview"), QStringLiteral("eye"), t("Preview"),
                                        t("Updates as you change the options, before you save"));
    m_preview = new CatalogPreviewView;
    // Finds the hint line by the object name SettingCard gives it. The label exists because the
    // hint above is not empty; renderPreview() later changes its text.
    m_previewHint = previewCard->findChild<QLabel *>(QStringLiteral("sectionSubtitle"));
    previewCard->body()->addWidget(m_preview);
    column->addWidget(previewCard);
    sizePreview();
}

void SystemSettingsPage::buildNumbering(QVBoxLayout *column)
{
    SettingCard *padCard = addCard(column, QStringLiteral("number_pad_start"));
    auto *pad = new FormSelect(QStringLiteral("number_pad_start"));
    pad->setLabel(titleOf(QStringLiteral("number_pad_start")));
    SelectOptions pads;
    for (int width = 1; width <= 10; ++width)
        pads.append({width, QStringLiteral("\u200E") + SystemSettingsForm::paddingLabel(width), {}, {}});
    pad->setOptions(pads);
    pad->setValue(m_form.padStart());
    placeField(padCard, pad);
    connect(pad, &FormField::valueChanged, this, [this](const QVariant &value) {
        // Keeps the width between 1 and 10, the range offered above; a value that is no number
        // converts to 0 and so becomes 1.
        m_form.setPadStart(qBound(1, value.toInt(), 10));
        formChanged();
    });

    auto *grid = new QGridLayout;
    grid->setSpacing(12);
    const int perRow = m_small ? 1 : 2;
    int index = 0;
    for (const SystemSettingsCatalog::Prefix &prefix : SystemSettingsCatalog::prefixes()) {
        const QString kind = QLatin1String(prefix.kind);
        auto *card = new SettingCard(QStringLiteral("set-prefix_") + kind, QStringLiteral("receipt"), t(QString::fromUtf8(prefix.title)),
                                     t(QString::fromUtf8(prefix.hint)));
        auto *input = new FormInput(QStringLiteral("prefix_") + kind);
        input->setLabel(t(QString::fromUtf8(prefix.title)));
        // The placeholder shows the default prefix for this kind, so an emptied input still tells
        // what the default was.
        input->setPlaceholder(SettingKeys::DEFAULT_NUMBER_PREFIXES().value(kind).toString());
        input->setValue(m_form.prefix(kind));
        input->lineEdit()->setLayoutDirection(Qt::LeftToRight);
        dropLabel(input);
        auto *sample = mutedLine({});
        sample->setObjectName(QStringLiteral("prefixSample_") + kind);
        card->body()->addWidget(input);
        card->body()->addWidget(sample);
        connect(input, &FormField::valueChanged, this, [this, kind, sample](const QVariant &value) {
            m_form.setPrefix(kind, value.toString());
            // Typing updates the sample of its own card directly, without refreshing the rest of
            // the page.
            sample->setText(t("Leave empty to print the number only") + QStringLiteral(" · \u200E") + m_form.prefixSample(kind));
        });
        // The same text is set again on refresh, because the padding choice above ends in
        // formChanged() and the samples are then read anew from the form.
        m_refreshers.append([this, kind, sample] {
            sample->setText(t("Leave empty to print the number only") + QStringLiteral(" · \u200E") + m_form.prefixSample(kind));
        });
        // Registered by hand, since these cards have no catalogue entry for addCard(); without it
        // reveal() could not find them.
        m_cards.insert(card->objectName(), card);
        grid->addWidget(card, index / perRow, index % perRow);
        ++index;
    }
    column->addLayout(grid);
}

void SystemSettingsPage::buildShortcuts(QVBoxLayout *column)
{
    auto *intro = new QWidget;
    auto *introColumn = new QVBoxLayout(intro);
    introColumn->setContentsMargins(0, 0, 0, 4);
    introColumn->setSpacing(8);
    introColumn->addWidget(mutedLine(t("Click a shortcut to record a new key combination, or clear it to disable that action.")));
    auto *legend = new QHBoxLayout;
    legend->setSpacing(8);
    legend->addWidget(new ShortcutScopeTag(QStringLiteral("pos")));
    legend->addWidget(mutedLine(t("works on the POS screen")));
    legend->addSpacing(12);
    legend->addWidget(new ShortcutScopeTag(QStringLiteral("global")));
    legend->addWidget(mutedLine(t("works anywhere in the app")));
    legend->addSpacing(12);
    legend->addWidget(new PerBranchBadge(m_branchesOn));
    legend->addStretch();
    introColumn->addLayout(legend);
    column->addWidget(intro);
    // The editor works on the page's own form by reference, so its edits are part of the same
    // save.
    m_shortcuts = new ShortcutBindingEditor(m_form);
    column->addWidget(m_shortcuts);
    // The cards are made by the editor; entering them here under the same ids lets reveal() scroll
    // to a single shortcut. Each action in the table has a card in the editor, shown or not.
    for (const ShortcutAction &action : SHORTCUT_ACTIONS)
        m_cards.insert(QStringLiteral("set-shortcut_") + QLatin1String(action.key), m_shortcuts->card(QLatin1String(action.key)));
    // formChanged() leads to the editor's refresh(), which emits nothing, so the two do not call
    // each other endlessly.
    connect(m_shortcuts, &ShortcutBindingEditor::changed, this, &SystemSettingsPage::formChanged);
}

void SystemSettingsPage::buildBackups(QVBoxLayout *column)
{
    for (const char *key : {"allow_backups", "auto_backup"}) {
        addCard(column, QLatin1String(key));
        switchCard(QLatin1String(key));
    }
    SettingCard *schedule = addCard(column, QStringLiteral("backup_schedule"));
    auto *choice = new FormSelect(QStringLiteral("backup_schedule"));
    choice->setLabel(titleOf(QStringLiteral("backup_schedule")));
    choice->setOptions({{QStringLiteral("daily"), t("Daily"), {}, {}},
                        {QStringLiteral("weekly"), t("Weekly"), {}, {}},
                        {QStringLiteral("monthly"), t("Monthly"), {}, {}}});
    choice->setValue(m_form.value(QStringLiteral("backup_schedule")));
    placeField(schedule, choice);
    connect(choice, &FormField::valueChanged, this, [this](const QVariant &value) {
        m_form.setValue(QStringLiteral("backup_schedule"), value.toString());
        formChanged();
    });

    SettingCard *timeCard = addCard(column, QStringLiteral("backup_time"));
    // A clock time reads left to right in both languages; the format is parsed after the
    // direction is set, or the sections come out mirrored.
    auto *time = new QTimeEdit;
    time->setObjectName(QStringLiteral("backupTime"));
    // The C locale keeps Western digits, so the shown time has the same form as the stored "HH:mm"
    // text.
    time->setLocale(QLocale::c());
    time->setLayoutDirection(Qt::LeftToRight);
    time->setDisplayFormat(QStringLiteral("HH:mm"));
    // A stored text that does not parse gives an invalid time, which setTime() ignores, so the
    // editor then keeps its own starting value.
    time->setTime(QTime::fromString(m_form.value(QStringLiteral("backup_time")).toString(), QStringLiteral("HH:mm")));
    time->setMinimumWidth(120);
    time->setMaximumWidth(160);
    timeCard->setTrailing(time);
    // Connected after the stored time is set, so opening the section does not write to the form.
    connect(time, &QTimeEdit::timeChanged, this,
            [this](const QTime &value) { m_form.setValue(QStringLiteral("backup_time"), value.toString(QStringLiteral("HH:mm"))); });

    SettingCard *retention = addCard(column, QStringLiteral("backup_retention"));
    auto *counts = new QGridLayout;
    counts->setSpacing(12);
    struct Count
    {
        // The schedule doubles as the link to the backup_schedule value: the refresher below
        // compares the two to mark the count in use.
        const char *key, *label, *schedule;
        int maximum;
    };
    const QList<Count> fields{{"backup_retention_daily", "Keep daily backups", "daily", 365},
                              {"backup_retention_weekly", "Keep weekly backups", "weekly", 520},
                              {"backup_retention_monthly", "Keep monthly backups", "monthly", 120}};
    int index = 0;
    for (const Count &count : fields) {
        const QString key = QLatin1String(count.key);
        // The maximum goes into the hint, for example "1 – 365" for daily backups.
        auto *box = new SettingCard(QStringLiteral("retention_") + QLatin1String(count.schedule), QStringLiteral("database"),
                                    t(QString::fromUtf8(count.label)), QStringLiteral("1 – %1").arg(count.maximum));
        auto *number = new FormNumber(key, 0);
        number->setLabel(t(QString::fromUtf8(count.label)));
        number->setValue(m_form.value(key));
        dropLabel(number);
        box->body()->addWidget(number);
        connect(number, &FormField::valueChanged, this, [this, key](const QVariant &value) { m_form.setValue(key, value); });
        // Stacks the three boxes in one column on a small screen and sets them side by side in one
        // row otherwise.
        counts->addWidget(box, m_small ? index : 0, m_small ? 0 : index);
        const QString scheduleKey = QLatin1String(count.schedule);
        m_refreshers.append([this, box, scheduleKey] {
            // Outlines the count that belongs to the chosen schedule: with "weekly" the weekly box
            // gets the primary colour, and the other two get an invalid colour, which clears
            // theirs.
            box->setOutline(m_form.value(QStringLiteral("backup_schedule")).toString() == scheduleKey ? ShellStyle::primary()
                                                                                                    : QColor());
        });
        ++index;
    }
    retention->body()->addLayout(counts);

    SettingCard *retries = addCard(column, QStringLiteral("backup_retry_attempts"));
    auto *attempts = new FormNumber(QStringLiteral("backup_retry_attempts"), 0);
    attempts->setLabel(t("Retry on Failure"));
    attempts->setValue(m_form.value(QStringLiteral("backup_retry_attempts")));
    attempts->lineEdit()->setPlaceholderText(QStringLiteral("1 – 10"));
    placeField(retries, attempts);
    connect(attempts, &FormField::valueChanged, this,
            [this](const QVariant &value) { m_form.setValue(QStringLiteral("backup_retry_attempts"), value); });
}

// --- changes -----------------------------------------------------------------------------

void SystemSettingsPage::formChanged()
{
    refresh();
}

void SystemSettingsPage::refresh()
{
    // Runs the closures of the sections built so far. as_const keeps the loop from detaching the
    // shared list, and the closures themselves must not add to it.
    for (const auto &refresher : std::as_const(m_refreshers))
        refresher();
    // The editor exists once the shortcuts section has been built.
    if (m_shortcuts)
        m_shortcuts->refresh();
    // The link follows the tax switch in the form, so it appears or goes as the user toggles it,
    // before anything is saved.
    m_taxLink->setVisible(m_form.isOn(QStringLiteral("allow_tax")));
}

void SystemSettingsPage::lock(QWidget *content)
{
    for (auto *field : content->findChildren<FormField *>())
        field->setEnabled(false);
    // Covers toggles, check boxes, design cards and push buttons in one pass. Printing the
    // catalogue stays enabled because it merely opens another page.
    for (auto *button : content->findChildren<QAbstractButton *>()) {
        if (button->objectName() != QLatin1String("printCatalog"))
            button->setEnabled(false);
    }
    // The time editor is a spin box, not a FormField, so the first loop does not reach it.
    for (auto *edit : content->findChildren<QAbstractSpinBox *>())
        edit->setEnabled(false);
    // The recorder is a plain widget that reacts to clicks itself, so it needs a loop of its own;
    // disabled, it receives no press and cannot start recording.
    for (auto *recorder : content->findChildren<ShortcutRecorder *>())
        recorder->setEnabled(false);
}

// --- search ------------------------------------------------------------------------------

void SystemSettingsPage::showSearch(const QString &text)
{
    while (QLayoutItem *item = m_resultList->takeAt(0)) {
        // Deleting a layout item does not delete its widget, so both are freed. For the closing
        // stretch widget() is null, and deleting null does nothing.
        delete item->widget();
        delete item;
    }
    if (text.trimmed().isEmpty())
        return;
    const QList<SystemSettingsForm::SearchResult> results = m_form.search(text);
    if (results.isEmpty()) {
        auto *empty = new QLabel(t("No Data"));
        empty->setObjectName(QStringLiteral("settingsEmpty"));
        m_resultList->addWidget(empty);
    }
    for (const SystemSettingsForm::SearchResult &result : results) {
        const SystemSettingsCatalog::Section *section = SystemSettingsCatalog::section(result.section);
        auto *button = new QPushButton(MenuIcons::icon(QLatin1String(section->icon), ShellStyle::primary(), 18),
                                       result.title + QStringLiteral("  ·  ") + t(QString::fromUtf8(section->title)));
        button->setObjectName(QStringLiteral("settingsNavButton"));
        // Tells which card the button leads to, since the result buttons share one object name.
        button->setProperty("cardId", result.cardId);
        button->setCursor(Qt::PointingHandCursor);
        // The jump waits for the next turn of the event loop: reveal() clears the search box,
        // which makes showSearch() delete the result buttons, this one included, while its click
        // would still be in progress. Section and id are copied so that they outlive the result
        // list.
        connect(button, &QPushButton::clicked, this,
                [this, section = result.section, id = result.cardId] { QTimer::singleShot(0, this, [this, section, id] { reveal(section, id); }); });
        m_resultList->addWidget(button);
    }
    m_resultList->addStretch();
}

SettingCard *SystemSettingsPage::card(const QString &cardId)
{
    return m_cards.value(cardId);
}

void SystemSettingsPage::reveal(const QString &section, const QString &cardId)
{
    // Opening the section first builds it when needed; its cards are not in m_cards before that.
    openSection(section);
    // Emits textChanged(), which empties the results and shows the navigation again.
    m_search->clear();
    SettingCard *target = m_cards.value(cardId);
    QScrollArea *area = m_areas.value(section);
    if (!target || !area)
        return;
    // The section may have just been built or shown. Settling its size and handling the pending
    // layout events first gives the card its final position; otherwise mapTo() could report an
    // outdated one.
    area->widget()->adjustSize();
    QApplication::processEvents();
    const int top = target->mapTo(area->widget(), QPoint(0, 0)).y();
    // Puts the card in the middle of the view: a 100 pixel card at 900 in a 600 pixel viewport
    // scrolls to 900 - 250 = 650. The scroll bar clamps values outside its range, as for the first
    // and last cards.
    area->verticalScrollBar()->setValue(top - (area->viewport()->height() - target->height()) / 2);
    // The timer clears just the latest card, so a mark left by an earlier jump is removed here
    // before it is forgotten.
    if (m_highlighted)
        m_highlighted->setHighlighted(false);
    m_highlighted = target;
    target->setHighlighted(true);
    m_highlightTimer->start();
}

// --- preview -----------------------------------------------------------------------------

void SystemSettingsPage::renderPreview()
{
    CatalogPreviewSource::Request request = m_form.previewRequest();
    bool samples = false;
    // Points to a local variable, so the flag has to be written during build(), before this
    // function returns.
    request.usedSamples = &samples;
    const std::optional<QString> html = CatalogPreviewSource::build(m_session, request);
    // No result leaves the last preview and its hint standing and does not count as a render.
    if (!html)
        return;
    ++m_previewRenders;
    // The view and its hint exist once the catalogue section has been built, while this may run
    // earlier, from the constructor.
    if (m_preview)
        m_preview->setHtml(*html);
    if (m_previewHint)
        m_previewHint->setText(samples ? t("Sample products — add products to preview your own")
                                       : t("Updates as you change the options, before you save"));
}

void SystemSettingsPage::sizePreview()
{
    if (!m_preview)
        return;
    const QWidget *view = window();
    // Takes 70 percent of the window's height but at least 260 pixels: a 1000 pixel window gives
    // 700, a 300 pixel one gives 260 instead of 210.
    m_preview->setFixedHeight(qMax(260, int((view ? view->height() : height()) * 0.7)));
}

void SystemSettingsPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    sizePreview();
}

// --- saving ------------------------------------------------------------------------------

void SystemSettingsPage::save()
{
    if (m_readOnly)
        return;
    // Clashing shortcuts stop the save before the store is touched, and the page moves to the
    // section where they are marked.
    if (!m_form.clashingActions().isEmpty()) {
        openSection(QStringLiteral("shortcuts"));
        ToastService::current().error(t("Rejected Proccess"),
                                      t("Two actions share the same shortcut. Make each shortcut unique before saving."), 4000);
        return;
    }
    // The button is disabled for the time of the write and set back below for success, refusal and
    // failure alike.
    m_save->setEnabled(false);
    m_save->setIcon(KitIcons::icon(QStringLiteral("refresh"), QColor(Qt::white)));
    // Override cursors are stacked, so this call needs its matching restore. That one stands after
    // the catch, where both paths pass.
    QApplication::setOverrideCursor(Qt::BusyCursor);
    SystemSettingsForm::Outcome outcome;
    bool saved = false;
    try {
        outcome = m_form.save(m_session.settings());
        // A refused outcome and an exception both leave this false, so the success toast and the
        // follow-up work are skipped.
        saved = !outcome.refused;
    } catch (const std::exception &error) {
        ToastService::current().error(t("Rejected Proccess"), FailureText::forUser(error), 3000);
    }
    QApplication::restoreOverrideCursor();
    m_save->setIcon({});
    m_save->setEnabled(true);
    if (!saved)
        return;
    ToastService::current().success(t("Success Proccess"), t("Settings saved"), 3000);
    SystemSettingsForm::afterCommit(m_session, outcome);
    if (outcome.reloadMap) {
        ToastService::current().info(t("Map"), t("Restarting to apply the new map settings…"), 3000);
        // The timer is set on the session and its closure captures the session instead of the
        // page, so it does not depend on the page still being there 1200 ms later.
        PageSession &session = m_session;
        session.addTimer(1200, [&session] { session.router().reloadKeepingRoute(); }, true);
    }
}

QWidget *SystemSettingsPage::create(PageSession &session, const RouteLocation &location, QWidget *parent)
{
    // Copied out of the location, since the builder may run after that reference has ended. A
    // missing tab gives an empty string, and the form's initialSection() picks the section.
    const QString tab = location.query.value(QStringLiteral("tab")).toString();
    return NoAccessPage::frame(session, t("System Settings"), QStringLiteral("settings.view"),
                               [&session, tab](QWidget *frame) {
                                   // The screen size is judged from the frame when the page is
                                   // made and then stays fixed for that page's life.
                                   return new SystemSettingsPage(session, tab, BarcodeScanButton::isSmallScreen(frame), frame);
                               },
                               parent);
}
