#include "app/pos/TillProductStore.h"

#include "app/data/QueryBuilder.h"
#include "app/pos/TillProductReader.h"
#include "app/shell/PageSession.h"
#include "app/shell/SettingStore.h"

#include <QCollator>
#include <QDebug>
#include <QFutureWatcher>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <utility>

namespace {

// Listed products up to which opening the till reads the whole list at once.
int s_inlineLoadLimit = TillProductStore::INLINE_LOAD_LIMIT;

SqlRows activeByName(const QString &table, const QStringList &columns)
{
    return QueryBuilder::table(table).select(columns).where(QStringLiteral("is_active"), 1).orderByAsc(QStringLiteral("name")).get();
}

SqlRows activeContacts(const QString &type, const QStringList &columns)
{
    return QueryBuilder::table(QStringLiteral("contacts"))
        .select(columns)
        .where(QStringLiteral("type"), type)
        .where(QStringLiteral("is_active"), 1)
        .orderByAsc(QStringLiteral("name"))
        .get();
}

// The whole list read on a worker, or why it could not be.
struct WholeList
{
    QList<TillProduct> products;
    QHash<qint64, QString> images;
    QString failure;
};

} // namespace

TillProductStore::TillProductStore(PageSession &session, QObject *parent) : QObject(parent), m_session(session) {}

TillProductStore::~TillProductStore()
{
    // No worker may outlive the store (nor the connection it reads through); a stopped one
    // ends after its current slice.
    m_stop.request_stop();
    if (m_worker && m_worker->isRunning())
        m_worker->waitForFinished();
}

void TillProductStore::dropInBackground(QList<TillProduct> &&replaced)
{
    // A large shop's whole list is hundreds of thousands of texts: freeing them would hold
    // the till's opening for tens of milliseconds. Tiles share nothing with the GUI thread
    // that is not counted atomically, so a worker frees them as well.
    if (replaced.size() < s_inlineLoadLimit)
        return;
    QThreadPool::globalInstance()->start([list = std::move(replaced)]() mutable { list = {}; });
}

void TillProductStore::setInlineLoadLimit(int products)
{
    s_inlineLoadLimit = products;
}

void TillProductStore::loadProducts()
{
    stopLoading();
    adopt(TillProductReader().readAll(), false);
    emit productsChanged();
}

void TillProductStore::openProducts()
{
    stopLoading();
    const TillProductReader reader;
    if (!reader.listsMoreThan(s_inlineLoadLimit)) {
        adopt(reader.readAll(), false);
        emit productsChanged();
        return;
    }
    // A large catalogue: the first tiles now, by the same rule the grid shows them, so the
    // till opens at once; the whole list (for the search, the filters and paging) follows
    // from a worker, and the till stays usable meanwhile.
    QList<TillProduct> first;
    int shown = 0;
    for (int round = 0; round < 8 && shown < PAGE_SIZE; ++round) {
        QList<TillProduct> page = reader.readPage(first.isEmpty() ? nullptr : &first.constLast(), 2 * PAGE_SIZE);
        const bool more = page.size() == 2 * PAGE_SIZE;
        for (const TillProduct &product : page)
            shown += TillGridFilter().shows(product) ? 1 : 0;
        first.append(std::move(page));
        if (!more)
            break;
    }
    m_stop = std::stop_source();
    m_changedWhileLoading.clear();
    m_loadingAll = true;
    adopt(std::move(first), false);
    emit loadingChanged(true);
    emit productsChanged();
    // After the opening's own reads (images, lists, the shift gate), so they do not queue
    // behind the worker's first slice.
    QTimer::singleShot(0, this, [this, stop = m_stop.get_token()] {
        if (!stop.stop_requested())
            loadWholeListInBackground();
    });
}

void TillProductStore::loadWholeListInBackground()
{
    auto *watcher = new QFutureWatcher<WholeList>(this);
    m_worker = watcher;
    const std::stop_token stop = m_stop.get_token();
    connect(watcher, &QFutureWatcher<WholeList>::finished, this, [this, watcher, stop] {
        // Done with: its future is taken below, and a taken future is no longer waited on.
        watcher->deleteLater();
        if (m_worker == watcher)
            m_worker = nullptr;
        if (stop.stop_requested())
            return; // a newer load or a closing till took over
        WholeList whole = watcher->future().takeResult();
        m_loadingAll = false;
        if (!whole.failure.isEmpty()) {
            qWarning().noquote() << "loading products failed" << whole.failure;
        } else {
            m_images = std::move(whole.images);
            adopt(std::move(whole.products), true);
            emit productsChanged();
            emit imagesChanged();
            // A sale or a new product while the worker read: its rows may be older.
            const QList<qint64> changed(m_changedWhileLoading.begin(), m_changedWhileLoading.end());
            if (!changed.isEmpty())
                refreshProducts(changed);
        }
        m_changedWhileLoading.clear();
        emit loadingChanged(false);
    });
    // The reader is made here, on the GUI thread, where the session's branch and offers are.
    watcher->setFuture(QtConcurrent::run([stop, reader = TillProductReader()]() -> WholeList {
        try {
            QList<TillProduct> products = reader.readAll(stop);
            return {std::move(products), stop.stop_requested() ? QHash<qint64, QString>() : reader.readImages(), {}};
        } catch (const std::exception &error) {
            return {{}, {}, QString::fromUtf8(error.what())};
        }
    }));
}

void TillProductStore::stopLoading()
{
    if (!m_loadingAll)
        return;
    m_stop.request_stop();
    m_loadingAll = false;
    m_changedWhileLoading.clear();
    emit loadingChanged(false);
}

