#pragma once

#include <QObject>

#include <functional>

class QWidget;

// A widget's own style sheet made from the theme's colours, made again when the theme
// changes (a switch of light and dark, another accent), so an open page takes the new
// colours at once instead of keeping the old mode's until it is built again.
class ThemedSheet : public QObject
{
    Q_OBJECT

public:
    // Sets `widget`'s sheet to `build()` now and after every theme change.
    static void apply(QWidget *widget, std::function<QString()> build);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ThemedSheet(QWidget *widget, std::function<QString()> build);
    void refresh();

    QWidget *m_widget;
    std::function<QString()> m_build;
    bool m_queued = false;
};
