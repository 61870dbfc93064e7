/*
 * Builds the top card of the profile page and turns its buttons into signals; it changes no
 * account data itself. The constructor creates the widgets without any user text and showUser()
 * fills them, so it has to be called after construction and again whenever the user's data
 * changes. A picked file is only reported through pictureChosen(); nothing here updates the avatar
 * until the next showUser().
 */
#include "app/shell/ui/pages/ProfileHeader.h"

#include "app/i18n/Translator.h"
#include "app/shell/ui/layout/Avatar.h"
#include "app/shell/ui/layout/MenuIcons.h"
#include "app/shell/ui/layout/ShellStyle.h"
#include "app/shell/ui/ElidedLabel.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Makes a circle: the 15 px radius is half of the fixed 30 px side, so the two must change
// together. The button shows only an icon, so the tip doubles as its name for screen readers.
QToolButton *roundButton(QWidget *parent, const QString &icon, const QColor &color, const QString &tip)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("stripButton"));
    button->setIcon(MenuIcons::icon(icon, color, 16));
    button->setFixedSize(30, 30);
    button->setStyleSheet(QStringLiteral("min-width: 30px; min-height: 30px; border-radius: 15px;"));
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    return button;
}

} // namespace

ProfileHeader::ProfileHeader(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("sectionCard"));
    // Without this a QWidget subclass does not paint its style sheet background.
    setAttribute(Qt::WA_StyledBackground);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(20, 18, 20, 18);
    row->setSpacing(16);
    auto *pictureBox = new QWidget(this);
    // 2 + 80 + 2 = 84 leaves the avatar a 2 px edge. The buttons placed at 54 end at 54 + 30 = 84,
    // flush with the lower corners of the box.
    pictureBox->setFixedSize(84, 84);
    m_avatar = new Avatar(80, pictureBox);
    m_avatar->move(2, 2);
    auto *camera = roundButton(pictureBox, QStringLiteral("camera"), ShellStyle::primary(), t(QStringLiteral("Change Picture")));
    camera->move(54, 54);
    connect(camera, &QToolButton::clicked, this, [this] {
        const QString path = QFileDialog::getOpenFileName(this, t(QStringLiteral("Change Picture")), QString(),
                                                          t(QStringLiteral("Images"))
                                                              + QStringLiteral(" (*.png *.jpg *.jpeg *.webp *.bmp *.gif)"));
        // Cancelling the dialog yields an empty path, which must not be reported as a choice.
        if (!path.isEmpty())
            emit pictureChosen(path);
    });
    m_removePicture = roundButton(pictureBox, QStringLiteral("trash"), ShellStyle::danger(), t(QStringLiteral("Remove Picture")));
    m_removePicture->move(0, 54);
    connect(m_removePicture, &QToolButton::clicked, this, &ProfileHeader::removeRequested);
    row->addWidget(pictureBox);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    m_name = new ElidedLabel(this);
    m_name->setObjectName(QStringLiteral("placeholderTitle"));
    ShellStyle::alignStart(m_name);
    m_role = new ElidedLabel(this);
    m_role->setObjectName(QStringLiteral("roleBadge"));
    m_email = new ElidedLabel(this);
    m_email->setObjectName(QStringLiteral("userEmail"));
    ShellStyle::alignStart(m_email);
    texts->addWidget(m_name);
    texts->addWidget(m_role, 0, Qt::AlignLeading);
    texts->addWidget(m_email);
    row->addLayout(texts, 1);
    auto *change = new QPushButton(t(QStringLiteral("Change Password")), this);
    change->setProperty("variant", QStringLiteral("outlined"));
    change->setIcon(MenuIcons::icon(QStringLiteral("key"), ShellStyle::text(), 16));
    connect(change, &QPushButton::clicked, this, &ProfileHeader::changePasswordRequested);
    row->addWidget(change, 0, Qt::AlignVCenter);
}

void ProfileHeader::showUser(const QString &name, const QString &role, const QString &email, const QString &picture)
{
    m_avatar->setContent(Avatar::initials(name), picture);
    // Asked after setContent(), so the button follows what the avatar reports and not whether a
    // path was passed.
    m_removePicture->setVisible(m_avatar->hasImage());
    m_name->setText(name);
    m_role->setText(role);
    m_email->setText(email);
    m_email->setVisible(!email.isEmpty());
}
