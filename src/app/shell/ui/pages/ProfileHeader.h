#pragma once

#include <QWidget>

class Avatar;
class ElidedLabel;
class QToolButton;

// The head of the profile page: the picture (or the initials) with its camera and remove
// buttons, the name, the role badge, the e-mail when set and "Change Password".
class ProfileHeader : public QWidget
{
    Q_OBJECT
public:
    explicit ProfileHeader(QWidget *parent = nullptr);

    // `picture`: a file path, or empty for the initials.
    void showUser(const QString &name, const QString &role, const QString &email, const QString &picture);
    Avatar *avatar() const { return m_avatar; }
    QToolButton *removePictureButton() const { return m_removePicture; }

signals:
    void pictureChosen(const QString &path);
    void removeRequested();
    void changePasswordRequested();

private:
    Avatar *m_avatar;
    QToolButton *m_removePicture;
    ElidedLabel *m_name;
    ElidedLabel *m_role;
    ElidedLabel *m_email;
};
