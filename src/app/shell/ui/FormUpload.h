#pragma once

#include "app/shell/ui/FormField.h"

class QLabel;
class QPushButton;

// The label above a single "Choose File" button for images; choosing a file sets the
// field to its path at once (saving the file is the entity's business) and shows a
// thumbnail. A stored value shows its thumbnail too.
class FormUpload : public FormField
{
    Q_OBJECT

public:
    explicit FormUpload(const QString &name, QWidget *parent = nullptr);
    QVariant value() const override { return m_path; }
    void setValue(const QVariant &value) override;
    // The folder stored relative paths are read from (the file store's folder).
    void setBaseFolder(const QString &folder) { m_baseFolder = folder; }

private:
    void showThumbnail();

    QString m_path;
    QString m_baseFolder;
    QPushButton *m_button;
    QLabel *m_thumbnail;
};
