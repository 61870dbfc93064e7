#pragma once

#include "app/printing/BarcodeLabelStore.h"

#include <QJsonObject>
#include <QWidget>

class FormDate;
class HtmlPreview;
class PageSession;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;
class QTimer;
struct RouteLocation;

// The barcode labels page: search the products that have a barcode, collect them with a
// label count each, choose the label size and what a label shows (saved per branch), and
// print. The chosen rows and the options are the page's; only the options are stored.
class BarcodeLabelsPage : public QWidget
{
    Q_OBJECT
public:
    explicit BarcodeLabelsPage(PageSession &session, QWidget *parent = nullptr);

    static QWidget *create(PageSession &session, const RouteLocation &location, QWidget *parent);

    BarcodeLabelStore &store() { return m_store; }
    const QJsonObject &options() const { return m_options; }
    void setOption(const QString &key, const QVariant &value);
    // The rows as they go to the printer (texts and dates filled in).
    QList<LabelRow> rowsToPrint() const;
    void print();
    // Writes the options now (the page saves them 500 ms after the last change).
    void saveOptions();

private:
    QWidget *buildSearchPanel();
    QWidget *buildOptionsPanel();
    QWidget *buildSelectedPanel();
    void refreshResults();
    void refreshItems();
    void refreshPreview();
    void refreshDateField();
    void refreshBarsNote();

    PageSession &m_session;
    BarcodeLabelStore m_store;
    QJsonObject m_options;
    QTimer *m_searchTimer;
    QTimer *m_saveTimer;
    QLineEdit *m_search = nullptr;
    QListWidget *m_results = nullptr;
    QLabel *m_resultsEmpty = nullptr;
    HtmlPreview *m_preview = nullptr;
    FormDate *m_packingDate = nullptr;
    QTableWidget *m_items = nullptr;
    QLabel *m_itemsEmpty = nullptr;
    QLabel *m_total = nullptr;
    QLabel *m_barsNote = nullptr; // the chosen codes that print without bars
    QPushButton *m_print = nullptr;
    QPushButton *m_clear = nullptr;
};
