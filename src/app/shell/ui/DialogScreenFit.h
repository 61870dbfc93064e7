#pragma once

#include <QObject>

class QDialog;

// Keeps a dialog inside the available geometry of its screen: held to the screen's size when
// it is shown and when its content grows, and moved back inside when it would reach past an
// edge. The dialog's body scrolls (DialogBodyScroll) so its buttons stay in view.
class DialogScreenFit : public QObject
{
    Q_OBJECT
public:
    static void install(QDialog *dialog);
    // Holds `dialog` to its screen now.
    static void fit(QDialog *dialog);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit DialogScreenFit(QDialog *dialog);
};
