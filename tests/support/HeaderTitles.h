#pragma once

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QSet>
#include <QStringList>
#include <QTableView>
#include <QWidget>

// The column titles a table shows the user (hidden sections left out), and those of them
// that more than one column carries: a list whose two columns read alike cannot be told apart.
namespace headertitles {

inline QStringList shown(const QTableView &view)
{
    QStringList titles;
    if (!view.model() || view.horizontalHeader()->isHidden())
        return titles;
    for (int column = 0; column < view.model()->columnCount(); ++column)
        if (!view.isColumnHidden(column))
            titles << view.model()->headerData(column, Qt::Horizontal).toString();
    return titles;
}

inline QStringList repeated(const QStringList &titles)
{
    QSet<QString> seen;
    QStringList twice;
    for (const QString &title : titles) {
        const QString text = title.trimmed();
        if (text.isEmpty())
            continue; // the selection and action columns have no title
        if (seen.contains(text) && !twice.contains(text))
            twice << text;
        seen.insert(text);
    }
    return twice;
}

// The repeated titles of every visible table under `root`.
inline QStringList repeatedIn(const QWidget &root)
{
    QStringList twice;
    for (const QTableView *view : root.findChildren<QTableView *>())
        if (view->isVisibleTo(&root))
            twice << repeated(shown(*view));
    return twice;
}

} // namespace headertitles
