#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Cuts the bridge's standard output into lines: a line ends at a line feed, which is removed
// with a carriage return before it. A line that is not UTF-8, or a line longer than the bound,
// ends the stream (`failed`): the output cannot be trusted from there on.
class BridgeLineSplitter
{
public:
    static constexpr qsizetype MaxLineBytes = 16 * 1024 * 1024;

    // The complete lines in `bytes` (with what was kept from before), blank ones included.
    QList<QString> feed(const QByteArray &bytes);
    // The last line when the stream ended without a line feed.
    QList<QString> finish();
    bool failed() const { return m_failed; }

private:
    bool take(QByteArray line, QList<QString> &lines);

    QByteArray m_pending;
    bool m_failed = false;
};
