#pragma once

#include <QColor>
#include <QStyledItemDelegate>

#include <functional>

// Paints a DataTable cell as a soft tag in a tone of its row (the offer's kind, its status),
// with an optional icon before the text.
class OfferTagDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    struct Tag
    {
        QColor tone;
        QString icon; // OfferIcons name, or empty
    };
    using TagOf = std::function<Tag(int row)>;

    OfferTagDelegate(TagOf tagOf, QObject *parent = nullptr);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The kit's colour of a catalogue tone: info, success, warn, danger, contrast, secondary.
    static QColor tone(const QString &severity);

private:
    TagOf m_tagOf;
};
