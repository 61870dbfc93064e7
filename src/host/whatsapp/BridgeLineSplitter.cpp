/*
 * Turns chunks of bytes, cut anywhere, into decoded lines. feed() keeps an unfinished tail in
 * m_pending for the next call, finish() flushes that tail, and both pass each line through take().
 * Once m_failed is set, later calls return nothing.
 */
#include "host/whatsapp/BridgeLineSplitter.h"

#include <QStringDecoder>

QList<QString> BridgeLineSplitter::feed(const QByteArray &bytes)
{
    QList<QString> lines;
    if (m_failed)
        return lines;
    m_pending.append(bytes);
    qsizetype start = 0;
    for (qsizetype end = m_pending.indexOf('\n', start); end >= 0; end = m_pending.indexOf('\n', start)) {
        if (!take(m_pending.mid(start, end - start), lines))
            return lines;
        start = end + 1;
    }
    // Feeding "a\r\nb" returns "a" and leaves "b" pending.
    m_pending.remove(0, start);
    if (m_pending.size() > MaxLineBytes) {
        m_pending.clear();
        m_failed = true;
    }
    return lines;
}

QList<QString> BridgeLineSplitter::finish()
{
    QList<QString> lines;
    // The exchange empties m_pending before take() runs, so a second finish() returns nothing.
    if (!m_failed && !m_pending.isEmpty())
        take(std::exchange(m_pending, {}), lines);
    return lines;
}

bool BridgeLineSplitter::take(QByteArray line, QList<QString> &lines)
{
    if (line.endsWith('\r'))
        line.chop(1);
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder(line);
    if (decoder.hasError() || line.size() > MaxLineBytes) {
        m_pending.clear();
        m_failed = true;
        return false;
    }
    lines.append(std::move(text));
    return true;
}
