/*
 * Builds the company settings page around m_form, a working copy of the settings. The constructor
 * loads the copy, the fields take their first values from it and write each edit back to it, and
 * save hands it to the session's settings. Choosing or removing a logo changes only the copy and
 * ends in showLogo, which redraws the preview from it. Leaving the page without saving therefore
 * drops the edits.
 */
#include "app/admin/ui/CompanySettingsPage.h"

#include "app/shell/ui/layout/NoAccessPage.h"
#include "app/admin/ui/SettingsHeader.h"
#include "app/i18n/Translator.h"
#include "app/shell/PageSession.h"
#include "app/shell/Router.h"
#include "app/shell/SettingStore.h"
#include "app/shell/ui/ErrorToast.h"
#include "app/shell/ui/FormInput.h"
#include "app/shell/ui/FormSelect.h"
#include "app/shell/ui/KitIcons.h"
#include "app/shell/ui/ToastService.h"
#include "app/shell/ui/pages/SectionCard.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int PreviewSize = 96;

} // namespace

// The members made here have no parent yet; they get one when the layouts holding them are
// installed under the page, which then owns them.
CompanySettingsPage::CompanySettingsPage(PageSession &session, QWidget *parent)
    : QWidget(parent), m_session(session), m_digits(new FormSelect(QStringLiteral("rounding_digits"))), m_preview(new QLabel),
      m_remove(new QPushButton(t("Remove")))
{
    setObjectName(QStringLiteral("companySettingsPage"));
    // This has to come before any field is built, since text() and the rounding select read their
    // starting values from m_form.
    m_form.load(session.settings());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(28, 24, 28, 24);
    column->setSpacing(18);
    auto *header = new SettingsHeader(t("Company Settings"), t("Configure how the application behaves"),
                                      session.settings().allowBranches());
    connect(header->addLink(t("Print Settings")), &QPushButton::clicked, this,
            [this] { m_session.router().push(QStringLiteral("invoice-options.index")); });
    connect(header->addSave(), &QPushButton::clicked, this, &CompanySettingsPage::save);
    column->addWidget(header);

    auto *branding = new SectionCard("Store & Branding", "Name, logo and currency");
    auto *logoRow = new QHBoxLayout;
    logoRow->setSpacing(14);
    m_preview->setObjectName(QStringLiteral("logoPreview"));
    m_preview->setFixedSize(PreviewSize, PreviewSize);
    m_preview->setAlignment(Qt::AlignCenter);
    auto *logoButtons = new QVBoxLayout;
    auto *logoTitle = new QLabel(t("Logo"));
    logoTitle->setObjectName(QStringLiteral("fieldLabel"));
    auto *choose = new QPushButton(t("Choose File"));
    choose->setIcon(KitIcons::icon(QStringLiteral("upload")));
    choose->setProperty("variant", "outlined");
    m_remove->setProperty("variant", "text");
    logoButtons->addWidget(logoTitle);
    logoButtons->addWidget(choose);
    logoButtons->addWidget(m_remove);
    logoButtons->addStretch();
    logoRow->addWidget(m_preview);
    logoRow->addLayout(logoButtons);
    logoRow->addStretch();
    branding->body()->addLayout(logoRow);
    connect(choose, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getOpenFileName(this, t("Logo"), {}, QStringLiteral("Images (*.png *.jpg *.jpeg *.gif *.webp *.bmp)"));
        // A cancelled file dialog returns an empty path, and the current logo then stays as it is.
        if (!path.isEmpty())
            chooseLogo(path);
    });
    connect(m_remove, &QPushButton::clicked, this, &CompanySettingsPage::removeLogo);

    auto *brandGrid = new QGridLayout;
    brandGrid->setHorizontalSpacing(18);
    brandGrid->setVerticalSpacing(14);
    brandGrid->addWidget(text(QStringLiteral("store_name"), t("Store Name"), &CompanySettingsForm::storeName), 0, 0, Qt::AlignTop);
    m_digits->setLabel(t("Rounding Digits"));
    m_digits->setRequired(true);
    m_digits->setOptions({{0, QStringLiteral("0"), {}, {}}, {1, QStringLiteral("1"), {}, {}}, {2, QStringLiteral("2"), {}, {}},
                          {3, QStringLiteral("3"), {}, {}}, {4, QStringLiteral("4"), {}, {}}});
    // The value is set before the signal is connected, so filling in the stored number is not
    // taken for an edit.
    m_digits->setValue(m_form.roundingDigits);
    // The value is kept as the QVariant it arrives in. Converting it with toInt would turn an
    // empty choice into 0, which is a valid number of digits, and save could no longer tell the
    // two apart.
    connect(m_digits, &FormField::valueChanged, this, [this](const QVariant &value) { m_form.roundingDigits = value; });
    // Field and note share one grid cell through this box, so the note stays right under its
    // field. The zero margins keep the field in line with its neighbour.
    auto *digitsBox = new QWidget;
    auto *digitsColumn = new QVBoxLayout(digitsBox);
    digitsColumn->setContentsMargins(0, 0, 0, 0);
    digitsColumn->addWidget(m_digits);
    auto *digitsNote = new QLabel(t("Used when calculating product prices (e.g. tax-inclusive sale price)"));
    digitsNote->setObjectName(QStringLiteral("fieldNote"));
    digitsNote->setWordWrap(true);
    digitsColumn->addWidget(digitsNote);
    brandGrid->addWidget(digitsBox, 0, 1, Qt::AlignTop);
    auto *currencyBox = new QWidget;
    auto *currencyColumn = new QVBoxLayout(currencyBox);
    currencyColumn->setContentsMargins(0, 0, 0, 0);
    currencyColumn->addWidget(text(QStringLiteral("currency"), t("Currency"), &CompanySettingsForm::currency));
    auto *currencyNote = new QLabel(t("Shown next to prices and totals (e.g. EGP, $, ر.س)"));
    currencyNote->setObjectName(QStringLiteral("fieldNote"));
    currencyColumn->addWidget(currencyNote);
    brandGrid->addWidget(currencyBox, 1, 0, Qt::AlignTop);
    // Equal stretch shares the spare width evenly between the two columns.
    brandGrid->setColumnStretch(0, 1);
    brandGrid->setColumnStretch(1, 1);
    branding->body()->addLayout(brandGrid);
    column->addWidget(branding);

    auto *details = new SectionCard("Store Details", "Printed on invoices");
    auto *detailGrid = new QGridLayout;
    detailGrid->setHorizontalSpacing(18);
    detailGrid->setVerticalSpacing(14);
    detailGrid->addWidget(text(QStringLiteral("tax_number"), t("Tax Number"), &CompanySettingsForm::taxNumber), 0, 0, Qt::AlignTop);
    detailGrid->addWidget(text(QStringLiteral("commercial_register"), t("Commercial Register"), &CompanySettingsForm::commercialRegister), 0, 1, Qt::AlignTop);
    detailGrid->addWidget(text(QStringLiteral("phone"), t("Phone Number"), &CompanySettingsForm::phone), 1, 0, Qt::AlignTop);
    detailGrid->addWidget(text(QStringLiteral("mobile"), t("Mobile Number"), &CompanySettingsForm::mobile), 1, 1, Qt::AlignTop);
    detailGrid->addWidget(text(QStringLiteral("address"), t("Address"), &CompanySettingsForm::address), 2, 0, 1, 2, Qt::AlignTop);
    detailGrid->setColumnStretch(0, 1);
    detailGrid->setColumnStretch(1, 1);
    details->body()->addLayout(detailGrid);
    column->addWidget(details);
    // The stretch takes up the spare height, so the cards stay at the top instead of spreading
    // out.
    column->addStretch();
    // This comes last because it may call setVisible(true) on the Remove button. By now the
    // layouts have given the button a parent; without one it would open as a window of its own.
    showLogo();
}

