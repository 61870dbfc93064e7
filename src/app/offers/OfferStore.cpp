/*
 * Reads and writes offers for the offer pages, on top of the paging and filtering of ListStore. A
 * save passes the right check, the form rules and the reduction to the values of its kind, then in
 * one transaction the uniqueness and product checks, the offers row, its branch links and its
 * tiers. Product assignment is a separate write with its own right. Both end by reloading the list
 * once the transaction is done, and that order matters because a failed reload must not look like
 * a failed write. The single-offer readers share one right check and return plain rows or ids.
 */
#include "app/offers/OfferStore.h"

#include "app/core/AppError.h"
#include "app/core/Clock.h"
#include "app/core/Numbers.h"
#include "app/i18n/ErrorWithValues.h"
#include "app/i18n/Translator.h"
#include "app/offers/ActiveCartOffers.h"
#include "app/offers/CartPromotions.h"
#include "app/offers/OfferFormRules.h"
#include "app/offers/OfferKinds.h"
#include "app/shell/AuthStore.h"
#include "app/shell/BranchStore.h"
#include "app/rules/Formatting.h"
#include "app/shell/PageSession.h"
#include "app/shell/SettingStore.h"
#include "app/rules/FigureRule.h"
#include "app/shell/StoreRights.h"
#include "app/rules/StoredText.h"

#include <QDebug>

#include <cmath>

