#pragma once

#include "app/shell/ui/SelectOption.h"

#include <QFrame>

class QLabel;
class QLineEdit;
class QListWidget;

// The drop-down of a select field: a filter box over the list of options, with the empty
// texts "No results found" (the filter matched nothing) and "No available options".
class SelectPopup : public QFrame
{
    Q_OBJECT

public:
    explicit SelectPopup(QWidget *parent = nullptr);

    // `filterLocally` hides options whose label does not hold the filter text (fixed
    // options); remote options are filtered by their search instead.
    void setOptions(const SelectOptions &options, const QVariant &current, bool filterLocally);
    void setLoading(bool loading);
    void setFilterPlaceholder(const QString &text);
    void popup(QWidget *anchor);
    QLineEdit *filterEdit() const { return m_filter; }
    QListWidget *list() const { return m_list; }

signals:
    void filterTyped(const QString &text);
    void chosen(const SelectOption &option);
    void hidden();

protected:
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuild();

    SelectOptions m_options;
    QVariant m_current;
    bool m_filterLocally = true;
    QLineEdit *m_filter;
    QListWidget *m_list;
    QLabel *m_empty;
};
