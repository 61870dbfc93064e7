#pragma once

#include "app/shell/ui/FormField.h"
#include "app/shell/ui/SelectOption.h"

#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QWidget;

// A multi-select field as a compact list of check boxes. Its value is the list of the
// checked options' values, in the order they were checked.
//
// With a filter placeholder it has a search box over the list that hides the options whose
// label does not hold the typed text. When nothing matches it says "No results for" and the
// text; with a creator set it also offers "Create", which hands the trimmed text to the
// creator (Enter in the box does the same). The creator returns whether an entry was
// chosen; it may set new options on this list but must not delete it.
class FormCheckList : public FormField
{
    Q_OBJECT

public:
    using Creator = std::function<bool(const QString &text)>;

    explicit FormCheckList(const QString &name, QWidget *parent = nullptr);

    void setOptions(const SelectOptions &options);
    QVariant value() const override { return m_checked; }
    void setValue(const QVariant &value) override;
    bool isEmptyValue() const override { return m_checked.isEmpty(); }
    // Checks one more option (an entry just created) without unchecking the others.
    void check(const QVariant &value);
    QListWidget *list() const { return m_list; }

    void setFilterPlaceholder(const QString &text);
    // Empty: no "Create" (the user may not create entries).
    void setCreator(Creator creator);
    QLineEdit *filterEdit() const { return m_filter; }
    QPushButton *createButton() const { return m_create; }
    // Whether "No results for" shows now.
    bool showsNoResults() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void sync();
    void applyFilter();
    void createFromFilter();

    QWidget *m_box;
    QListWidget *m_list;
    QLineEdit *m_filter = nullptr;
    QWidget *m_noResults = nullptr;
    QLabel *m_noResultsText = nullptr;
    QPushButton *m_create = nullptr;
    Creator m_creator;
    QVariantList m_checked;
    bool m_updating = false;
};
