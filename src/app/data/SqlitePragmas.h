#pragma once

class QueuedConnection;

// Write-ahead log and a 10 s busy timeout on the application's connection. Failures only
// warn on the console; the connection stays usable.
void applySqlitePragmas(QueuedConnection &connection);
