/*
 * Builds the profile page from section cards and connects its forms to the session's AuthStore.
 * The build methods create the widgets and keep pointers to them, and fillFromUser then loads the
 * signed-in user into them, so it has to run last. Profile edits pass through validateProfile
 * before saveProfile submits them, while the password form has its own checks in savePassword. A
 * picture chosen or removed stays a pending choice, shown in the header, until the profile is
 * saved. Administrators also get a card that renews the recovery code. The static create wraps the
 * page in a DashboardLayout, whose scroll area scrollToPassword moves.
 */
#include "app/shell/pages/Profile.h"

#include "app/core/AppError.h"
#include "app/data/QueryBuilder.h"
#include "app/shell/AdminRecovery.h"
#include "app/shell/PasswordHasher.h"
#include "app/i18n/Translator.h"
#include "app/shell/AuthStore.h"
#include "app/shell/Formatting.h"
#include "app/shell/PageSession.h"
#include "app/shell/Router.h"
#include "app/shell/layout/Avatar.h"
#include "app/shell/layout/DashboardLayout.h"
#include "app/shell/layout/MenuIcons.h"
#include "app/shell/layout/ShellStyle.h"
#include "app/shell/pages/AuthPageParts.h"
#include "app/shell/FieldRules.h"
#include "app/shell/ui/FormInput.h"
#include "app/shell/ui/FormPassword.h"
#include "app/shell/ui/ToastService.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Shown in place of an account detail that has no value.
const QString Dash = QStringLiteral("—");

// Returns a card without a parent; the layout the caller adds it to takes it into the widget tree.
// Title and subtitle are passed untranslated, since t() is applied here. On return, body points at
// the card's column, already holding the heading, and callers append their content below it.
QWidget *sectionCard(const QString &title, const QString &subtitle, QVBoxLayout *&body)
{
    auto *card = new QWidget;
    card->setObjectName(QStringLiteral("sectionCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    body = new QVBoxLayout(card);
    body->setContentsMargins(20, 18, 20, 20);
    body->setSpacing(12);
    auto *heading = new QLabel(t(title));
    heading->setObjectName(QStringLiteral("sectionTitle"));
    auto *line = new QLabel(t(subtitle));
    line->setObjectName(QStringLiteral("sectionSubtitle"));
    body->addWidget(heading);
    body->addWidget(line);
    body->addSpacing(4);
    return card;
}

} // namespace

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
    // The recovery widgets are created only for an administrator, and renewRecoveryCode
    // dereferences them, so it must not be called on a page built without this card.
    if (session.auth().isAdmin())
        column->addWidget(buildRecovery());
    column->addStretch();
    // Needs the avatar, header labels, detail labels and input fields to exist, because it writes
    // to them without null checks.
    fillFromUser();
    if (frame)
        connect(frame, &DashboardLayout::changePasswordOnPage, this, &Profile::scrollToPassword);
    // Covers a navigation to the password section while this page is already open; create handles
    // the hash of the location the page is opened with.
    connect(&session.router(), &Router::navigated, this, [this](const RouteLocation &to) {
        if (to.name == QLatin1String("profile") && to.hash == QLatin1String("#password"))
            scrollToPassword();
    });
}

