#pragma once

#include <QVariant>

#include <optional>

namespace offers {

// Which branch the offer queries look at. An offer applies in a branch when it has no
// `offer_branches` row at all or one for that branch.
class OfferBranch
{
public:
    // The active branch of the page session, read when the query text is made.
    static OfferBranch active() { return OfferBranch(Kind::Active, 0); }
    // No branch rule at all.
    static OfferBranch all() { return OfferBranch(Kind::All, 0); }
    // A branch by id.
    static OfferBranch of(qint64 branchId) { return branchId > 0 ? OfferBranch(Kind::Id, branchId) : active(); }
    // A loose argument: "all", a positive number (its whole part) or anything else for the
    // active branch.
    static OfferBranch fromValue(const QVariant &value);

    // The branch the rule tests, none for all.
    std::optional<qint64> resolve() const;

private:
    enum class Kind { Active, All, Id };
    OfferBranch(Kind kind, qint64 id) : m_kind(kind), m_id(id) {}

    Kind m_kind;
    qint64 m_id;
};

} // namespace offers
