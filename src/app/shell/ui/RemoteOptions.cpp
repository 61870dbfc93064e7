/*
 * Holds the initial results, the current results and the pinned option apart and merges them only
 * when options() is read. Typing restarts a timer whose timeout runs the search, while opening the
 * list or emptying the text goes back to the stored initial list without a new search. State is
 * updated before optionsChanged goes out, so a listener can read options() and isLoading()
 * straight from its handler.
 */
#include "app/shell/ui/RemoteOptions.h"

RemoteOptions::RemoteOptions(SearchFn search, ResolveFn resolve, QObject *parent)
    : QObject(parent), m_search(std::move(search)), m_resolve(std::move(resolve))
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(SearchDelayMs);
    connect(&m_timer, &QTimer::timeout, this, &RemoteOptions::runSearch);
}

void RemoteOptions::mount(const QVariant &value)
{
    m_initial = m_search ? m_search(QString()) : SelectOptions{};
    m_results = m_initial;
    if (!value.isNull() && value.isValid()) {
        auto found = std::find_if(m_initial.cbegin(), m_initial.cend(),
                                  [&](const SelectOption &option) { return option.value == value; });
        if (found != m_initial.cend())
            pin(*found, QStringLiteral("hydrate"));
        else if (m_resolve) {
            if (const auto resolved = m_resolve(value))
                pin(*resolved, QStringLiteral("hydrate"));
        }
    }
    emit optionsChanged();
}

SelectOptions RemoteOptions::options() const
{
    SelectOptions shown = m_results;
    // Options compare by value alone, so a result with the pinned value but another label counts
    // as present and is shown as the search returned it.
    if (m_pinned && !shown.contains(*m_pinned))
        shown.prepend(*m_pinned);
    return shown;
}

void RemoteOptions::filterTyped(const QString &text)
{
    m_query = text.trimmed();
    if (m_query.isEmpty()) {
        m_timer.stop();
        m_loading = false;
        m_results = m_initial;
        emit optionsChanged();
        return;
    }
    m_loading = true;
    // Starting a running timer begins its wait again: keys at 0, 200 and 400 ms give one search,
    // at 700 ms.
    m_timer.start();
    emit optionsChanged();
}

void RemoteOptions::runSearch()
{
    m_results = m_search ? m_search(m_query) : SelectOptions{};
    m_loading = false;
    emit optionsChanged();
}

void RemoteOptions::opened()
{
    m_timer.stop();
    m_loading = false;
    m_results = m_initial;
    emit optionsChanged();
}

void RemoteOptions::closed()
{
    m_query.clear();
}

void RemoteOptions::choose(const SelectOption &option)
{
    pin(option, QStringLiteral("change"));
    emit optionsChanged();
}

void RemoteOptions::valueChanged(const QVariant &value)
{
    if (value.isNull() || !value.isValid()) {
        // Clearing is announced only when something was pinned, so repeated null values stay
        // silent.
        if (m_pinned) {
            m_pinned.reset();
            emit announced(std::nullopt, QStringLiteral("hydrate"));
            emit optionsChanged();
        }
        return;
    }
    // When the value just pinned by choose() comes back through here, it is not announced a second
    // time as "hydrate".
    if (m_pinned && m_pinned->value == value)
        return;
    const SelectOptions shown = options();
    auto found = std::find_if(shown.cbegin(), shown.cend(), [&](const SelectOption &option) { return option.value == value; });
    if (found != shown.cend()) {
        pin(*found, QStringLiteral("hydrate"));
    } else if (m_resolve) {
        if (const auto resolved = m_resolve(value))
            pin(*resolved, QStringLiteral("hydrate"));
    }
    emit optionsChanged();
}

void RemoteOptions::pin(const SelectOption &option, const QString &source)
{
    // Set before the signal, so a listener that calls pinned() gets the new option; optionsChanged
    // is left to the callers.
    m_pinned = option;
    emit announced(option, source);
}
