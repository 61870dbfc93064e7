#pragma once

#include <QWidget>

#include <optional>

class PageSession;
class QPushButton;

// The shift in the top bar, while `allow_shift` is on: the open shift's number in an
// outlined green button that opens the close dialog, or "Start Shift" (only the icon when
// compact) that raises the start-shift prompt. Follows the shift store at once.
class ShiftIndicator : public QWidget
{
    Q_OBJECT

public:
    // `compact` unset: compact on small screens. `block`: fill the width.
    explicit ShiftIndicator(PageSession &session, std::optional<bool> compact = std::nullopt, bool block = false,
                            QWidget *parent = nullptr);

    QPushButton *button() const { return m_button; }
    bool isCompact() const;
    // What a click does: the close dialog with an open shift, else the prompt.
    void activate();

private:
    void refresh();

    PageSession &m_session;
    std::optional<bool> m_compact;
    QPushButton *m_button;
};
