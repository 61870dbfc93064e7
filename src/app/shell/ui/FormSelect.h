#pragma once

#include "app/shell/ui/FormField.h"
#include "app/shell/ui/RemoteOptions.h"

class FieldButton;
class SelectPopup;

// A drop-down with a filter box over fixed options, or a remote search when search and
// resolve functions are given (then `selected` announces every pinned option with its
// source, "hydrate" or "change"). Over fixed options `selected` announces each choice
// ("change"), not a value set by code.
class FormSelect : public FormField
{
    Q_OBJECT

public:
    explicit FormSelect(const QString &name, QWidget *parent = nullptr);

    void setOptions(const SelectOptions &options);
    void setRemote(RemoteOptions::SearchFn search, RemoteOptions::ResolveFn resolve);
    void setPlaceholder(const QString &text);
    // A KitIcons icon before the value (a report's filter select).
    void setLeadingIcon(const QString &iconName);
    void setFilterPlaceholder(const QString &text);

    QVariant value() const override { return m_value; }
    void setValue(const QVariant &value) override;
    SelectOptions shownOptions() const;
    QString currentLabel() const;
    // Opens the drop-down (also on a click of the field).
    void showPopup();
    SelectPopup *popup() const { return m_popup; }
    RemoteOptions *remote() const { return m_remote; }
    // Chooses the option as a user click would.
    void choose(const SelectOption &option);

signals:
    void selected(const std::optional<SelectOption> &option, const QString &source);

private:
    void refreshButton();

    QVariant m_value;
    SelectOptions m_options;
    RemoteOptions *m_remote = nullptr;
    QString m_placeholder;
    FieldButton *m_button;
    SelectPopup *m_popup;
};
