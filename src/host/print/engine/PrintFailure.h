#pragma once

#include <QString>

#include <stdexcept>

// A job that did not reach the printer's queue: unknown printer, no default printer, a
// document that could not be rendered, or a submission the spooler refused.
class PrintFailure : public std::runtime_error
{
public:
    explicit PrintFailure(const QString &text) : std::runtime_error(text.toStdString()), m_text(text) {}
    const QString &text() const { return m_text; }

private:
    QString m_text;
};
