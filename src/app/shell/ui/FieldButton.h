#pragma once

#include <QPushButton>

// A button that looks like a filled text field: the text (or a muted placeholder) at the
// start and an icon at the end. Select and date fields open their pickers from it.
class FieldButton : public QPushButton
{
    Q_OBJECT

public:
    explicit FieldButton(QWidget *parent = nullptr);
    void setPlaceholderText(const QString &text);
    void setEndIcon(const QString &iconName) { m_icon = iconName; update(); }
    // An icon before the text (a report's filter); empty for none.
    void setStartIcon(const QString &iconName) { m_startIcon = iconName; update(); }
    QString startIcon() const { return m_startIcon; }
    // Empty text shows the placeholder.
    void setValueText(const QString &text);
    QString valueText() const { return m_text; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    QString m_placeholder;
    QString m_icon = QStringLiteral("chevron-down");
    QString m_startIcon;
};
