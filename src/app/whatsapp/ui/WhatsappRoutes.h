#pragma once

// The route `whatsapp.index`, the invoice message after each sale, the feature's start-up at
// the boot and when the dashboard frame opens, and the store's notices as toasts.
void registerWhatsappPages();
