#pragma once

#include <QColor>
#include <QWidget>

// A small tag: a soft background in its tone, a line icon and a short text, laid out on the
// reading side (scope tags, the per-branch badge).
class IconTag : public QWidget
{
    Q_OBJECT

public:
    IconTag(const QString &text, const QString &icon, const QColor &tone, bool pill, QWidget *parent = nullptr);
    QString text() const { return m_text; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    QString m_icon;
    QColor m_tone;
    bool m_pill;
};
