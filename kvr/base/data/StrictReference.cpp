/*
 * Links a reference to its item only after checking the item's type information against the
 * expected type. linkItem() remembers the path state, resolves the path, checks the type and links
 * last, so a refused item is never linked here. Copies and assignments carry the expected type
 * along with the base class state.
 */
#include "kvr/base/data/StrictReference.h"

#include "kvr/Exception.h"
#include "kvr/base/data/LinkParentBase.h"
#include "kvr/base/Messages.h"

namespace kvr::base {

// The flag given to each LinkChild tells the two apart: true for the link to the base, false for
// the link to the target.
StrictReference::StrictReference(const TypeInfo& expected, const ItemPath& path, LinkParentBase* base,
                                 std::uint8_t usage)
    : StrictReference(std::make_unique<LinkChild>(usage, true), std::make_unique<LinkChild>(usage, false), expected,
                      path, base, usage)
{
}

StrictReference::StrictReference(std::unique_ptr<LinkChild> baseLink, std::unique_ptr<LinkChild> targetLink,
                                 const TypeInfo& expected, const ItemPath& path, LinkParentBase* base,
                                 std::uint8_t usage)
    : Reference(std::move(baseLink), std::move(targetLink), path, base, usage), expectedTypeInfo_(expected)
{
}

StrictReference::StrictReference(const StrictReference& source, bool keepLinks)
    : Reference(source, keepLinks), expectedTypeInfo_(source.expectedTypeInfo_)
{
}

StrictReference::StrictReference(const StrictReference& source, std::uint8_t usage, bool keepLinks)
    : Reference(source, usage, keepLinks), expectedTypeInfo_(source.expectedTypeInfo_)
{
}

StrictReference& StrictReference::operator=(const StrictReference& source)
{
    // The base part is assigned first; if that throws, the expected type is still the old one.
    Reference::operator=(source);
    expectedTypeInfo_ = source.expectedTypeInfo_;
    return *this;
}

LinkParentBase* StrictReference::linkItem(LinkParentBase* base, const ItemPath& path, std::uint32_t level)
{
    // Both are read before resolving, because resolveItemPath() may change them and a refusal
    // below has to put them back.
    const ItemPath storedPath = getStoredPath();
    const bool pending = isPathPending();
    LinkParentBase* item = nullptr;
    try {
        item = resolveItemPath(base, path, level);
    } catch (const kvr::Exception& e) {
        // The resolver's exception is handed to the new one, so the reason for the failure is
        // kept. Exceptions of other kinds pass through unchanged.
        throw kvr::Exception(e, kvr::LogTextBase(&cat::MSG_UnableToResolvePath),
                             KVR_SITE(cat::FNC_advancedLinkItem, cat::CLS_StrictReference));
    }
    if (!item->hasTypeInfo()) {
        restoreStoredPath(storedPath, pending);
        throw kvr::Exception(kvr::LogTextBase(&cat::MSG_TypeInformationUnavailable),
                             KVR_SITE(cat::FNC_advancedLinkItem, cat::CLS_StrictReference));
    }
    // An expected type of 161 with UID 0 equals nothing, so such a reference refuses every item
    // that gets this far.
    if (!(item->getTypeInfo() == expectedTypeInfo_)) {
        restoreStoredPath(storedPath, pending);
        throw kvr::Exception(kvr::LogTextBase(&cat::MSG_TypesAreIncompatible),
                             KVR_SITE(cat::FNC_advancedLinkItem, cat::CLS_StrictReference));
    }
    getTargetLink().link(item, true);
    return item;
}

std::unique_ptr<ReferenceBase> StrictReference::cloneWithUsage(std::uint8_t usage) const
{
    return std::make_unique<StrictReference>(*this, usage, false);
}

std::unique_ptr<ReferenceBase> StrictReference::cloneUnlinked() const
{
    // Passing false drops the links, unlike doClone(), which keeps them.
    return std::make_unique<StrictReference>(*this, getUsage(), false);
}

} // namespace kvr::base
