#pragma once

#include <QColor>
#include <QLabel>

// A small rounded tag in a tone: the shift's status, a cash count result, a table's status.
class StatusTag : public QLabel
{
    Q_OBJECT

public:
    explicit StatusTag(const QString &text = {}, const QColor &tone = {}, QWidget *parent = nullptr);
    void setTag(const QString &text, const QColor &tone);
    // The kit's colour of a severity name ("success", "danger", "info", "warn").
    static QColor toneOf(const QString &severity);
};
