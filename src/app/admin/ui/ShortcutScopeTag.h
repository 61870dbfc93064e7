#pragma once

#include <QWidget>

// A small tag for an action's scope: "Everywhere" with a globe in blue for "global", or
// "POS" with a desktop in grey for "pos".
class ShortcutScopeTag : public QWidget
{
    Q_OBJECT

public:
    explicit ShortcutScopeTag(const QString &scope = QStringLiteral("pos"), QWidget *parent = nullptr);
    QString text() const { return m_text; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    QString m_icon;
    QColor m_tone;
};
