#pragma once

#include <QJsonObject>
#include <QString>

#include <functional>
#include <optional>

class PageSession;

// The catalogue preview of the system settings page: the printed catalogue's HTML for a
// design and its options over a few products of the shop. The catalogue printing installs
// the builder; until it does, the settings page shows no preview.
class CatalogPreviewSource
{
public:
    struct Request
    {
        QString designId;
        QJsonObject options;   // the effective options (effectiveCatalogOptions)
        bool allowSku = false; // the form's switches, not yet saved
        bool allowBarcode = false;
        // Set by the builder: whether it showed the built-in samples (the shop has no
        // products to show), so the page can say so.
        bool *usedSamples = nullptr;
    };
    using Builder = std::function<QString(PageSession &session, const Request &request)>;

    static void install(Builder builder);
    static bool installed();
    // None when no builder is installed.
    static std::optional<QString> build(PageSession &session, const Request &request);
};
