#pragma once

#include <QWidget>

// Lays its child widgets out in rows that wrap at its width (following the layout
// direction), and asks for the height the rows need.
class ChipFlow : public QWidget
{
    Q_OBJECT
public:
    explicit ChipFlow(QWidget *parent = nullptr);

    void addChip(QWidget *chip);
    void clearChips();
    QList<QWidget *> chips() const { return m_chips; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // Places the chips when `apply`; returns the height used at `width`.
    int arrange(int width, bool apply) const;

    QList<QWidget *> m_chips;
    static constexpr int Gap = 6;
};
