#pragma once

#include "app/data/StoredValue.h"

#include <QLatin1String>

// Where an invoice message stands (whatsapp_messages.status): pending while it is sent, then
// sent or failed; a resend puts it back to pending. The stored text never changes.
enum class WhatsappMessageStatus
{
    Pending,
    Sent,
    Failed,
};

constexpr QLatin1String storedText(WhatsappMessageStatus status)
{
    switch (status) {
    case WhatsappMessageStatus::Pending:
        return QLatin1String("pending");
    case WhatsappMessageStatus::Sent:
        return QLatin1String("sent");
    case WhatsappMessageStatus::Failed:
        return QLatin1String("failed");
    }
    return {};
}

// The status stored as `text`; nothing for any other text.
inline std::optional<WhatsappMessageStatus> whatsappMessageStatusOf(QStringView text)
{
    return storedValueOf(text, std::array{WhatsappMessageStatus::Pending, WhatsappMessageStatus::Sent,
                                          WhatsappMessageStatus::Failed});
}
