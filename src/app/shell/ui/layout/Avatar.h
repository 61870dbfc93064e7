#pragma once

#include <QPixmap>
#include <QWidget>

// A round picture of the user: the stored image, or the initials on the accent colour.
class Avatar : public QWidget
{
    Q_OBJECT
public:
    explicit Avatar(int size = 36, QWidget *parent = nullptr);

    // `text` is what shows without a picture (see the helpers below).
    void setContent(const QString &text, const QString &imagePath = {});
    void setImage(const QPixmap &image);
    QString text() const { return m_text; }
    bool hasImage() const { return !m_image.isNull(); }

    // The first letters of the first two words in upper case; "?" without a name.
    static QString initials(const QString &name);
    // The first letter of the trimmed name in upper case; "?" without one.
    static QString firstLetter(const QString &name);
    // The picture of a session user record (avatar_url, a file URL or path), or null.
    static QString imagePathOf(const QString &avatarUrl);

    QSize sizeHint() const override { return {m_size, m_size}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_size;
    QString m_text;
    QPixmap m_image;
};
