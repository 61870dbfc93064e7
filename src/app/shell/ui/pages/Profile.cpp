/*
 * Assembles the profile page from cards and connects their signals to the session's AuthStore. The
 * personal form and the password form are separate: each validates its own fields, marks its
 * button busy, calls the store, and reports the outcome in a toast. fillFromUser() is the common
 * reset point, run at the end of construction and after a profile save, and it discards any
 * unsaved picture choice. Uniqueness answers are gathered while the user types and read again when
 * saving. The build functions must run before anything that fills or reads the fields, because
 * they create them.
 */
#include "app/shell/ui/pages/Profile.h"

#include "app/core/AppError.h"
#include "app/shell/AdminRecovery.h"
#include "app/shell/PasswordHasher.h"
#include "app/i18n/Translator.h"
#include "app/shell/AuthStore.h"
#include "app/rules/Formatting.h"
#include "app/shell/PageSession.h"
#include "app/shell/Router.h"
#include "app/shell/ui/layout/Avatar.h"
#include "app/shell/ui/SmallViewport.h"
#include "app/shell/ui/layout/DashboardLayout.h"
#include "app/shell/ui/layout/MenuIcons.h"
#include "app/shell/ui/layout/ShellStyle.h"
#include "app/shell/ui/pages/AccountDetailsCard.h"
#include "app/shell/ui/pages/AuthPageParts.h"
#include "app/rules/FieldRules.h"
#include "app/shell/ui/pages/PasswordTipsCard.h"
#include "app/shell/ui/pages/ProfileHeader.h"
#include "app/shell/ui/pages/SectionCard.h"
#include "app/shell/ui/ErrorToast.h"
#include "app/shell/ui/FormInput.h"
#include "app/shell/ui/FormPassword.h"
#include "app/shell/ui/ToastService.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

