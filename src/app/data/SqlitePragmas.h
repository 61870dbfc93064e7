#pragma once

class QueuedConnection;

// The application's connection keeps this much of the file in memory: list pages count and
// page through whole tables, which SQLite's default (2,000 KiB) re-reads on every count.
inline constexpr int kSqliteCacheKiB = 32 * 1024;

// Write-ahead log, a 10 s busy timeout and the page cache above on the application's
// connection. Failures only warn on the console; the connection stays usable.
void applySqlitePragmas(QueuedConnection &connection);
