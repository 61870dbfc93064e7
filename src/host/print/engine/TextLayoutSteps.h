#pragma once

#include <QString>
#include <QTextOption>
#include <Qt>

#include <cmath>

// The small steps in which QTextDocument places text, for the layouts that reproduce it.
namespace textlayout {

// QTextDocument computes in 1/64 pixel; the same steps round the same way.
inline double fixed(double value)
{
    return std::round(value * 64.0) / 64.0;
}

// `alignment` for text running in `direction`: start and end turned into left and right, as
// QTextDocument hands them to QTextLayout.
inline Qt::Alignment visualAlignment(Qt::LayoutDirection direction, Qt::Alignment alignment)
{
    if (!(alignment & Qt::AlignHorizontal_Mask))
        alignment |= Qt::AlignLeft;
    if (!(alignment & Qt::AlignAbsolute) && (alignment & (Qt::AlignLeft | Qt::AlignRight))) {
        if (direction == Qt::RightToLeft)
            alignment ^= (Qt::AlignLeft | Qt::AlignRight);
        alignment |= Qt::AlignAbsolute;
    }
    return alignment;
}

// The options QTextDocument lays a block of `text` out with: its direction (from the text
// when `direction` is automatic), its alignment turned visual, `wrap`, design metrics.
inline QTextOption blockOption(const QString &text, Qt::LayoutDirection direction, Qt::Alignment alignment, QTextOption::WrapMode wrap)
{
    if (direction == Qt::LayoutDirectionAuto)
        direction = text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
    QTextOption option;
    option.setTextDirection(direction);
    option.setAlignment(visualAlignment(direction, alignment));
    option.setWrapMode(wrap);
    option.setUseDesignMetrics(true);
    return option;
}

} // namespace textlayout