namespace {

ListStore::Options listOptions()
{
    ListStore::Options options;
    options.listRight = QStringLiteral("offers.list");
    options.table = QStringLiteral("offers");
    options.searchColumns = {QStringLiteral("name")};
    return options;
}

// A number, or null when empty or not a number.
QVariant numberOrNull(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return {};
    if (value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty())
        return {};
    // NaN is the fallback for unreadable input, which lets a real 0 be told apart from text that
    // is no number; infinities become null as well.
    const double number = num::fromValue(value, std::nan(""));
    return std::isfinite(number) ? QVariant(number) : QVariant();
}

QVariant textOrNull(const QVariant &value)
{
    const QString text = value.toString().trimmed();
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// Keeps the first occurrence of each positive id in the given order. syncLinks relies on this, as
// it would insert a repeated id twice.
QList<qint64> idList(const QVariant &value)
{
    QList<qint64> ids;
    for (const QVariant &entry : value.toList()) {
        const qint64 id = qint64(num::fromValue(entry));
        if (id > 0 && !ids.contains(id))
            ids << id;
    }
    return ids;
}

// One offer as its page shows it: its list, its details, the form that writes it and the
// products it is assigned to. The till reads active offers through the offer engine.
void requireOfferRecord()
{
    // One of the five rights is enough, so a user who may only assign products can still open the
    // offer's data.
    StoreRights::requireAny({QStringLiteral("offers.list"), QStringLiteral("offers.view"), QStringLiteral("offers.create"),
                             QStringLiteral("offers.edit"), QStringLiteral("offers.assign")});
}

} // namespace

OfferStore::OfferStore(PageSession &session, QObject *parent) : ListStore(listOptions(), parent), m_session(session)
{
    // Null here reads as empty text in applyFilters, so the list starts with all types.
    setFilter(QStringLiteral("offer_type"), QVariant());
}

QueryBuilder OfferStore::baseQuery() const
{
    QueryBuilder query = QueryBuilder::table(QStringLiteral("offers"));
    // Counted in a subquery rather than a join, so an offer keeps one row and shows 0 when it has
    // no products.
    query.select(QStringLiteral("offers.*"),
                 QStringLiteral("(SELECT COUNT(*) FROM product_offers po WHERE po.offer_id = offers.id) AS products_count"));
    return query;
}

void OfferStore::applyFilters(QueryBuilder &query) const
{
    const QString keyword = search().trimmed();
    if (!keyword.isEmpty())
        query.like(QStringLiteral("name"), keyword);
    const QVariant active = filter(QStringLiteral("is_active"));
    // Only the texts "1" and "0" filter; another value leaves both states in the list.
    if (!active.isNull() && (active.toString() == QLatin1String("1") || active.toString() == QLatin1String("0")))
        query.where(QStringLiteral("is_active"), active.toInt());
    const QString type = filter(QStringLiteral("offer_type")).toString();
    if (!type.isEmpty())
        query.where(QStringLiteral("offer_type"), type);
    // Keeps offers whose period overlaps the range. For a range from the 10th to the 20th, an
    // offer running from the 5th to the 12th stays, and one that ended on the 9th goes. A null
    // start or end counts as open.
    if (const auto bounds = dateRangeFilter(filter(QStringLiteral("date_range")).toList())) {
        const QString from = bounds->from, to = bounds->to;
        // The group keeps each OR inside brackets; without it the OR would loosen the filters
        // added before.
        query.group([&](QueryBuilder &q) {
            q.where(QStringLiteral("ends_at"), QStringLiteral("IS"), QVariant())
                .orWhere(QStringLiteral("ends_at"), QStringLiteral(">="), from);
        });
        query.group([&](QueryBuilder &q) {
            q.where(QStringLiteral("starts_at"), QStringLiteral("IS"), QVariant())
                .orWhere(QStringLiteral("starts_at"), QStringLiteral("<="), to);
        });
    }
}

// Gives the columns shared by insert and update; save adds the time stamps. Expects values already
// reduced by writtenOfferValues, because the kind's field list is not consulted here.
SqlRecord OfferStore::toRecord(const CheckedMap &form, bool creating) const
{
    Q_UNUSED(creating);
    const QString name = form.value("name").toString().trimmed();
    const QVariant coupon = textOrNull(form.value("coupon_code"));
    storedtext::requireFits(t("Offer Name"), name);
    storedtext::requireFits(t("Coupon Code"), coupon);
    const QVariant value = numberOrNull(form.value("value"));
    // A kind without a value stores 0, unlike the other numbers, which stay null.
    SqlRecord record{{"name", name},
                     {"offer_type", form.value("offer_type").toString()},
                     {"value", value.isNull() ? QVariant(0.0) : value}};
    for (const char *field : {"max_discount", "min_quantity", "min_amount", "buy_quantity", "get_quantity",
                              "reward_value", "bundle_price"})
        record.append({field, numberOrNull(form.value(field))});
    const QVariant product = numberOrNull(form.value("get_product_id"));
    record.append({"get_product_id", product.isNull() ? QVariant() : QVariant(qint64(product.toDouble()))});
    record.append({"reward_type", textOrNull(form.value("reward_type"))});
    record.append({"discount_kind", textOrNull(form.value("discount_kind"))});
    record.append({"coupon_code", coupon});
    record.append({"starts_at", offers::storedDateTime(form.value("starts_at"))});
    record.append({"ends_at", offers::storedDateTime(form.value("ends_at"))});
    // Stored as 1 or 0; an unreadable state falls back to 1, active.
    record.append({"is_active", num::fromValue(form.value("is_active"), 1) != 0 ? 1 : 0});
    return record;
}

void OfferStore::requirePermission(const char *permission) const
{
    if (!m_session.auth().hasPermission(QLatin1String(permission)))
        throw AppError(tr_key("You do not have permission to perform this action"), QStringLiteral("FORBIDDEN"));
}

// exceptId leaves out the offer being edited, which would otherwise clash with itself.
bool OfferStore::isUniqueValue(const QString &field, const QVariant &value, const std::optional<qint64> &exceptId) const
{
    if (field == QLatin1String("coupon_code")) {
        // Codes are compared in their normalized form, which SQL does not know, so the stored
        // codes are read and normalized one by one.
        const QString wanted = offers::normalizeCouponCode(value.toString());
        if (wanted.isEmpty())
            return true;
        QueryBuilder query = QueryBuilder::table(QStringLiteral("offers"));
        query.select(QStringLiteral("id"), QStringLiteral("coupon_code"))
            .where(QStringLiteral("coupon_code"), QStringLiteral("IS NOT"), QVariant());
        if (exceptId)
            query.where(QStringLiteral("id"), QStringLiteral("!="), *exceptId);
        for (const SqlRow &row : query.get()) {
            if (offers::normalizeCouponCode(row.text(QStringLiteral("coupon_code"))) == wanted)
                return false;
        }
        return true;
    }
    // Throws on a field it has no rule for, so a wrong name never reaches the query.
    if (field != QLatin1String("name"))
        throw AppError(QStringLiteral("Unknown offer field: %1").arg(field), QStringLiteral("INVALID_NAME"));
    // Trimmed as toRecord trims it, so the compared text is the text that gets stored.
    return isUnique(field, value.toString().trimmed(), exceptId ? QStringLiteral("id") : QString(),
                    exceptId ? QVariant(*exceptId) : QVariant());
}

void OfferStore::requireUnique(const OfferForm &written, const std::optional<qint64> &id) const
{
    const auto refuse = [](const QString &field, const QString &label) {
        throw errorWithValues(tr_key("validate.unique"), {{"field", messageValue(label)}}, QStringLiteral("NOT_UNIQUE"),
                              QJsonObject{{"field", field}});
    };
    if (!isUniqueValue(QStringLiteral("name"), written.name, id))
        refuse(QStringLiteral("name"), tr_key("Offer Name"));
    if (!isUniqueValue(QStringLiteral("coupon_code"), written.couponCode, id))
        refuse(QStringLiteral("coupon_code"), tr_key("Coupon Code"));
}

void OfferStore::requireValid(const OfferForm &form)
{
    // The form's own rules, so a caller that skips the form is held to them too.
    const QList<offers::OfferFormError> errors = offers::checkOfferForm(form);
    if (errors.isEmpty())
        return;
    // Only the first error is reported, which is the topmost in the form since the list is in form
    // order.
    const offers::OfferFormError &first = errors.first();
    QVariantMap values = first.params;
    if (values.contains(QStringLiteral("field")))
        values.insert(QStringLiteral("field"), messageValue(values.value(QStringLiteral("field")).toString()));
    throw errorWithValues(first.key, values, QStringLiteral("VALIDATION"), QJsonObject{{"field", first.field}});
}

// Expects distinct ids, because it compares a row count with the list length: {4, 4} would find
// one row against two entries and be refused.
void OfferStore::requireProducts(const QList<qint64> &ids, const char *label)
{
    if (ids.isEmpty())
        return;
    QVariantList wanted;
    for (qint64 id : ids)
        wanted << id;
    const qint64 found = QueryBuilder::table(QStringLiteral("products")).whereIn(QStringLiteral("id"), wanted).count();
    if (found != qint64(ids.size()))
        throw errorWithValues(tr_key("The selected {field} does not exist."),
                              {{QStringLiteral("field"), messageValue(QLatin1String(label))}}, QStringLiteral("NOT_FOUND"));
}

qint64 OfferStore::save(const OfferForm &form, const std::optional<qint64> &id)
{
    requirePermission(id ? "offers.edit" : "offers.create");
    requireValid(form);
    // Values left from another kind are dropped here, such as a coupon code typed before switching
    // to a fixed price.
    const OfferForm written = offers::writtenOfferValues(form);
    const bool branches = m_session.settings().allowBranches();
    // The checks run inside the transaction with the writes, and an exception from a check
    // prevents the writes after it.
    const qint64 savedId = QueryBuilder::transaction([&](QueuedConnection &) {
        SqlRecord record = toRecord(written.values(), !id);
        requireUnique(written, id);
        const QVariant &reward = written.getProductId;
        if (!FigureRule::isBlank(reward))
            requireProducts({qint64(num::fromValue(reward))}, tr_key("Reward Product"));
        const QString now = stamp::nowLocal();
        record.append({"updated_at", now});
        qint64 offerId = 0;
        if (id) {
            // SQLite counts matched rows even when values stay the same, so 0 means that the id
            // does not exist.
            const qint64 changed = QueryBuilder::table(QStringLiteral("offers")).where(QStringLiteral("id"), *id).update(record).rowsAffected;
            if (changed == 0)
                throw AppError(tr_key("Record not found"), QStringLiteral("NOT_FOUND"));
            offerId = *id;
        } else {
            record.append({"created_at", now});
            offerId = QueryBuilder::table(QStringLiteral("offers")).insert(record).lastInsertId;
        }
        // With branches turned off, existing links are left alone, so they are still there when
        // the setting returns.
        if (branches)
            syncLinks(QStringLiteral("offer_branches"), QStringLiteral("branch_id"), offerId,
                      idList(written.branchIds));
        replaceTiers(offerId, written.tiers);
        return offerId;
    });
    reloadQuietly();
    return savedId;
}

void OfferStore::destroyOffer(qint64 id)
{
    requirePermission("offers.delete");
    // The link rows go with the offer (ON DELETE CASCADE) in the same statement.
    destroy(id);
}

std::optional<SqlRow> OfferStore::findWithCount(qint64 id) const
{
    requireOfferRecord();
    QueryBuilder query = baseQuery();
    const SqlRows rows = query.where(QStringLiteral("id"), id).get();
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

QList<qint64> OfferStore::loadAssignedProductIds(qint64 offerId) const
{
    requireOfferRecord();
    QList<qint64> ids;
    for (const SqlRow &row : QueryBuilder::table(QStringLiteral("product_offers"))
                                 .select(QStringLiteral("product_id"))
                                 .where(QStringLiteral("offer_id"), offerId)
                                 .orderByAsc(QStringLiteral("id"))
                                 .get())
        ids << row.toInt(QStringLiteral("product_id"));
    return ids;
}

SqlRows OfferStore::loadAssignedProducts(qint64 offerId) const
{
    requireOfferRecord();
    return QueryBuilder::table(QStringLiteral("product_offers as po"))
        .join(QStringLiteral("products as p"), QStringLiteral("p.id"), QStringLiteral("="), QStringLiteral("po.product_id"))
        .select(QStringLiteral("p.id"), QStringLiteral("p.name"), QStringLiteral("p.sku"), QStringLiteral("p.barcode"),
                QStringLiteral("p.product_type"))
        .where(QStringLiteral("po.offer_id"), offerId)
        .orderByAsc(QStringLiteral("p.name"))
        .get();
}

// Makes the assignment equal to productIds; an empty list removes every product from the offer.
void OfferStore::syncOfferProducts(qint64 offerId, const QList<qint64> &productIds)
{
    requirePermission("offers.assign");
    // Zero, negative and repeated ids are dropped, which gives requireProducts the distinct list
    // its count needs.
    QList<qint64> wanted;
    for (qint64 id : productIds) {
        if (id > 0 && !wanted.contains(id))
            wanted << id;
    }
    QueryBuilder::transaction([&](QueuedConnection &) {
        if (!QueryBuilder::table(QStringLiteral("offers")).where(QStringLiteral("id"), offerId).exists())
            throw AppError(tr_key("Record not found"), QStringLiteral("NOT_FOUND"));
        requireProducts(wanted, tr_key("Products"));
        syncLinks(QStringLiteral("product_offers"), QStringLiteral("product_id"), offerId, wanted);
    });
    reloadQuietly();
}

// An empty result means that the offer is not tied to a branch and holds in all of them.
QList<qint64> OfferStore::loadAssignedBranchIds(qint64 offerId) const
{
    requireOfferRecord();
    QList<qint64> ids;
    for (const SqlRow &row : QueryBuilder::table(QStringLiteral("offer_branches"))
                                 .select(QStringLiteral("branch_id"))
                                 .where(QStringLiteral("offer_id"), offerId)
                                 .orderByAsc(QStringLiteral("id"))
                                 .get())
        ids << row.toInt(QStringLiteral("branch_id"));
    return ids;
}

// Returns the rows with their ids and the discount type as stored; the function of the same name
// in offers fills in a default type instead.
SqlRows OfferStore::loadOfferTiers(qint64 offerId) const
{
    requireOfferRecord();
    return QueryBuilder::table(QStringLiteral("offer_tiers"))
        .select(QStringLiteral("id"), QStringLiteral("min_quantity"), QStringLiteral("discount_type"),
                QStringLiteral("discount_value"))
        .where(QStringLiteral("offer_id"), offerId)
        .orderByAsc(QStringLiteral("min_quantity"))
        .orderByAsc(QStringLiteral("id"))
        .get();
}

QList<offers::CartOffer> OfferStore::loadActiveCartOffers() const
{
    return offers::loadActiveCartOffers(QString(), offers::OfferBranch::of(m_session.branches().currentBranchId()));
}

// Changes only the difference: with 1, 2, 3 present and 2, 3, 4 wanted, it deletes 1 and inserts
// 4, while 2 and 3 keep their ids and created_at. The ids in wanted must be distinct, and the
// callers supply the transaction that holds the deletes and inserts together.
void OfferStore::syncLinks(const QString &table, const QString &column, qint64 offerId, const QList<qint64> &wanted)
{
    QList<qint64> present;
    for (const SqlRow &row : QueryBuilder::table(table).select(column).where(QStringLiteral("offer_id"), offerId).get())
        present << row.toInt(column);
    for (qint64 id : present) {
        if (!wanted.contains(id))
            QueryBuilder::table(table).where(QStringLiteral("offer_id"), offerId).where(column, id).destroy();
    }
    const QString now = stamp::nowLocal();
    for (qint64 id : wanted) {
        if (!present.contains(id))
            QueryBuilder::table(table).insert({{"offer_id", offerId}, {column, id}, {"created_at", now}});
    }
}

// Tiers have no key to compare by, so all are deleted and inserted anew on each save. This needs
// the caller's transaction, or a failure midway would lose the old tiers.
void OfferStore::replaceTiers(qint64 offerId, const QList<OfferTierForm> &tiers)
{
    QueryBuilder::table(QStringLiteral("offer_tiers")).where(QStringLiteral("offer_id"), offerId).destroy();
    const QString now = stamp::nowLocal();
    for (const OfferTierForm &tier : tiers) {
        const double value = num::fromValue(tier.discountValue);
        // Written as a negation so that NaN is skipped along with zero and negative values.
        if (!(value > 0))
            continue;
        // Anything but "fixed" is stored as percentage, including an empty type.
        const QString &type = tier.discountType;
        QueryBuilder::table(QStringLiteral("offer_tiers"))
            .insert({{"offer_id", offerId},
                     {"min_quantity", num::fromValue(tier.minQuantity)},
                     {"discount_type", type == QLatin1String("fixed") ? type : QStringLiteral("percentage")},
                     {"discount_value", value},
                     {"created_at", now}});
    }
}

void OfferStore::reloadQuietly()
{
    // The write is committed; a failed reload of the list must not report it as failed.
    try {
        paginate();
    } catch (const std::exception &error) {
        qWarning().noquote() << "offers: list reload failed:" << errorText(error);
    }
}
