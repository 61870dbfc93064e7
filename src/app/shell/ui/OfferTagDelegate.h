#pragma once

#include <QColor>
#include <QPixmap>
#include <QStyledItemDelegate>

#include <functional>

// Paints a DataTable cell as a soft tag in a tone of its row (an offer's kind, a document's
// status, a payment method), with an optional icon before the text. The icons are the kit's
// unless the page hands over a set of its own (the offers page its offer icons).
class OfferTagDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    struct Tag
    {
        QColor tone;
        QString icon; // a name of the delegate's icon set, or empty
    };
    using TagOf = std::function<Tag(int row)>;
    using IconSet = std::function<QPixmap(const QString &name, const QColor &ink, int size, qreal devicePixelRatio)>;

    // Without `icons`, the kit's icons (KitIcons::pixmap).
    OfferTagDelegate(TagOf tagOf, QObject *parent = nullptr, IconSet icons = {});
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The kit's colour of a catalogue tone: info, success, warn, danger, contrast, secondary.
    static QColor tone(const QString &severity);

private:
    TagOf m_tagOf;
    IconSet m_icons;
};
