#pragma once

#include <chrono>
#include <exception>
#include <thread>
#include <utility>

inline constexpr int LOCK_RETRY_LIMIT = 3;
inline constexpr int LOCK_RETRY_BASE_MS = 50;

// True for SQLite's busy/locked result codes and for the three "locked" texts in any case.
bool isLockedError(const std::exception &error);

// Runs `task`, retrying a locked failure after 50, 100 and 200 ms; the fourth locked failure,
// and any other failure at once, reaches the caller.
template <class Task>
decltype(auto) withLockRetry(Task &&task)
{
    for (int retry = 0;; ++retry) {
        try {
            return task();
        } catch (const std::exception &error) {
            if (retry >= LOCK_RETRY_LIMIT || !isLockedError(error))
                throw;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(LOCK_RETRY_BASE_MS << retry));
    }
}
