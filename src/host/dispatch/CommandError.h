#pragma once

#include <QString>

#include <stdexcept>

// A command's failure: its text is what the caller receives, unchanged.
class CommandError : public std::runtime_error
{
public:
    explicit CommandError(const QString &text) : std::runtime_error(text.toStdString()), m_text(text) {}
    QString text() const { return m_text; }

private:
    QString m_text;
};
