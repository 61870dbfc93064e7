#include "host/AppContext.h"

#include "host/StartupError.h"

#include <QFile>
#include <QThread>

#include <optional>

namespace {
constexpr uint ContextStackSize = 8 * 1024 * 1024;
}

AppContext AppContext::build()
{
    AppContext context;
    context.config = AppConfig::get();
    const QString icon = context.config.appIconResource(context.config.defaultIconColour);
    QFile file(icon);
    static const QByteArray pngSignature = QByteArrayLiteral("\x89PNG\r\n\x1a\n");
    if (file.open(QIODevice::ReadOnly))
        context.defaultIconPng = file.readAll();
    if (!context.defaultIconPng.startsWith(pngSignature))
        throw std::runtime_error(QStringLiteral("the default window icon %1 is missing").arg(icon).toStdString());
    return context;
}

QImage AppContext::defaultIcon() const
{
    // The format named: left to guess, the reader asks every image plugin.
    return QImage::fromData(defaultIconPng, "PNG");
}

AppContext AppContext::buildOnThread()
{
    std::optional<AppContext> context;
    std::optional<QString> failure;
    bool ran = false;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        ran = true;
        try {
            context = build();
        } catch (const std::exception &error) {
            failure = QString::fromUtf8(error.what());
        } catch (...) {
            failure = QStringLiteral("unknown error");
        }
    }));
    thread->setStackSize(ContextStackSize);
    thread->start();
    thread->wait();
    if (!ran)
        throw StartupError(QStringLiteral("unable to create thread with 8MiB stack"));
    if (failure)
        throw StartupError(QStringLiteral("the generated application context failed during its creation: %1").arg(*failure));
    return std::move(*context);
}
