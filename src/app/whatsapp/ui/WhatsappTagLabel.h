#pragma once

#include "app/whatsapp/WhatsappTags.h"

#include <QLabel>

// A WhatsApp tag as a small rounded label in the soft tone of its severity.
class WhatsappTagLabel : public QLabel
{
    Q_OBJECT
public:
    explicit WhatsappTagLabel(QWidget *parent = nullptr);
    void setTag(const WhatsappTag &tag);
    QString severity() const { return m_severity; }

    // The kit's colour of a severity.
    static QColor tone(const QString &severity);

private:
    QString m_severity;
};
