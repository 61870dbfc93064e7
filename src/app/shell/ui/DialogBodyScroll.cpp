#include "app/shell/ui/DialogBodyScroll.h"

#include <QScrollBar>
#include <QStyle>

#include <algorithm>

namespace {

// The least a body keeps on a short screen: a few lines of its fields.
constexpr int kLeastHeight = 120;

} // namespace

DialogBodyScroll::DialogBodyScroll(QWidget *content, QWidget *parent) : QScrollArea(parent)
{
    setObjectName(QStringLiteral("dialogBodyScroll"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidget(content);
    // The content paints the dialog's card colour itself.
    viewport()->setAutoFillBackground(false);
}

QSize DialogBodyScroll::sizeHint() const
{
    // QScrollArea caps its hint at a few dozen lines; a dialog body wants its whole content.
    QWidget *content = widget();
    if (!content)
        return QScrollArea::sizeHint();
    QSize hint = content->sizeHint().expandedTo(content->minimumSizeHint());
    if (content->hasHeightForWidth())
        hint.setHeight(std::max(hint.height(), content->heightForWidth(hint.width())));
    return hint;
}

QSize DialogBodyScroll::minimumSizeHint() const
{
    QWidget *content = widget();
    if (!content)
        return QScrollArea::minimumSizeHint();
    const QSize least = content->minimumSizeHint();
    // Wide enough for the content beside a scroll bar: nothing is cut at the side.
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    return {least.width() + bar, std::min(least.height(), kLeastHeight)};
}
