#pragma once

#include <QWidget>

class AppLogo;
class QLabel;
class QScrollArea;
class QVBoxLayout;

// The frame of the signed-out pages: a hero column in the accent colour with the animated
// logo, the page title and the slogan, beside the form column (above it on narrow windows).
// Below 620 px of height it turns compact: a smaller logo and no slogan. Enter in a field,
// and submitting, take the focus off the field.
class AuthLayout : public QWidget
{
    Q_OBJECT
public:
    static constexpr int CompactHeight = 620;
    static constexpr int TwoColumnWidth = 900;
    // A focused field is scrolled at least this far into view, this long after the focus.
    static constexpr int RevealMargin = 24;
    static constexpr int RevealDelayMs = 120;

    AuthLayout(const QString &title, QWidget *parent = nullptr);

    // Where the page puts its form.
    QVBoxLayout *form() const { return m_form; }
    bool isCompact() const { return m_compact; }
    AppLogo *logo() const { return m_logo; }
    QScrollArea *scrollArea() const { return m_scroll; }
    QString title() const { return m_title; }
    // Takes the focus off the active field (after a submit).
    void releaseFocus();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void arrange();
    void revealLater(QWidget *field);
    void watchInputs();

    QString m_title;
    QWidget *m_hero;
    AppLogo *m_logo;
    QLabel *m_heading;
    QLabel *m_slogan;
    QWidget *m_formColumn;
    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_form;
    bool m_compact = false;
    bool m_twoColumns = true;
};
