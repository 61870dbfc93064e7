#pragma once

#include <QColor>
#include <QPushButton>

class QLabel;

// A flat row button with an icon, a label and an optional trailing mark, laid out by the
// widget's direction (so the icon leads in both languages). Used by the side panel, the
// tile menu and the popovers.
class MenuButton : public QPushButton
{
    Q_OBJECT
public:
    MenuButton(const QString &icon, const QString &label, QWidget *parent = nullptr);

    void setIconName(const QString &icon);
    void setIconColor(const QColor &color);
    void setLabelVisible(bool visible);
    // A trailing mark: an icon name ("angle-down", "check") or empty for none.
    void setTrailing(const QString &icon);
    void setIndent(int pixels);
    void setLabelText(const QString &label);
    QString labelText() const;
    QLabel *labelWidget() const { return m_label; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void refreshIcons();

    QString m_icon;
    QString m_trailingIcon;
    QColor m_iconColor;
    QLabel *m_iconLabel;
    QLabel *m_label;
    QLabel *m_trailing;
};
