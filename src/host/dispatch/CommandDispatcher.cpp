/*
 * Looks a command up in a fixed table, decodes its arguments, runs its handler and hands the reply
 * back as a future. A dispatch takes one of three paths: the worker pool for Async commands, a
 * direct call when already on the dispatcher's thread, or a queued call from another thread. All
 * three go through execute, which turns exceptions into failure replies. Until a module installs
 * its own handler, a command answers with the placeholder set by the constructor.
 */
#include "host/dispatch/CommandDispatcher.h"

#include "host/dispatch/CommandError.h"

#include <QPointer>
#include <QPromise>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

namespace {

ArgumentRule text(const char *key)
{
    return {QString::fromLatin1(key), ArgType::Text};
}

ArgumentRule optionalText(const char *key)
{
    return {QString::fromLatin1(key), ArgType::OptionalText};
}

// Bluetooth calls hold their worker until the device answers; a pool of its own keeps
// them from starving the rest of the process.
constexpr int MaxWorkers = 16;

} // namespace

CommandDispatcher::CommandDispatcher(BridgeState &state, QObject *parent) : QObject(parent), m_state(state)
{
    m_pool.setMaxThreadCount(MaxWorkers);
    // Each table entry has a handler from the start and setHandler refuses empty ones, so dispatch
    // finds something callable for every known name.
    for (const Command &command : table())
        m_handlers.insert(command.name, unavailable(QStringLiteral("Command %1 is not available in this build").arg(command.name)));
}

CommandDispatcher::~CommandDispatcher()
{
    // Pool tasks use this object and the bridge state, so destruction blocks until they have
    // finished.
    m_pool.waitForDone();
}

const QList<CommandDispatcher::Command> &CommandDispatcher::table()
{
    using enum Runs;
    // The list does not change once built, so tasks may keep the Command pointers that find
    // returns. Argument order decides which error is reported: print_invoice called without html
    // and printer names html.
    static const QList<Command> commands{
        {QStringLiteral("print_invoice"), Async, {text("html"), text("printer"), {QStringLiteral("page"), ArgType::OptionalPageSetup}}},
        {QStringLiteral("print_document"), Async, {text("html"), text("printer")}},
        {QStringLiteral("list_printers"), EventLoop, {}},
        {QStringLiteral("bt_list_devices"), Async, {}},
        {QStringLiteral("bt_print_receipt"), Async, {text("address"), text("data")}},
        {QStringLiteral("save_file"), Async, {text("filename"), text("data"), optionalText("mime")}},
        {QStringLiteral("share_file"), Async, {text("filename"), text("data"), optionalText("mime"), optionalText("title")}},
        {QStringLiteral("wa_bridge_info"), EventLoop, {}},
        {QStringLiteral("wa_bridge_start"), EventLoop, {optionalText("browser")}},
        {QStringLiteral("wa_bridge_send"), EventLoop, {text("line")}},
        {QStringLiteral("wa_bridge_stop"), EventLoop, {}},
    };
    return commands;
}

const CommandDispatcher::Command *CommandDispatcher::find(const QString &name)
{
    for (const Command &command : table()) {
        if (command.name == name)
            return &command;
    }
    return nullptr;
}

bool CommandDispatcher::setHandler(const QString &name, Handler handler)
{
    if (!find(name) || !handler)
        return false;
    m_handlers.insert(name, std::move(handler));
    return true;
}

CommandDispatcher::Handler CommandDispatcher::unavailable(const QString &text)
{
    // Throwing inside the handler, not at lookup, means that execute has decoded the arguments
    // first and a bad argument is reported in preference to this text.
    return [text](const CommandArgs &, const HostArgs &) -> QJsonValue { throw CommandError(text); };
}

CommandReply CommandDispatcher::execute(const Command &command, const Handler &handler, const QJsonObject &args) const
{
    // Handler exceptions end here as replies, since they must not escape into a pool thread or the
    // event loop. CommandError is caught first because it is also a std::exception.
    try {
        const CommandArgs decoded = CommandArgs::decode(command.name, command.args, args);
        return CommandReply::success(handler(decoded, HostArgs{m_state}));
    } catch (const CommandError &error) {
        return CommandReply::failure(error.text());
    } catch (const std::exception &error) {
        return CommandReply::failure(QString::fromUtf8(error.what()));
    } catch (...) {
        return CommandReply::failure(QStringLiteral("Command %1 failed").arg(command.name));
    }
}

QFuture<CommandReply> CommandDispatcher::dispatch(const QString &name, const QJsonObject &args)
{
    const Command *command = find(name);
    if (!command)
        return QtFuture::makeReadyFuture(CommandReply::failure(QStringLiteral("Command %1 not found").arg(name)));
    // The handler is copied, so a later setHandler does not change a call already under way.
    const Handler handler = m_handlers.value(command->name);

    if (command->runs == Runs::Async) {
        // Decoding happens in the task as well, so a bad call costs the caller nothing.
        // The answer is handed over through the event loop even when the worker finishes before
        // this call returns, so an asynchronous command never answers inside `dispatch`.
        auto promise = std::make_shared<QPromise<CommandReply>>();
        // The promise cannot be copied, so a shared pointer carries it from the task to the queued
        // call that finishes it.
        QFuture<CommandReply> future = promise->future();
        promise->start();
        QPointer<CommandDispatcher> self(this);
        m_pool.start([this, self, command, handler, args, promise] {
            CommandReply reply = execute(*command, handler, args);
            if (self) {
                QMetaObject::invokeMethod(self.data(), [promise, reply = std::move(reply)] {
                    promise->addResult(reply);
                    promise->finish();
                }, Qt::QueuedConnection);
            }
        });
        return future;
    }
    // Queueing here would leave a caller that waits on the future blocking the very event loop
    // that has to answer.
    if (QThread::currentThread() == thread())
        return QtFuture::makeReadyFuture(execute(*command, handler, args));

    auto promise = std::make_shared<QPromise<CommandReply>>();
    QFuture<CommandReply> future = promise->future();
    promise->start();
    // The future finishes only once the dispatcher's thread gets back to its event loop.
    QMetaObject::invokeMethod(this, [this, command, handler, args, promise] {
        promise->addResult(execute(*command, handler, args));
        promise->finish();
    }, Qt::QueuedConnection);
    return future;
}
