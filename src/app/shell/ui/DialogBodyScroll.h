#pragma once

#include <QScrollArea>

// The body of a kit dialog: as tall as its content asks while the screen has room, and
// scrolling once the dialog is held to the screen, so the footer's buttons stay in view.
class DialogBodyScroll : public QScrollArea
{
    Q_OBJECT
public:
    explicit DialogBodyScroll(QWidget *content, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
};