Profile::Profile(PageSession &session, DashboardLayout *frame, QWidget *parent)
    : QWidget(parent), m_session(session), m_frame(frame)
{
    setObjectName(QStringLiteral("profilePage"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(18);
    auto *crumbs = new QLabel(t(QStringLiteral("Home")) + QStringLiteral("  /  ") + t(QStringLiteral("Profile")), this);
    crumbs->setObjectName(QStringLiteral("breadcrumbs"));
    column->addWidget(crumbs);
    column->addWidget(buildHeader());
    auto *row = new QHBoxLayout;
    row->setSpacing(18);
    row->addWidget(buildDetails(), 2);
    row->addWidget(buildPersonal(), 3);
    column->addLayout(row);
    column->addWidget(buildPassword());
    // For other users the recovery card is not built and m_recoveryPassword stays null, which is
    // why it is tested before use below.
    if (session.auth().isAdmin())
        column->addWidget(buildRecovery());
    column->addStretch();
    // A phone shows the cards one under the other, and the personal fields one a line.
    SmallViewport::follow(this, [this, row](bool small) {
        const QBoxLayout::Direction direction = small ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight;
        row->setDirection(direction);
        // buildPassword() gives the section a horizontal box layout, so the cast succeeds and the
        // form and its tips can be stacked in the same way as the cards above.
        if (auto *password = qobject_cast<QBoxLayout *>(m_passwordSection->layout()))
            password->setDirection(direction);
        const QStringList names{QStringLiteral("name"), QStringLiteral("username"), QStringLiteral("email"), QStringLiteral("mobile")};
        for (int i = 0; i < names.size(); ++i) {
            FormInput *field = m_fields.value(names.at(i));
            // Each field leaves its old cell before it gets the new one. The last field, mobile (i
            // = 3), sits at row 1, column 1 when wide and at row 3, column 0 when small.
            m_personalGrid->removeWidget(field);
            m_personalGrid->addWidget(field, small ? i : i / 2, small ? 0 : i % 2);
        }
    });
    QList<FormField *> personal;
    for (FormInput *field : std::as_const(m_fields))
        personal.append(field);
    AuthPageParts::submitOnEnter(personal, this, [this] { saveProfile(); });
    AuthPageParts::submitOnEnter({m_current, m_newPassword, m_confirmation}, this, [this] { savePassword(); });
    if (m_recoveryPassword)
        AuthPageParts::submitOnEnter({m_recoveryPassword}, this, [this] { renewRecoveryCode(); });
    // Needs the fields, the details card and the header, so it comes after all the build calls.
    fillFromUser();
    if (frame)
        connect(frame, &DashboardLayout::changePasswordOnPage, this, &Profile::scrollToPassword);
    // Covers navigation to the password section while this page already exists; create() handles
    // the hash the page is opened with.
    connect(&session.router(), &Router::navigated, this, [this](const RouteLocation &to) {
        if (to.name == QLatin1String("profile") && to.hash == QLatin1String("#password"))
            scrollToPassword();
    });
}

QWidget *Profile::buildHeader()
{
    m_header = new ProfileHeader;
    // Choosing or removing a picture only changes the preview and m_pictureChoice; the store hears
    // of it in saveProfile().
    connect(m_header, &ProfileHeader::pictureChosen, this, &Profile::choosePicture);
    connect(m_header, &ProfileHeader::removeRequested, this, &Profile::removePicture);
    connect(m_header, &ProfileHeader::changePasswordRequested, this, &Profile::scrollToPassword);
    return m_header;
}

QWidget *Profile::buildDetails()
{
    m_detailsCard = new AccountDetailsCard;
    return m_detailsCard;
}

QWidget *Profile::buildPersonal()
{
    auto *card = new SectionCard(tr_key("Personal Information"), tr_key("Update your account information"));
    QVBoxLayout *body = card->body();
    auto *grid = new QGridLayout;
    m_personalGrid = grid;
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(10);
    // The names are at once the field names, the keys of m_fields and the keys read from the user
    // object in fillFromUser(), so they have to stay the same in all these places.
    const QStringList names{QStringLiteral("name"), QStringLiteral("username"), QStringLiteral("email"), QStringLiteral("mobile")};
    for (int i = 0; i < names.size(); ++i) {
        auto *field = new FormInput(names.at(i), card);
        // The first two, name and username, are required; email and mobile may be left blank.
        field->setRequired(i < 2);
        m_fields.insert(names.at(i), field);
        grid->addWidget(field, i / 2, i % 2);
        // The display name need not be unique, so it gets no timer and its entry in m_unique stays
        // true.
        if (i == 0)
            continue;
        // Unique fields are checked after a pause in typing, ignoring the user's own row.
        auto *timer = new QTimer(this);
        timer->setSingleShot(true);
        timer->setInterval(UniqueDelayMs);
        const QString name = names.at(i);
        connect(timer, &QTimer::timeout, this, [this, name] { checkUniqueNow(name); });
        // Starting a running timer restarts it, so a burst of typing leads to one check: edits at
        // 0, 300 and 450 ms give a single query at about 950 ms. The overload without arguments is
        // picked so that the interval set above applies.
        connect(field, &FormField::edited, timer, qOverload<>(&QTimer::start));
        m_uniqueTimers.insert(name, timer);
    }
    body->addLayout(grid);
    m_save = new QPushButton(t(QStringLiteral("Save")), card);
    AuthPageParts::stylePrimary(m_save);
    connect(m_save, &QPushButton::clicked, this, &Profile::saveProfile);
    body->addWidget(m_save, 0, Qt::AlignTrailing);
    return card;
}

QWidget *Profile::buildPassword()
{
    m_passwordSection = new QWidget;
    m_passwordSection->setObjectName(QString::fromLatin1(PasswordAnchor));
    auto *row = new QHBoxLayout(m_passwordSection);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(18);
    auto *card = new SectionCard(tr_key("Change Password"), tr_key("Choose a strong password you do not use elsewhere"));
    QVBoxLayout *body = card->body();
    m_current = new FormPassword(QStringLiteral("current_password"), card);
    m_newPassword = new FormPassword(QStringLiteral("new_password"), card);
    m_confirmation = new FormPassword(QStringLiteral("password_confirmation"), card);
    for (FormPassword *field : {m_current, m_newPassword, m_confirmation}) {
        field->setRequired(true);
        body->addWidget(field);
        // The current password is watched as well, because one tip compares the new password with
        // it. m_tips is created further down, so these fields must not be given a value before
        // that.
        connect(field, &FormField::valueChanged, this, &Profile::refreshTips);
    }
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *cancel = new QPushButton(t(QStringLiteral("Cancel")), card);
    cancel->setProperty("variant", QStringLiteral("outlined"));
    connect(cancel, &QPushButton::clicked, this, &Profile::cancelPassword);
    m_savePassword = new QPushButton(t(QStringLiteral("Save")), card);
    AuthPageParts::stylePrimary(m_savePassword);
    connect(m_savePassword, &QPushButton::clicked, this, &Profile::savePassword);
    buttons->addWidget(cancel);
    buttons->addWidget(m_savePassword);
    body->addLayout(buttons);
    row->addWidget(card, 3);

    m_tips = new PasswordTipsCard;
    row->addWidget(m_tips, 2);
    return m_passwordSection;
}

QWidget *Profile::buildRecovery()
{
    auto *card = new SectionCard(tr_key("Recovery Code"), tr_key("Resets the administrator password from the sign-in screen"));
    QVBoxLayout *body = card->body();
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    // This field has the same name as the one in the password section but is a separate widget,
    // read only by renewRecoveryCode().
    m_recoveryPassword = new FormPassword(QStringLiteral("current_password"), card);
    m_recoveryPassword->setRequired(true);
    row->addWidget(m_recoveryPassword, 1);
    auto *renew = new QPushButton(t(QStringLiteral("New Recovery Code")), card);
    renew->setProperty("variant", QStringLiteral("outlined"));
    connect(renew, &QPushButton::clicked, this, &Profile::renewRecoveryCode);
    row->addWidget(renew, 0, Qt::AlignBottom);
    body->addLayout(row);
    m_recoveryCode = new QLabel(card);
    m_recoveryCode->setObjectName(QStringLiteral("codeBox"));
    m_recoveryCode->setAttribute(Qt::WA_StyledBackground);
    m_recoveryCode->setAlignment(Qt::AlignCenter);
    // Keeps the groups of the code in reading order when the interface runs right to left.
    m_recoveryCode->setLayoutDirection(Qt::LeftToRight);
    m_recoveryCode->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_recoveryCode->hide();
    body->addWidget(m_recoveryCode);
    return card;
}

void Profile::renewRecoveryCode()
{
    const QString password = m_recoveryPassword->value().toString();
    // Only an empty field is caught here; whether the password is right is decided by renewCode(),
    // which throws if it is not.
    if (!AuthPageParts::check(m_recoveryPassword, FieldRules::required(m_recoveryPassword->title(), password)))
        return;
    QString code;
    try {
        code = AdminRecovery(m_session.auth(), PasswordHasher::standard()).renewCode(password);
    } catch (const AppError &error) {
        // A wrong password marks the field and also falls through to the toast; other application
        // errors give the toast alone.
        if (error.code() == QLatin1String("INVALID_CURRENT"))
            m_recoveryPassword->setError(t(QStringLiteral("Current password is incorrect")));
        ErrorToast::show(error);
        return;
    } catch (const std::exception &error) {
        ErrorToast::show(error);
        return;
    }
    // Reached only on success, so after a failure the typed password stays in the field.
    m_recoveryPassword->setValue(QString());
    m_recoveryPassword->clearError();
    // Shown once: the page keeps no copy once it closes.
    m_recoveryCode->setText(AdminRecovery::formatCode(code));
    m_recoveryCode->show();
    ToastService::current().success(t(QStringLiteral("Success Proccess")),
                                    t(QStringLiteral("Write the new recovery code down; the old one no longer works.")), 5000);
}

// Puts the page back to what the session holds: field texts, errors, uniqueness answers and
// picture choice. Edits that were not saved are lost.
void Profile::fillFromUser()
{
    const QJsonObject user = m_session.auth().user();
    for (auto it = m_fields.begin(); it != m_fields.end(); ++it) {
        // A key that is missing or not a string gives an empty field.
        it.value()->setValue(user.value(it.key()).toString());
        it.value()->clearError();
        // The user's own stored values count as unique until a check says otherwise.
        m_unique.insert(it.key(), true);
    }
    // Back to null, meaning "keep the picture". It has to happen before refreshHeader(), which
    // would otherwise go on showing the earlier choice.
    m_pictureChoice = QString();
    AccountDetails details;
    // If the details cannot be read, the error is shown and the card gets default-constructed
    // details, so the rest of the page still works.
    try {
        details = m_session.auth().accountDetails();
    } catch (const std::exception &error) {
        ErrorToast::show(error);
    }
    m_detailsCard->showDetails(roleText(), details);
    refreshHeader();
}

QString Profile::detailText(const QString &key) const
{
    return m_detailsCard->text(key);
}

QString Profile::roleText() const
{
    // An administrator is labelled as such whatever role_name holds. For others an empty or absent
    // role name falls back to "User".
    const QString role = m_session.auth().isAdmin() ? t(QStringLiteral("Superadmin"))
                                                    : m_session.auth().user().value(QLatin1String("role_name")).toString();
    return role.isEmpty() ? t(QStringLiteral("User")) : role;
}

void Profile::refreshHeader()
{
    const QJsonObject user = m_session.auth().user();
    QString picture = Avatar::imagePathOf(user.value(QLatin1String("avatar_url")).toString());
    // Tests for null and not for empty: a removed picture is "" and must replace the stored one,
    // while null leaves the stored one in view.
    if (!m_pictureChoice.isNull())
        picture = m_pictureChoice;
    m_header->showUser(user.value(QLatin1String("name")).toString(), roleText(), user.value(QLatin1String("email")).toString(),
                       picture);
}

void Profile::choosePicture(const QString &path)
{
    m_pictureChoice = path;
    refreshHeader();
}

void Profile::removePicture()
{
    // Empty but not null. A plain QString() here would mean "keep" and the removal would be lost.
    m_pictureChoice = QStringLiteral("");
    refreshHeader();
}

void Profile::checkUniqueNow(const QString &fieldName)
{
    // Stops a pending check, so a direct call is not followed by a second query for the same edit.
    // A field without a timer yields null and is skipped.
    if (QTimer *timer = m_uniqueTimers.value(fieldName))
        timer->stop();
    FormInput *field = m_fields.value(fieldName);
    const std::optional<qint64> id = m_session.auth().userId();
    // With an unknown field name or nobody signed in, the stored answer and the field's error stay
    // as they were.
    if (!field || !id)
        return;
    const QString value = field->value().toString().trimmed();
    bool unique = true;
    // A blank value is not looked up and counts as unique; whether it may be blank is settled in
    // validateProfile().
    if (!value.isEmpty()) {
        try {
            unique = !m_session.auth().isTakenByAnother(fieldName, value);
        } catch (const std::exception &) {
            unique = true; // the database has the last word when saving
        }
    }
    // Remembered for validateProfile(), which reads this answer and runs no query of its own.
    m_unique.insert(fieldName, unique);
    if (unique)
        field->clearError();
    else
        field->setError(FieldRules::unique(field->title()));
}

// Checks every field and gives each at most one message, the first that applies: required, then
// format, then uniqueness. A blank username is therefore reported as required and not as taken.
bool Profile::validateProfile()
{
    bool ok = true;
    for (const QString &name : {QStringLiteral("name"), QStringLiteral("username"), QStringLiteral("email"), QStringLiteral("mobile")}) {
        FormInput *field = m_fields.value(name);
        const QString value = field->value().toString().trimmed();
        QString error;
        if (field->isRequired())
            error = FieldRules::required(field->title(), value);
        if (error.isEmpty() && name == QLatin1String("email"))
            error = FieldRules::email(field->title(), value);
        if (error.isEmpty() && name == QLatin1String("mobile"))
            error = FieldRules::mobile(field->title(), value);
        if (error.isEmpty() && !m_unique.value(name, true))
            error = FieldRules::unique(field->title());
        // The &= always evaluates the call, so later fields are still checked after one has
        // failed; && would stop at the first.
        ok &= AuthPageParts::check(field, error);
    }
    return ok;
}

void Profile::saveProfile()
{
    // Enter reaches this without the button, so a save that is still running has to be detected
    // here.
    if (AuthPageParts::isBusy(m_save) || !validateProfile())
        return;
    AuthPageParts::setBusy(m_save, true);
    ProfileForm form;
    form.name = m_fields.value(QStringLiteral("name"))->value().toString().trimmed();
    form.username = m_fields.value(QStringLiteral("username"))->value().toString().trimmed();
    form.email = m_fields.value(QStringLiteral("email"))->value().toString().trimmed();
    form.mobile = m_fields.value(QStringLiteral("mobile"))->value().toString().trimmed();
    // Passed on with its three meanings intact: null, "" or the path of the chosen file.
    form.avatar = m_pictureChoice;
    try {
        // If this throws, the typed values and the chosen picture stay on the page for another
        // attempt.
        m_session.auth().updateProfile(form);
    } catch (const std::exception &error) {
        AuthPageParts::setBusy(m_save, false);
        ErrorToast::show(error);
        return;
    }
    AuthPageParts::setBusy(m_save, false);
    ToastService::current().success(t(QStringLiteral("Success Proccess")), t(QStringLiteral("Profile updated successfully")), 3000);
    // Reloads the form from the session and resets the picture choice to null, so the next save
    // does not send the same picture again.
    fillFromUser();
}

bool Profile::tipLength(const QString &password)
{
    return PasswordTipsCard::tipLength(password);
}

bool Profile::tipMix(const QString &password)
{
    return PasswordTipsCard::tipMix(password);
}

bool Profile::tipFresh(const QString &password, const QString &current)
{
    return PasswordTipsCard::tipFresh(password, current);
}

void Profile::refreshTips()
{
    m_tips->update(m_newPassword->value().toString(), m_current->value().toString());
}

// Empties the form for the Cancel button and also after a successful change, when the passwords
// should not stay in the fields.
void Profile::cancelPassword()
{
    for (FormPassword *field : {m_current, m_newPassword, m_confirmation}) {
        field->setValue(QString());
        field->clearError();
    }
}

void Profile::savePassword()
{
    if (AuthPageParts::isBusy(m_savePassword))
        return;
    const QString current = m_current->value().toString();
    const QString password = m_newPassword->value().toString();
    const QString confirmation = m_confirmation->value().toString();
    // The current password only has to be present here. It is not held to the rules for a new one;
    // changePassword() judges whether it is correct.
    bool ok = AuthPageParts::check(m_current, FieldRules::required(m_current->title(), current));
    ok &= AuthPageParts::check(m_newPassword, FieldRules::password(m_newPassword->title(), password));
    QString confirmationError = FieldRules::password(m_confirmation->title(), confirmation);
    // The comparison runs only when the confirmation passes the password rule by itself, so the
    // field shows one message and the rule's message comes first.
    if (confirmationError.isEmpty())
        confirmationError = FieldRules::confirmed(m_newPassword->title(), confirmation, password);
    ok &= AuthPageParts::check(m_confirmation, confirmationError);
    if (!ok)
        return;
    AuthPageParts::setBusy(m_savePassword, true);
    // Each way out of this block has to clear the busy state, because the guard at the top would
    // otherwise refuse every later attempt.
    try {
        m_session.auth().changePassword(current, password);
    } catch (const AppError &error) {
        AuthPageParts::setBusy(m_savePassword, false);
        // A wrong current password is shown at its field as well as in a toast; other codes belong
        // to no field and get only the toast.
        if (error.code() == QLatin1String("INVALID_CURRENT")) {
            m_current->setError(t(QStringLiteral("Current password is incorrect")));
            ToastService::current().error(t(QStringLiteral("Rejected Proccess")), t(QStringLiteral("Current password is incorrect")), 3000);
        } else {
            ErrorToast::show(error);
        }
        return;
    } catch (const std::exception &error) {
        AuthPageParts::setBusy(m_savePassword, false);
        ErrorToast::show(error);
        return;
    }
    AuthPageParts::setBusy(m_savePassword, false);
    ToastService::current().success(t(QStringLiteral("Success Proccess")), t(QStringLiteral("Password changed successfully")), 3000);
    // Runs only after success, so a rejected change leaves the three fields filled for correction.
    cancelPassword();
}

void Profile::scrollToPassword()
{
    // The zero delay lets control return to the event loop first, since create() calls this before
    // the page has been laid out and positions would not be final. With this as context, the call
    // is dropped if the page is destroyed meanwhile.
    QTimer::singleShot(0, this, [this] {
        // Null when the page was built without a frame or the frame is already gone; there is then
        // nothing to scroll and the flag below stays false.
        if (!m_frame)
            return;
        QScrollArea *scroll = m_frame->scrollArea();
        // Leaves 12 pixels above the section and stays within the scroll range. A section at 900
        // aims for 888, or for 600 if the bar ends there; one at 5 gives -7, which is raised to 0
        // below.
        const int target = qMin(m_passwordSection->mapTo(scroll->widget(), QPoint(0, 0)).y() - 12,
                                scroll->verticalScrollBar()->maximum());
        // No start value is set, so the movement begins wherever the bar stands at that moment.
        auto *animation = new QPropertyAnimation(scroll->verticalScrollBar(), "value", this);
        animation->setDuration(350);
        animation->setEasingCurve(QEasingCurve::InOutCubic);
        animation->setEndValue(qMax(0, target));
        animation->start(QAbstractAnimation::DeleteWhenStopped);
        // Set when the animation starts, not when it ends.
        m_scrolledToPassword = true;
    });
}

QWidget *Profile::create(PageSession &session, const RouteLocation &location, QWidget *parent)
{
    auto *frame = new DashboardLayout(session, parent);
    frame->setBreadcrumbs({t(QStringLiteral("Home")), t(QStringLiteral("Profile"))});
    // The frame is passed twice, as the object to scroll and as the parent. The caller receives
    // the frame, and the page lives inside it.
    auto *page = new Profile(session, frame, frame);
    frame->setContent(page);
    if (location.hash == QLatin1String("#password"))
        page->scrollToPassword();
    return frame;
}

QLabel *Profile::tip(int index) const
{
    // An index outside the list gives null, because the card looks it up with QList::value().
    return m_tips->tip(index);
}

Avatar *Profile::avatar() const
{
    return m_header->avatar();
}

QToolButton *Profile::removePictureButton() const
{
    return m_header->removePictureButton();
}