// Binds one text field to one string of the form. The member pointer lets a single lambda serve
// all these fields: with &CompanySettingsForm::phone it reads and writes m_form.phone. The pointer
// is captured by value because the connection outlives this call. The input has no parent until
// the caller adds it to a layout.
FormInput *CompanySettingsPage::text(const QString &name, const QString &label, QString CompanySettingsForm::*member)
{
    auto *input = new FormInput(name);
    input->setLabel(label);
    input->setValue(m_form.*member);
    connect(input, &FormField::valueChanged, this, [this, member](const QVariant &value) { m_form.*member = value.toString(); });
    return input;
}

void CompanySettingsPage::chooseLogo(const QString &path)
{
    // chooseLogo is called from a click handler, and an exception must not escape into Qt's event
    // loop, so a failure becomes a toast here. showLogo runs either way and shows whatever logo
    // the form now holds.
    try {
        m_form.chooseLogoFile(path);
    } catch (const std::exception &error) {
        ErrorToast::show(error);
    }
    showLogo();
}

void CompanySettingsPage::removeLogo()
{
    // Only the working copy is emptied; the stored logo stays until save.
    m_form.logo.clear();
    showLogo();
}

void CompanySettingsPage::showLogo()
{
    QPixmap picture;
    const QString logo = m_form.logo;
    // The picture is the base64 text after the first comma: "data:image/png;base64,iVBOR" gives
    // "iVBOR". An empty logo, or text with another start, leaves the pixmap null and leads to the
    // placeholder.
    if (logo.startsWith(QLatin1String("data:image/")))
        picture.loadFromData(QByteArray::fromBase64(logo.section(QLatin1Char(','), 1).toLatin1()));
    if (picture.isNull()) {
        m_preview->setPixmap(KitIcons::pixmap(QStringLiteral("image"), QColor(QStringLiteral("#a1a1aa")), 40, devicePixelRatioF()));
    } else {
        // The picture is fitted into 96 - 8 = 88 logical pixels. At a device pixel ratio of 2 that
        // is 176 real pixels, so a 400 x 200 logo becomes 176 x 88.
        QPixmap fitted = picture.scaled(QSize(PreviewSize - 8, PreviewSize - 8) * devicePixelRatioF(), Qt::KeepAspectRatio,
                                        Qt::SmoothTransformation);
        // Marks the pixels as high resolution, so 176 of them take up 88 logical pixels again.
        // Without this the picture would be drawn twice as large and overflow the label.
        fitted.setDevicePixelRatio(devicePixelRatioF());
        m_preview->setPixmap(fitted);
    }
    // Follows whether a picture could be decoded, so the button is hidden beside the placeholder.
    m_remove->setVisible(!picture.isNull());
}

void CompanySettingsPage::save()
{
    // An empty name means that the form may be saved. Otherwise the message goes under the
    // rounding digits, and returning here leaves the settings unwritten.
    if (!m_form.invalidField().isEmpty()) {
        m_digits->setError(t("validate.required", {{"field", m_digits->title()}}));
        return;
    }
    // Takes away the message of an earlier refused attempt once the value has been corrected.
    m_digits->clearError();
    try {
        m_form.save(m_session.settings());
        // Stands inside the try block after the write, so a save that throws shows only the error
        // toast. The edits stay in m_form for another attempt.
        ToastService::current().success(t("Success Proccess"), t("Settings saved"), 3000);
    } catch (const std::exception &error) {
        ErrorToast::show(error);
    }
}

QWidget *CompanySettingsPage::create(PageSession &session, const RouteLocation &, QWidget *parent)
{
    return NoAccessPage::frame(session, t("Company Settings"), QStringLiteral("settings.view"),
                               [&session](QWidget *frame) { return new CompanySettingsPage(session, frame); }, parent);
}
