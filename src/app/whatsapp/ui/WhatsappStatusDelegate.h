#pragma once

#include "app/whatsapp/ui/WhatsappCellDelegate.h"

#include <functional>

// Draws the delivery log's status cell as a soft rounded tag in its severity's tone.
class WhatsappStatusDelegate : public WhatsappCellDelegate
{
    Q_OBJECT
public:
    using SeverityOf = std::function<QString(int row)>;

    WhatsappStatusDelegate(SeverityOf severityOf, QObject *parent = nullptr);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    SeverityOf m_severityOf;
};
