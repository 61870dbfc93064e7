/*
 * Holds an image path as the field's value and previews the file it points to. A file picked in
 * the dialog takes the same way as a value set by code, through setValue, and is then also
 * reported as edited.
 */
#include "app/shell/ui/FormUpload.h"

#include "app/i18n/Translator.h"
#include "app/shell/ui/KitIcons.h"
#include "app/shell/ui/UiTheme.h"

#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>

FormUpload::FormUpload(const QString &name, QWidget *parent) : FormField(name, parent)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    m_thumbnail = new QLabel;
    m_thumbnail->setObjectName(QStringLiteral("uploadThumbnail"));
    m_thumbnail->setFixedSize(56, 56);
    m_thumbnail->setAlignment(Qt::AlignCenter);
    m_button = new QPushButton(KitIcons::icon(QStringLiteral("upload"), UiTheme::colors().primary), t("Choose File"));
    m_button->setObjectName(QStringLiteral("uploadButton"));
    m_button->setProperty("variant", "outlined");
    layout->addWidget(m_thumbnail);
    layout->addWidget(m_button);
    layout->addStretch();
    setEditor(row);
    connect(m_button, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getOpenFileName(this, t("Choose File"), QString(),
                                                          t("Images") + QStringLiteral(" (*.png *.jpg *.jpeg *.webp *.gif *.bmp)"));
        // A cancelled dialog returns an empty path; the current value stays and nothing is
        // emitted.
        if (path.isEmpty())
            return;
        setValue(path);
        emit edited();
    });
    showThumbnail();
}

void FormUpload::setValue(const QVariant &value)
{
    m_path = value.isNull() ? QString() : value.toString();
    showThumbnail();
    emit valueChanged(value);
}

void FormUpload::showThumbnail()
{
    QString file = m_path;
    // Only the preview resolves the path: with the base folder "/store", "a.png" is read from
    // "/store/a.png" while value() stays "a.png". The folder must be set before the value, as
    // setting it does not redraw.
    if (!file.isEmpty() && QDir::isRelativePath(file) && !m_baseFolder.isEmpty())
        file = QDir(m_baseFolder).filePath(file);
    QImageReader reader(file);
    // Applies the orientation stored in the image, so that phone photos are not shown on their
    // side.
    reader.setAutoTransform(true);
    const QImage image = file.isEmpty() ? QImage() : reader.read();
    // No path, a missing file and an unreadable image all end here, with the placeholder icon.
    if (image.isNull()) {
        m_thumbnail->setPixmap(KitIcons::pixmap(QStringLiteral("image"), UiTheme::colors().muted, 26, devicePixelRatioF()));
        return;
    }
    m_thumbnail->setPixmap(QPixmap::fromImage(image.scaled(56, 56, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}
