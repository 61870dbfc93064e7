#include "host/AppContext.h"

#include "host/StartupError.h"

#include <QFileInfo>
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
    // The format named: left to guess, the reader loads every image plugin to ask it, and the
    // main thread waits for this one.
    context.defaultIcon = QImage(icon, QFileInfo(icon).suffix().toLatin1().constData());
    if (context.defaultIcon.isNull())
        throw std::runtime_error(QStringLiteral("the default window icon %1 is missing").arg(icon).toStdString());
    return context;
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
