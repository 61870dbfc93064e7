/*
 * Keeps one process-wide builder for the catalogue preview, so the settings page can ask for HTML
 * without depending on the printing code.
 */
#include "app/shell/CatalogPreviewSource.h"

namespace {

CatalogPreviewSource::Builder &installedBuilder()
{
    // Empty until install() runs; a later install() replaces the earlier builder.
    static CatalogPreviewSource::Builder builder;
    return builder;
}

} // namespace

void CatalogPreviewSource::install(Builder builder)
{
    installedBuilder() = std::move(builder);
}

bool CatalogPreviewSource::installed()
{
    return bool(installedBuilder());
}

std::optional<QString> CatalogPreviewSource::build(PageSession &session, const Request &request)
{
    if (!installedBuilder())
        return std::nullopt;
    return installedBuilder()(session, request);
}
