#pragma once
// A reference whose item must be of a given type: it links only to an item whose type
// information equals the expected one, and answers the expected type without
// resolving.

#include "kvr/base/data/Reference.h"

namespace kvr::base {

class StrictReference : public Reference {
public:
    static constexpr Uid uid = 0x2001f;

    // Plain links to base and item.
    StrictReference(const TypeInfo& expected, const ItemPath& path, LinkParentBase* base, std::uint8_t usage = 1);
    StrictReference(const StrictReference& source, bool keepLinks = true);
    StrictReference(const StrictReference& source, std::uint8_t usage, bool keepLinks);
    StrictReference& operator=(const StrictReference& source);

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || Reference::isOfType(u); }
    std::u16string getTypeName() const override { return u"StrictReference"; }

    bool hasTypeInfo() const override { return true; }
    TypeInfo getTypeInfo() const override { return expectedTypeInfo_; }
    const TypeInfo& getExpectedTypeInfo() const { return expectedTypeInfo_; }

    // Resolves and links only an item of the expected type. A refused item leaves the
    // reference unlinked with its stored path, so that it can be resolved again once
    // the item has changed.
    LinkParentBase* linkItem(LinkParentBase* base, const ItemPath& path, std::uint32_t level) override;

    std::unique_ptr<ReferenceBase> cloneWithUsage(std::uint8_t usage) const override;
    std::unique_ptr<ReferenceBase> cloneUnlinked() const override;

protected:
    StrictReference(std::unique_ptr<LinkChild> baseLink, std::unique_ptr<LinkChild> targetLink,
                    const TypeInfo& expected, const ItemPath& path, LinkParentBase* base, std::uint8_t usage);

    StrictReference* doClone() const override { return new StrictReference(*this, true); }

private:
    TypeInfo expectedTypeInfo_;
};

} // namespace kvr::base