QWidget *Profile::buildHeader()
{
    auto *card = new QWidget;
    card->setObjectName(QStringLiteral("sectionCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(20, 18, 20, 18);
    row->setSpacing(16);
    auto *pictureBox = new QWidget(card);
    // The box is 84 px wide, so the 80 px avatar at (2, 2) has a 2 px margin all round. The 30 px
    // buttons sit at y = 54, flush with the bottom edge (54 + 30 = 84): camera on the right,
    // removal on the left. They are created after the avatar and therefore stack above it.
    pictureBox->setFixedSize(84, 84);
    m_avatar = new Avatar(80, pictureBox);
    m_avatar->move(2, 2);
    auto *camera = new QToolButton(pictureBox);
    camera->setObjectName(QStringLiteral("stripButton"));
    camera->setIcon(MenuIcons::icon(QStringLiteral("camera"), ShellStyle::primary(), 16));
    camera->setFixedSize(30, 30);
    camera->setStyleSheet(QStringLiteral("min-width: 30px; min-height: 30px; border-radius: 15px;"));
    camera->move(54, 54);
    camera->setToolTip(t(QStringLiteral("Change Picture")));
    connect(camera, &QToolButton::clicked, this, [this] {
        const QString path = QFileDialog::getOpenFileName(this, t(QStringLiteral("Change Picture")), QString(),
                                                          QStringLiteral("Images (*.png *.jpg *.jpeg *.webp *.bmp *.gif)"));
        // A cancelled dialog gives an empty path. Skipping it keeps a picture picked earlier but
        // not yet saved.
        if (!path.isEmpty())
            choosePicture(path);
    });
    m_removePicture = new QToolButton(pictureBox);
    m_removePicture->setObjectName(QStringLiteral("stripButton"));
    m_removePicture->setIcon(MenuIcons::icon(QStringLiteral("trash"), ShellStyle::danger(), 16));
    m_removePicture->setFixedSize(30, 30);
    m_removePicture->setStyleSheet(QStringLiteral("min-width: 30px; min-height: 30px; border-radius: 15px;"));
    m_removePicture->move(0, 54);
    m_removePicture->setToolTip(t(QStringLiteral("Remove Picture")));
    connect(m_removePicture, &QToolButton::clicked, this, &Profile::removePicture);
    row->addWidget(pictureBox);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    m_nameLabel = new QLabel(card);
    m_nameLabel->setObjectName(QStringLiteral("placeholderTitle"));
    ShellStyle::alignStart(m_nameLabel);
    m_roleBadge = new QLabel(card);
    m_roleBadge->setObjectName(QStringLiteral("roleBadge"));
    m_emailLabel = new QLabel(card);
    m_emailLabel->setObjectName(QStringLiteral("userEmail"));
    ShellStyle::alignStart(m_emailLabel);
    texts->addWidget(m_nameLabel);
    texts->addWidget(m_roleBadge, 0, Qt::AlignLeading);
    texts->addWidget(m_emailLabel);
    row->addLayout(texts, 1);
    auto *change = new QPushButton(t(QStringLiteral("Change Password")), card);
    change->setProperty("variant", QStringLiteral("outlined"));
    change->setIcon(MenuIcons::icon(QStringLiteral("key"), ShellStyle::text(), 16));
    connect(change, &QPushButton::clicked, this, &Profile::scrollToPassword);
    row->addWidget(change, 0, Qt::AlignVCenter);
    return card;
}

QWidget *Profile::buildDetails()
{
    QVBoxLayout *body = nullptr;
    QWidget *card = sectionCard(QStringLiteral("Account Details"), QStringLiteral("Your account at a glance"), body);
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(12);
    const QStringList keys{QStringLiteral("Role"), QStringLiteral("Status"), QStringLiteral("Last Login At"),
                           QStringLiteral("Member Since")};
    for (int i = 0; i < keys.size(); ++i) {
        auto *label = new QLabel(t(keys.at(i)), card);
        label->setObjectName(QStringLiteral("detailLabel"));
        auto *value = new QLabel(Dash, card);
        value->setObjectName(QStringLiteral("detailValue"));
        grid->addWidget(label, i, 0);
        grid->addWidget(value, i, 1);
        // Keyed by the untranslated text, so fillFromUser and detailText find the label in either
        // language. A key renamed here must be renamed in fillFromUser too, which dereferences the
        // result of the lookup.
        m_details.insert(keys.at(i), value);
    }
    grid->setColumnStretch(1, 1);
    body->addLayout(grid);
    body->addStretch();
    return card;
}

QWidget *Profile::buildPersonal()
{
    QVBoxLayout *body = nullptr;
    QWidget *card = sectionCard(QStringLiteral("Personal Information"), QStringLiteral("Update your account information"), body);
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(10);
    // Each name serves three purposes: key of m_fields, key in the session's user object, and, for
    // the unique fields, the column queried in checkUniqueNow. The order matters as well, because
    // the loop derives the required flag and the grid position from the index.
    const QStringList names{QStringLiteral("name"), QStringLiteral("username"), QStringLiteral("email"), QStringLiteral("mobile")};
    for (int i = 0; i < names.size(); ++i) {
        auto *field = new FormInput(names.at(i), card);
        // Indexes 0 and 1, the name and the username, are required; email and mobile may stay
        // empty.
        field->setRequired(i < 2);
        m_fields.insert(names.at(i), field);
        // Fills two columns row by row: index 1 (username) lands in row 0, column 1, and index 2
        // (email) in row 1, column 0.
        grid->addWidget(field, i / 2, i % 2);
        // The name needs no uniqueness check, so it gets no timer.
        if (i == 0)
            continue;
        // Unique fields are checked after a pause in typing, ignoring the user's own row.
        auto *timer = new QTimer(this);
        timer->setSingleShot(true);
        timer->setInterval(UniqueDelayMs);
        const QString name = names.at(i);
        connect(timer, &QTimer::timeout, this, [this, name] { checkUniqueNow(name); });
        // Starting a running timer restarts it, so the query runs once, UniqueDelayMs after the
        // last edit, rather than at each keystroke.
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

// Puts the password form and the tips side by side in one container, which scrollToPassword uses
// as its target.
QWidget *Profile::buildPassword()
{
    m_passwordSection = new QWidget;
    m_passwordSection->setObjectName(QString::fromLatin1(PasswordAnchor));
    auto *row = new QHBoxLayout(m_passwordSection);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(18);
    QVBoxLayout *body = nullptr;
    QWidget *card = sectionCard(QStringLiteral("Change Password"), QStringLiteral("Choose a strong password you do not use elsewhere"), body);
    m_current = new FormPassword(QStringLiteral("current_password"), card);
    m_newPassword = new FormPassword(QStringLiteral("new_password"), card);
    m_confirmation = new FormPassword(QStringLiteral("password_confirmation"), card);
    for (FormPassword *field : {m_current, m_newPassword, m_confirmation}) {
        field->setRequired(true);
        body->addWidget(field);
        // The current password is connected too, because the last tip compares the new password
        // with it.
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

    QVBoxLayout *tipsBody = nullptr;
    QWidget *tips = sectionCard(QStringLiteral("Password Tips"), QStringLiteral("Keep your account safe"), tipsBody);
    // The order and number of these tips must match the met array in refreshTips, which pairs them
    // by index.
    for (const char *text : {"Use at least 6 characters", "Mix letters, numbers and symbols", "Avoid reusing old passwords"}) {
        auto *tip = new QLabel(QStringLiteral("○  ") + t(QLatin1String(text)), tips);
        tip->setObjectName(QStringLiteral("tipLine"));
        // Keeps the translated text without its mark, so refreshTips can put a new mark in front
        // instead of adding one to the old.
        tip->setProperty("tipText", t(QLatin1String(text)));
        tip->setWordWrap(true);
        tipsBody->addWidget(tip);
        m_tips.append(tip);
    }
    tipsBody->addStretch();
    row->addWidget(tips, 2);
    return m_passwordSection;
}

QWidget *Profile::buildRecovery()
{
    QVBoxLayout *body = nullptr;
    QWidget *card = sectionCard(QStringLiteral("Recovery Code"),
                                QStringLiteral("Resets the administrator password from the sign-in screen"), body);
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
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
    // Keeps the code reading left to right when the page itself is laid out right to left for
    // Arabic.
    m_recoveryCode->setLayoutDirection(Qt::LeftToRight);
    m_recoveryCode->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Stays hidden until renewRecoveryCode has a code to show.
    m_recoveryCode->hide();
    body->addWidget(m_recoveryCode);
    return card;
}

// Asks AdminRecovery for a new code, using the typed current password as proof. An empty password
// stops at the field's own error. A failure ends in a toast and leaves both the typed password and
// any code already displayed as they were.
void Profile::renewRecoveryCode()
{
    const QString password = m_recoveryPassword->value().toString();
    if (!AuthPageParts::check(m_recoveryPassword, FieldRules::required(m_recoveryPassword->title(), password)))
        return;
    QString code;
    try {
        code = AdminRecovery(m_session.auth(), PasswordHasher::standard()).renewCode(password);
    } catch (const AppError &error) {
        // A wrong password is also marked on the field itself; other errors appear only in the
        // toast.
        if (error.code() == QLatin1String("INVALID_CURRENT"))
            m_recoveryPassword->setError(t(QStringLiteral("Current password is incorrect")));
        ToastService::current().error(t(QStringLiteral("Rejected Proccess")), t(errorText(error)), 3000);
        return;
    } catch (const std::exception &error) {
        ToastService::current().error(t(QStringLiteral("Rejected Proccess")), t(errorText(error)), 3000);
        return;
    }
    m_recoveryPassword->setValue(QString());
    m_recoveryPassword->clearError();
    // Shown once: the page keeps no copy once it closes.
    m_recoveryCode->setText(AdminRecovery::formatCode(code));
    m_recoveryCode->show();
    ToastService::current().success(t(QStringLiteral("Success Proccess")),
                                    t(QStringLiteral("Write the new recovery code down; the old one no longer works.")), 5000);
}

// Resets the page to the user's saved state: field texts, errors, uniqueness results and the
// pending picture. The form fields come from the session's user object, while status, last login
// and creation date are queried from the users table. It runs at construction and again after a
// successful save, so unsaved edits are lost when it is called.
void Profile::fillFromUser()
{
    const QJsonObject user = m_session.auth().user();
    for (auto it = m_fields.begin(); it != m_fields.end(); ++it) {
        it.value()->setValue(user.value(it.key()).toString());
        it.value()->clearError();
        // Saved values count as unique until checkUniqueNow records otherwise.
        m_unique.insert(it.key(), true);
    }
    // A null choice means the picture is unchanged. An empty but non-null one means removal, and
    // any other text is the path of a new picture.
    m_pictureChoice = QString();
    const std::optional<qint64> id = m_session.auth().userId();
    // These stay null when there is no user id or no matching row, and the status then shows the
    // dash.
    QVariant active, lastLogin, created;
    if (id) {
        const SqlRows rows = QueryBuilder::table(QStringLiteral("users"))
                                 .select(QStringLiteral("is_active"), QStringLiteral("last_login_at"), QStringLiteral("created_at"))
                                 .where(QStringLiteral("id"), *id)
                                 .first();
        if (!rows.isEmpty()) {
            active = rows.first().value(QStringLiteral("is_active"));
            lastLogin = rows.first().value(QStringLiteral("last_login_at"));
            created = rows.first().value(QStringLiteral("created_at"));
        }
    }
    // An administrator gets the fixed title whatever role_name holds. Others get their role name,
    // or "User" when it is empty. refreshHeader applies the same rule to the badge, so the two
    // should change together.
    const QString role = m_session.auth().isAdmin() ? t(QStringLiteral("Superadmin"))
                                                    : user.value(QLatin1String("role_name")).toString();
    m_details.value(QStringLiteral("Role"))->setText(role.isEmpty() ? t(QStringLiteral("User")) : role);
    // Null gives the dash, 1 gives "Active", and any other value, such as 0, gives "Not Active".
    m_details.value(QStringLiteral("Status"))
        ->setText(active.isNull() ? Dash : t(active.toInt() == 1 ? QStringLiteral("Active") : QStringLiteral("Not Active")));
    m_details.value(QStringLiteral("Last Login At"))->setText(formatRelativeTime(lastLogin).value_or(Dash));
    m_details.value(QStringLiteral("Member Since"))->setText(formatDateTime(created).value_or(Dash));
    refreshHeader();
}

QString Profile::detailText(const QString &key) const
{
    // The lookup yields a null pointer for an unknown key and adds nothing to the map, so such a
    // key returns a null string.
    const QLabel *label = m_details.value(key);
    return label ? label->text() : QString();
}

// Redraws the header from the session's user with the pending picture choice on top. Name, role
// and email therefore show the session's values, not what is being typed in the form.
void Profile::refreshHeader()
{
    const QJsonObject user = m_session.auth().user();
    const QString name = user.value(QLatin1String("name")).toString();
    QString picture = Avatar::imagePathOf(user.value(QLatin1String("avatar_url")).toString());
    // Tests isNull rather than isEmpty, because an empty choice must replace the saved picture
    // with none.
    if (!m_pictureChoice.isNull())
        picture = m_pictureChoice;
    m_avatar->setContent(Avatar::initials(name), picture);
    // Must follow setContent, since it asks the avatar about the content just set.
    m_removePicture->setVisible(m_avatar->hasImage());
    m_nameLabel->setText(name);
    const QString role = m_session.auth().isAdmin() ? t(QStringLiteral("Superadmin"))
                                                    : user.value(QLatin1String("role_name")).toString();
    m_roleBadge->setText(role.isEmpty() ? t(QStringLiteral("User")) : role);
    const QString email = user.value(QLatin1String("email")).toString();
    m_emailLabel->setText(email);
    m_emailLabel->setVisible(!email.isEmpty());
}

// Only previews the picture; the path reaches AuthStore when saveProfile runs.
void Profile::choosePicture(const QString &path)
{
    m_pictureChoice = path;
    refreshHeader();
}

void Profile::removePicture()
{
    // Has to be a non-null empty string. QString() would be null, which refreshHeader takes as
    // "unchanged", and the saved picture would come back.
    m_pictureChoice = QStringLiteral("");
    refreshHeader();
}

// Checks one field against the other users' rows and records the result for validateProfile. With
// user id 7 and the unchanged username "admin", the query looks for "admin" with an id other than
// 7, so the user's own row is no conflict. Without a matching field or a signed-in user it does
// nothing.
void Profile::checkUniqueNow(const QString &fieldName)
{
    // Stops a pending check, so a direct call is not followed by a second query for the same edit.
    if (QTimer *timer = m_uniqueTimers.value(fieldName))
        timer->stop();
    FormInput *field = m_fields.value(fieldName);
    const std::optional<qint64> id = m_session.auth().userId();
    if (!field || !id)
        return;
    const QString value = field->value().toString().trimmed();
    bool unique = true;
    // An empty value counts as unique without a query, so several users can leave email or mobile
    // blank.
    if (!value.isEmpty()) {
        try {
            unique = !QueryBuilder::table(QStringLiteral("users"))
                          .where(fieldName, value)
                          .where(QStringLiteral("id"), QStringLiteral("!="), *id)
                          .exists();
        } catch (const std::exception &) {
            unique = true; // the database has the last word when saving
        }
    }
    m_unique.insert(fieldName, unique);
    if (unique)
        field->clearError();
    else
        field->setError(FieldRules::unique(field->title()));
}

// Checks all four fields without stopping at the first failure, so every invalid field is marked
// at once. Within a field the first error wins, in the order required, format, uniqueness. An
// empty username thus reports that it is required and nothing else.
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
        // Reads the result recorded by checkUniqueNow and runs no query; a field with no recorded
        // result passes.
        if (error.isEmpty() && !m_unique.value(name, true))
            error = FieldRules::unique(field->title());
        // The &= operator does not short-circuit, so check runs for each field even after ok has
        // become false.
        ok &= AuthPageParts::check(field, error);
    }
    return ok;
}

// Submits the form once it is valid, ignoring clicks while a save is in progress. After a failure
// the typed values and the pending picture remain, so the user can correct them and try again.
void Profile::saveProfile()
{
    if (AuthPageParts::isBusy(m_save) || !validateProfile())
        return;
    AuthPageParts::setBusy(m_save, true);
    ProfileForm form;
    // Trimmed in the same way as in validateProfile, so the text submitted is the text that was
    // checked.
    form.name = m_fields.value(QStringLiteral("name"))->value().toString().trimmed();
    form.username = m_fields.value(QStringLiteral("username"))->value().toString().trimmed();
    form.email = m_fields.value(QStringLiteral("email"))->value().toString().trimmed();
    form.mobile = m_fields.value(QStringLiteral("mobile"))->value().toString().trimmed();
    // Passes on the difference between null, empty and a path as set by fillFromUser,
    // removePicture and choosePicture.
    form.avatar = m_pictureChoice;
    try {
        m_session.auth().updateProfile(form);
    } catch (const std::exception &error) {
        AuthPageParts::setBusy(m_save, false);
        ToastService::current().error(t(QStringLiteral("Rejected Proccess")), t(errorText(error)), 3000);
        return;
    }
    AuthPageParts::setBusy(m_save, false);
    ToastService::current().success(t(QStringLiteral("Success Proccess")), t(QStringLiteral("Profile updated successfully")), 3000);
    // Also clears the pending picture, so the next save does not submit it again.
    fillFromUser();
}

// Uses the same minimum constant as the field rules, but the tip's wording states 6 itself, so the
// two must be kept in step. size() counts UTF-16 units, so a character outside the basic plane
// counts as two.
bool Profile::tipLength(const QString &password)
{
    return password.size() >= FieldRules::PasswordMin;
}

// Needs at least one character of each kind: "abc123" fails for lack of a symbol, "abc12!" passes.
// Only A-Z and a-z count as letters; a space or an Arabic letter falls into the third group.
bool Profile::tipMix(const QString &password)
{
    static const QRegularExpression letter(QStringLiteral("[A-Za-z]"));
    static const QRegularExpression digit(QStringLiteral("[0-9]"));
    static const QRegularExpression other(QStringLiteral("[^A-Za-z0-9]"));
    return letter.match(password).hasMatch() && digit.match(password).hasMatch() && other.match(password).hasMatch();
}

// Compares only with what is typed as the current password. While that field is empty, any
// non-empty new password passes.
bool Profile::tipFresh(const QString &password, const QString &current)
{
    return !password.isEmpty() && password != current;
}

// Updates the marks as the user types. The tips are advice: savePassword does not consult them, so
// an unmet tip does not by itself block a change.
void Profile::refreshTips()
{
    const QString password = m_newPassword->value().toString();
    // Same order as the tips in buildPassword: length, mix, fresh. A fourth tip needs a fourth
    // entry here, because the loop runs over m_tips.
    const bool met[] = {tipLength(password), tipMix(password), tipFresh(password, m_current->value().toString())};
    for (int i = 0; i < m_tips.size(); ++i) {
        QLabel *tip = m_tips.at(i);
        tip->setText((met[i] ? QStringLiteral("✓  ") : QStringLiteral("○  ")) + tip->property("tipText").toString());
        ShellStyle::setFlag(tip, "met", met[i]);
    }
}

// Empties the password form. savePassword also ends with it, so the passwords do not stay in the
// fields after a successful change.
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
    // Passwords are taken untrimmed, unlike the profile fields, because leading and trailing
    // spaces are part of them.
    const QString current = m_current->value().toString();
    const QString password = m_newPassword->value().toString();
    const QString confirmation = m_confirmation->value().toString();
    bool ok = AuthPageParts::check(m_current, FieldRules::required(m_current->title(), current));
    ok &= AuthPageParts::check(m_newPassword, FieldRules::password(m_newPassword->title(), password));
    QString confirmationError = FieldRules::password(m_confirmation->title(), confirmation);
    // The match is tested only once the confirmation passes the password rules itself, so the
    // field shows one error at a time.
    if (confirmationError.isEmpty())
        confirmationError = FieldRules::confirmed(m_newPassword->title(), confirmation, password);
    ok &= AuthPageParts::check(m_confirmation, confirmationError);
    if (!ok)
        return;
    AuthPageParts::setBusy(m_savePassword, true);
    try {
        m_session.auth().changePassword(current, password);
    } catch (const AppError &error) {
        AuthPageParts::setBusy(m_savePassword, false);
        if (error.code() == QLatin1String("INVALID_CURRENT")) {
            m_current->setError(t(QStringLiteral("Current password is incorrect")));
            ToastService::current().error(t(QStringLiteral("Rejected Proccess")), t(QStringLiteral("Current password is incorrect")), 3000);
        } else {
            ToastService::current().error(t(QStringLiteral("Rejected Proccess")), t(errorText(error)), 3000);
        }
        return;
    } catch (const std::exception &error) {
        AuthPageParts::setBusy(m_savePassword, false);
        ToastService::current().error(t(QStringLiteral("Rejected Proccess")), t(errorText(error)), 3000);
        return;
    }
    AuthPageParts::setBusy(m_savePassword, false);
    ToastService::current().success(t(QStringLiteral("Success Proccess")), t(QStringLiteral("Password changed successfully")), 3000);
    cancelPassword();
}

void Profile::scrollToPassword()
{
    // Deferred to the next pass of the event loop because create calls this before the page has
    // been shown, when the section may not have its final position. With this page as context, the
    // call is dropped if the page is destroyed first.
    QTimer::singleShot(0, this, [this] {
        if (!m_frame)
            return;
        QScrollArea *scroll = m_frame->scrollArea();
        // Aims 12 px above the section, kept within the scroll range. A section at y = 900 with a
        // maximum of 700 gives min(888, 700) = 700; one at y = 5 gives -7, which the qMax below
        // raises to 0.
        const int target = qMin(m_passwordSection->mapTo(scroll->widget(), QPoint(0, 0)).y() - 12,
                                scroll->verticalScrollBar()->maximum());
        // No start value is set, so the animation begins at the bar's current position. It deletes
        // itself when it stops.
        auto *animation = new QPropertyAnimation(scroll->verticalScrollBar(), "value", this);
        animation->setDuration(350);
        animation->setEasingCurve(QEasingCurve::InOutCubic);
        animation->setEndValue(qMax(0, target));
        animation->start(QAbstractAnimation::DeleteWhenStopped);
        // Set when the animation starts, not when it arrives.
        m_scrolledToPassword = true;
    });
}

// Returns the surrounding frame, not the Profile itself; the page is created as the frame's child
// and becomes its content.
QWidget *Profile::create(PageSession &session, const RouteLocation &location, QWidget *parent)
{
    auto *frame = new DashboardLayout(session, parent);
    frame->setBreadcrumbs({t(QStringLiteral("Home")), t(QStringLiteral("Profile"))});
    auto *page = new Profile(session, frame, frame);
    frame->setContent(page);
    if (location.hash == QLatin1String("#password"))
        page->scrollToPassword();
    return frame;
}
