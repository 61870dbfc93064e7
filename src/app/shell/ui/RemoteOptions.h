#pragma once

#include "app/shell/ui/SelectOption.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <optional>

// The option list of a select field that searches as the user types: the initial list
// (the search for ""), a search 300 ms after the last keystroke, and a pinned option (the
// current value) kept first. Each pin is announced with its source: "hydrate" when the
// value came from outside, "change" when the user chose it.
class RemoteOptions : public QObject
{
    Q_OBJECT

public:
    using SearchFn = std::function<SelectOptions(const QString &query)>;
    using ResolveFn = std::function<std::optional<SelectOption>(const QVariant &value)>;

    RemoteOptions(SearchFn search, ResolveFn resolve, QObject *parent = nullptr);

    // Loads the initial list and pins the option of `value` when it is set.
    void mount(const QVariant &value);
    // Shown options: the current results with the pinned option first when missing.
    SelectOptions options() const;
    std::optional<SelectOption> pinned() const { return m_pinned; }
    bool isLoading() const { return m_loading; }

    void filterTyped(const QString &text);
    void opened();
    void closed();
    void choose(const SelectOption &option);
    void valueChanged(const QVariant &value);

    static constexpr int SearchDelayMs = 300;

signals:
    void optionsChanged();
    void announced(const std::optional<SelectOption> &option, const QString &source);

private:
    void runSearch();
    void pin(const SelectOption &option, const QString &source);

    SearchFn m_search;
    ResolveFn m_resolve;
    SelectOptions m_initial;
    SelectOptions m_results;
    std::optional<SelectOption> m_pinned;
    QString m_query;
    QTimer m_timer;
    bool m_loading = false;
};
