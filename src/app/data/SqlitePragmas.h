#pragma once

class QueuedConnection;

// The application's connection keeps this much of the file in memory. SQLite also sorts in
// memory up to the cache's size before it merges sorted runs, and a run that outgrows the
// processor's cache sorts slowly: a year's product-sales report, one sort of a million sale
// lines, took 1.9 s with 32 MiB against 1.4 s with 4 MiB. A count through a whole table
// larger than the cache re-reads it from the system's file cache (about 3.5 ms over 100,000
// rows, bench_datatable), which is the smaller cost.
inline constexpr int kSqliteCacheKiB = 4 * 1024;

// Write-ahead log, a 10 s busy timeout and the page cache above on the application's
// connection. Failures only warn on the console; the connection stays usable.
void applySqlitePragmas(QueuedConnection &connection);
