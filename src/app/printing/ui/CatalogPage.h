#pragma once

#include "app/printing/CatalogDocument.h"
#include "app/printing/CatalogStore.h"

#include <QWidget>

class FormChipsSelect;
class FormSwitch;
class HtmlPreview;
class PageSession;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
struct RouteLocation;

// The product catalogue page: filters over the active products, the design chosen in the
// system settings, a preview of the first products and the print of every loaded one.
class CatalogPage : public QWidget
{
    Q_OBJECT
public:
    static constexpr int PreviewCount = 24;

    explicit CatalogPage(PageSession &session, QWidget *parent = nullptr);

    static QWidget *create(PageSession &session, const RouteLocation &location, QWidget *parent);

    CatalogStore &store() { return m_store; }
    bool includeOffers() const { return m_includeOffers; }
    void setIncludeOffers(bool on);
    void setPrintAll(bool on);
    // The catalogue of `products` with the page's options, as printed.
    QString documentHtml(const QList<CatalogProduct> &products, bool screen) const;
    // Builds the catalogue of every loaded product on a worker, "Print" busy meanwhile, and
    // hands it to the print dialog.
    void print();
    bool isPrinting() const { return m_printing; }

private:
    void fetch();
    void refresh();
    CatalogDocument::Request documentRequest(const QList<CatalogProduct> &products, bool screen) const;
    void setPrinting(bool printing);

    PageSession &m_session;
    CatalogStore m_store;
    bool m_includeOffers = false;
    bool m_printing = false;
    QString m_printText;
    QTimer *m_searchTimer;
    QLineEdit *m_search = nullptr;
    FormChipsSelect *m_categories = nullptr;
    FormChipsSelect *m_brands = nullptr;
    QLabel *m_count = nullptr;
    QLabel *m_limitNote = nullptr;
    QLabel *m_offerNote = nullptr;
    QLabel *m_printAllNote = nullptr;
    QLabel *m_previewNote = nullptr;
    QPushButton *m_clear = nullptr;
    QPushButton *m_print = nullptr;
    HtmlPreview *m_preview = nullptr;
};
