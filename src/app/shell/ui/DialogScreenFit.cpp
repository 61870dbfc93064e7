#include "app/shell/ui/DialogScreenFit.h"

#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <algorithm>

namespace {

QRect availableFor(const QDialog *dialog)
{
    const QWidget *anchor = dialog->parentWidget() ? dialog->parentWidget()->window() : dialog;
    const QScreen *screen = anchor->screen() ? anchor->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

} // namespace

DialogScreenFit::DialogScreenFit(QDialog *dialog) : QObject(dialog) {}

void DialogScreenFit::install(QDialog *dialog)
{
    if (!dialog->findChild<DialogScreenFit *>(QString(), Qt::FindDirectChildrenOnly))
        dialog->installEventFilter(new DialogScreenFit(dialog));
}

void DialogScreenFit::fit(QDialog *dialog)
{
    const QRect available = availableFor(dialog);
    if (available.isEmpty())
        return;
    // The window manager's frame around the dialog (none offscreen).
    const QSize frame = dialog->frameGeometry().size() - dialog->geometry().size();
    const QSize room = available.size() - frame;
    // Never below what the layout needs, never past the screen: a minimum taller than the
    // screen is the fault being mended, so the screen wins.
    QSize wanted = dialog->size();
    if (dialog->isVisible()) {
        // Content that grew (a section opened) gets its height, up to the screen.
        wanted.setHeight(std::max(wanted.height(), dialog->sizeHint().height()));
    }
    wanted = wanted.boundedTo(room);
    if (dialog->minimumHeight() > room.height() || dialog->minimumWidth() > room.width())
        dialog->setMinimumSize(dialog->minimumSize().boundedTo(room));
    if (wanted != dialog->size())
        dialog->resize(wanted);
    QRect placed = dialog->frameGeometry();
    if (placed.right() > available.right())
        placed.moveRight(available.right());
    if (placed.bottom() > available.bottom())
        placed.moveBottom(available.bottom());
    if (placed.left() < available.left())
        placed.moveLeft(available.left());
    if (placed.top() < available.top())
        placed.moveTop(available.top());
    if (placed.topLeft() != dialog->frameGeometry().topLeft())
        dialog->move(placed.topLeft());
}

bool DialogScreenFit::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::Show && type != QEvent::LayoutRequest && type != QEvent::Resize && type != QEvent::Move)
        return false;
    // Checked, not assumed: the filter also sees the events of a dialog being destroyed, when
    // it is a QDialog no more.
    auto *dialog = qobject_cast<QDialog *>(watched);
    if (!dialog)
        return false;
    if (type == QEvent::Show)
        fit(dialog);
    else if (dialog->isVisible())
        // After the layout has settled on its new hints, and again once a window manager has
        // framed, placed or resized the dialog: its frame is known only then, and it may have
        // given the dialog back a size the screen cannot hold. A dialog inside the screen is
        // left as it is, so this settles at once.
        QTimer::singleShot(0, dialog, [dialog] { fit(dialog); });
    return false;
}