void TillProductStore::refreshProducts(const QList<qint64> &ids)
{
    if (ids.isEmpty())
        return;
    if (m_loadingAll)
        m_changedWhileLoading.unite(QSet<qint64>(ids.begin(), ids.end()));
    const QList<TillProduct> fresh = TillProductReader().readIds(ids);
    if (!replaceInPlace(ids, fresh))
        adopt(merged(ids, fresh), false);
    else
        refilter();
    emit productsChanged();
}

bool TillProductStore::replaceInPlace(const QList<qint64> &ids, const QList<TillProduct> &fresh)
{
    // A sale changes figures, never which rows are listed or their names: the rows are
    // overwritten where they stand, without touching the rest of a large list.
    if (fresh.size() != QSet<qint64>(ids.begin(), ids.end()).size())
        return false;
    for (const TillProduct &row : fresh) {
        const auto at = m_indexById.constFind(row.id);
        if (at == m_indexById.constEnd() || m_products[*at].name != row.name)
            return false;
    }
    for (const TillProduct &row : fresh) {
        TillProduct &kept = m_products[m_indexById.value(row.id)];
        kept = row;
        kept.image = m_images.value(row.id);
    }
    return true;
}

QList<TillProduct> TillProductStore::merged(const QList<qint64> &ids, const QList<TillProduct> &fresh) const
{
    // Rows keep their place; rows no longer listed go; new or renamed ones go where the
    // grid's order puts them.
    const QSet<qint64> asked(ids.begin(), ids.end());
    QList<TillProduct> products;
    products.reserve(m_products.size() + fresh.size());
    for (const TillProduct &product : m_products) {
        if (!asked.contains(product.id))
            products.append(product);
    }
    for (const TillProduct &product : fresh)
        products.insert(std::lower_bound(products.begin(), products.end(), product, TillProductReader::before), product);
    return products;
}

void TillProductStore::refreshAfterSale(qint64 saleId)
{
    refreshProducts(TillProductReader::changedBySale(saleId));
}

void TillProductStore::adopt(QList<TillProduct> products, bool keepShown)
{
    dropInBackground(std::exchange(m_products, std::move(products)));
    m_indexById.clear();
    m_indexById.reserve(m_products.size());
    for (int i = 0; i < m_products.size(); ++i) {
        m_indexById.insert(m_products[i].id, i);
        m_products[i].image = m_images.value(m_products[i].id);
    }
    const int shown = m_shown;
    refilter();
    if (keepShown)
        m_shown = shown;
}

void TillProductStore::loadProductImages()
{
    try {
        if (m_loadingAll) {
            // Only the first tiles are here; the worker brings every image with the list.
            QList<qint64> ids;
            ids.reserve(m_products.size());
            for (const TillProduct &product : m_products)
                ids.append(product.id);
            m_images = TillProductReader().readImages(ids);
        } else {
            m_images = TillProductReader().readImages();
        }
        applyImages();
    } catch (const std::exception &error) {
        qWarning().noquote() << "product images failed" << error.what();
    }
}

void TillProductStore::applyImages()
{
    for (TillProduct &product : m_products)
        product.image = m_images.value(product.id);
    emit imagesChanged();
}

void TillProductStore::loadLists()
{
    const QStringList named{QStringLiteral("id"), QStringLiteral("name")};
    const SettingStore &settings = m_session.settings();
    m_categories = settings.allowCategory() ? activeByName(QStringLiteral("categories"), named) : SqlRows{};
    m_brands = settings.allowBrand() ? activeByName(QStringLiteral("brands"), named) : SqlRows{};
    m_warranties = settings.allowWarranty() ? activeByName(QStringLiteral("warranties"), named) : SqlRows{};
    m_taxRates = activeByName(QStringLiteral("tax_rates"), {QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("rate")});
    const QStringList contact{QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("mobile"), QStringLiteral("phone")};
    m_deliveries = activeContacts(QStringLiteral("delivery"), contact);
    m_marketers = settings.allowMarketers()
                      ? activeContacts(QStringLiteral("marketer"), contact + QStringList{QStringLiteral("commission_type"),
                                                                                         QStringLiteral("commission_value")})
                      : SqlRows{};
    m_tables = QueryBuilder::table(QStringLiteral("tables"))
                   .select(QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("status"))
                   .where(QStringLiteral("is_active"), 1)
                   .get();
    QCollator natural;
    natural.setNumericMode(true);
    natural.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(m_tables.begin(), m_tables.end(),
                     [&natural](const SqlRow &a, const SqlRow &b) { return natural.compare(a.text("name"), b.text("name")) < 0; });
    TillGridFilter next = m_filter;
    if (!settings.allowCategory())
        next.categoryId = QVariant();
    if (!settings.allowBrand())
        next.brandId = QVariant();
    if (!settings.allowWarranty())
        next.warrantyId = QVariant();
    if (!(next == m_filter))
        setFilter(next);
    emit listsChanged();
}

const TillProduct *TillProductStore::product(qint64 id) const
{
    const auto found = m_indexById.constFind(id);
    return found == m_indexById.constEnd() ? nullptr : &m_products[*found];
}

void TillProductStore::setFilter(const TillGridFilter &filter)
{
    m_filter = filter;
    refilter();
    emit filterChanged();
}

void TillProductStore::setSearch(const QString &text)
{
    TillGridFilter next = m_filter;
    next.search = text;
    setFilter(next);
}

void TillProductStore::clearFilter()
{
    setFilter({});
}

bool TillProductStore::showMore()
{
    if (m_shown >= m_filtered.size())
        return false;
    m_shown += PAGE_SIZE;
    return true;
}

void TillProductStore::refilter()
{
    m_filtered.clear();
    for (int i = 0; i < m_products.size(); ++i)
        if (m_filter.shows(m_products[i]))
            m_filtered.append(i);
    m_shown = PAGE_SIZE;
}
