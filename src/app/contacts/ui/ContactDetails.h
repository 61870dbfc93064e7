#pragma once

#include "app/shell/ui/DialogShow.h"
#include "host/sql/SqlRow.h"

class PageSession;

// The read-only view of a contact: its formatted number by type, commission for marketers
// and partners, and the fields its type shows; an empty value reads " - ".
class ContactDetails : public DialogShow
{
    Q_OBJECT

public:
    ContactDetails(PageSession &session, const SqlRow &contact, QWidget *parent = nullptr);
};
