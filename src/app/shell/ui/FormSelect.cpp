/*
 * Shows one chosen value on a button and lets the user pick another in a popup. The options come
 * from a fixed list or, after setRemote, from a RemoteOptions, which is also told of typed filter
 * text and of the popup opening and closing. A pick goes through choose, a value from code through
 * setValue, and both end by redrawing the button.
 */
#include "app/shell/ui/FormSelect.h"

#include "app/i18n/Translator.h"
#include "app/shell/ui/SelectPopup.h"

#include "app/shell/ui/FieldButton.h"

FormSelect::FormSelect(const QString &name, QWidget *parent)
    : FormField(name, parent), m_button(new FieldButton), m_popup(new SelectPopup(this))
{
    m_button->setObjectName(QStringLiteral("select_") + name);
    m_placeholder = t("Select");
    setEditor(m_button);
    connect(m_button, &FieldButton::clicked, this, &FormSelect::showPopup);
    connect(m_popup, &SelectPopup::chosen, this, [this](const SelectOption &option) {
        choose(option);
        emit edited();
    });
    // m_remote is looked up at each call, so this connection also serves a source set or replaced
    // later.
    connect(m_popup, &SelectPopup::filterTyped, this, [this](const QString &text) {
        if (m_remote)
            m_remote->filterTyped(text);
    });
    connect(m_popup, &SelectPopup::hidden, this, [this] {
        if (m_remote)
            m_remote->closed();
    });
    refreshButton();
}

void FormSelect::setOptions(const SelectOptions &options)
{
    m_options = options;
    refreshButton();
}

void FormSelect::setRemote(RemoteOptions::SearchFn search, RemoteOptions::ResolveFn resolve)
{
    delete m_remote;
    m_remote = new RemoteOptions(std::move(search), std::move(resolve), this);
    connect(m_remote, &RemoteOptions::announced, this, &FormSelect::selected);
    connect(m_remote, &RemoteOptions::optionsChanged, this, [this] {
        m_popup->setLoading(m_remote->isLoading());
        // A closed popup is left alone, since showPopup fills it on opening.
        if (m_popup->isVisible())
            m_popup->setOptions(m_remote->options(), m_value, false);
        refreshButton();
    });
    // Comes after the connections, so that whatever the mounting announces is heard.
    m_remote->mount(m_value);
}

void FormSelect::setLeadingIcon(const QString &iconName)
{
    m_button->setStartIcon(iconName);
}

void FormSelect::setPlaceholder(const QString &text)
{
    m_placeholder = text;
    refreshButton();
}

void FormSelect::setFilterPlaceholder(const QString &text)
{
    m_popup->setFilterPlaceholder(text);
}

SelectOptions FormSelect::shownOptions() const
{
    return m_remote ? m_remote->options() : m_options;
}

void FormSelect::setValue(const QVariant &value)
{
    // The null state is compared as well, so going from a null to a non-null value that compares
    // equal still sends the signal.
    const bool same = value == m_value && value.isNull() == m_value.isNull();
    m_value = value;
    if (m_remote)
        m_remote->valueChanged(value);
    refreshButton();
    if (!same)
        emit valueChanged(m_value);
}

// The value is stored before anyone is told, so listeners read the new one. Unlike setValue, this
// sends valueChanged even when the same option is picked again.
void FormSelect::choose(const SelectOption &option)
{
    m_value = option.value;
    if (m_remote)
        m_remote->choose(option); // announces it as "change"
    refreshButton();
    emit valueChanged(m_value);
    // Fixed options have no search to announce a choice: the user's pick is announced here,
    // so that a listener of `selected` hears it whichever kind of select it listens to.
    if (!m_remote)
        emit selected(option.value.isNull() || !option.value.isValid() ? std::nullopt : std::optional<SelectOption>(option),
                      QStringLiteral("change"));
}

QString FormSelect::currentLabel() const
{
    if (m_value.isNull() || !m_value.isValid())
        return {};
    // The pinned option is tried first, because the current search results need not contain the
    // chosen value.
    if (m_remote && m_remote->pinned() && m_remote->pinned()->value == m_value)
        return m_remote->pinned()->label;
    for (const SelectOption &option : shownOptions()) {
        if (option.value == m_value)
            return option.label;
    }
    // With no matching option the raw value is shown: 7 appears as "7".
    return m_value.toString();
}

void FormSelect::showPopup()
{
    // Told first, so that the options read next include any change this makes.
    if (m_remote)
        m_remote->opened();
    m_popup->setOptions(shownOptions(), m_value, m_remote == nullptr);
    m_popup->popup(m_button);
}

void FormSelect::refreshButton()
{
    const QString label = currentLabel();
    m_button->setPlaceholderText(m_placeholder);
    // An empty label makes the button show the placeholder.
    m_button->setValueText(label);
}
