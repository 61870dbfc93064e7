#pragma once

#include <QPointer>
#include <QWidget>

#include <optional>

class PageSession;
#include <QFrame>
class ElidedLabel;
class QLabel;
class MenuButton;

// The active-branch pill. Shown only while `allow_branches` is on and a branch is active.
// With more than one assigned branch a click opens the switcher: choosing another branch
// makes it active (and the user's default) and reloads the page on the same route.
class BranchIndicator : public QWidget
{
    Q_OBJECT
public:
    // `compact` unset: compact on small screens. `block`: fill the width.
    explicit BranchIndicator(PageSession &session, std::optional<bool> compact = std::nullopt, bool block = false,
                             QWidget *parent = nullptr);

    bool isShown() const;
    bool isCompact() const;
    bool canSwitch() const;
    bool isPopoverOpen() const;
    QFrame *popover() const { return m_popover; }
    // The switcher's row of a branch (nullptr when absent).
    MenuButton *rowFor(qint64 branchId) const;
    std::optional<qint64> switchingId() const { return m_switching; }

    void togglePopover();
    // Step by step: the active branch or a switch under way closes the popover and does
    // nothing else; else mark it switching, make it active, reload keeping the route, and
    // clear the mark (also after a failure).
    void choose(qint64 branchId);

signals:
    void branchChosen(qint64 branchId);

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    void refresh();
    void buildPopover();

    PageSession &m_session;
    std::optional<bool> m_compact;
    bool m_block;
    QWidget *m_pill;
    QLabel *m_icon;
    QLabel *m_caption;
    ElidedLabel *m_name;
    QLabel *m_caret;
    QPointer<QFrame> m_popover;
    std::optional<qint64> m_switching;
};
