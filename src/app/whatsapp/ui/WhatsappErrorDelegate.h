#pragma once

#include "app/whatsapp/ui/WhatsappCellDelegate.h"

// Draws the delivery log's error cell in the danger colour ("-" stays muted).
class WhatsappErrorDelegate : public WhatsappCellDelegate
{
    Q_OBJECT
public:
    using WhatsappCellDelegate::WhatsappCellDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
