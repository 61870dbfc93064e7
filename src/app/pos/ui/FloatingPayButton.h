#pragma once

#include <QPushButton>

// The small screen's "Pay" button with the total due, floating over the page at the bottom
// of the window while the payment keys are scrolled out of view.
class FloatingPayButton : public QPushButton
{
    Q_OBJECT
public:
    // 1rem above the window's edge, 0.75rem above a bottom bar; 4rem free on each side.
    static constexpr int EDGE_GAP = 16;
    static constexpr int BAR_GAP = 12;
    static constexpr int SIDE_GAP = 64;

    explicit FloatingPayButton(QWidget *frame);

    void setTotal(const QString &money);
    // Centred at the bottom of the frame, above a bottom bar `bottomInset` high.
    void place(int bottomInset);
};
