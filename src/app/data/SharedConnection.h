#pragma once

#include "app/data/QueuedConnection.h"

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

// The application's one connection to its database, and the transactions run on it.
class SharedConnection
{
public:
    // Opened on first use; concurrent callers share one opening, and a failed opening is
    // retried by the next call.
    static std::shared_ptr<QueuedConnection> open();
    // Closes the connection after everything queued before; never fails.
    static void close();

    // Runs `callback(connection)` between BEGIN IMMEDIATE (START TRANSACTION on a server) and
    // COMMIT as one turn of the access queue: no other thread's statement runs in between.
    // Any exception rolls the transaction back and reaches the caller unchanged; a server
    // deadlock runs the whole callback again (up to 3 times), so it must change in-memory
    // state only after it returns. Called inside a transaction on the
    // same thread it joins it through a SAVEPOINT, so writers compose.
    template <class Callback>
    static auto transaction(Callback &&callback) -> std::invoke_result_t<Callback, QueuedConnection &>;

    // True while the calling thread is inside `transaction`.
    static bool inTransaction();

private:
    static void transactionTurn(const std::function<void(QueuedConnection &)> &body);
};

template <class Callback>
auto SharedConnection::transaction(Callback &&callback) -> std::invoke_result_t<Callback, QueuedConnection &>
{
    using Result = std::invoke_result_t<Callback, QueuedConnection &>;
    if constexpr (std::is_void_v<Result>) {
        transactionTurn([&](QueuedConnection &connection) { callback(connection); });
    } else {
        std::optional<Result> result;
        transactionTurn([&](QueuedConnection &connection) { result.emplace(callback(connection)); });
        return std::move(*result);
    }
}
