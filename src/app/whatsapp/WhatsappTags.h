#pragma once

#include <QString>

struct WhatsappProfile;

// The tags the WhatsApp page shows: a message key and a severity ("success", "info", "warn",
// "danger", "secondary").
struct WhatsappTag
{
    QString key;
    QString severity;

    // The bridge service: by the store's `bridge` state, "Unsupported" when not supported.
    static WhatsappTag service(bool supported, const QString &bridge);
    // The account by its state; "idle" tells a profile linked before from a new one.
    static WhatsappTag account(const WhatsappProfile &profile);
    // A message log row's status.
    static WhatsappTag messageStatus(const QString &status);
};
