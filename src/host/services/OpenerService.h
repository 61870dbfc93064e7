#pragma once

#include "host/services/HostService.h"

#include <QString>
#include <QStringList>
#include <QUrl>

class FsService;
struct AppConfig;

// The opener part: hands a URL to the system's handler when its scheme is one the
// configuration allows ("mailto:", "tel:", "http:", "https:"), and reveals files of the
// file scope in the system's file manager. Everything else is refused.
class OpenerService : public HostService
{
public:
    OpenerService(const AppConfig &config, const FsService &files);
    const char *name() const override { return "opener"; }

    // An empty text when the URL was handed over; otherwise why not.
    QString openUrl(const QUrl &url) const;
    QString revealItemInDir(const QStringList &absolutePaths) const;

private:
    const AppConfig &m_config;
    const FsService &m_files;
};
