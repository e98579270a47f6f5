#include "kvr/base/version/VersionTransition.h"

#include "kvr/StringConverter.h"
#include "kvr/Translation.h"

#include <map>
#include <mutex>

namespace kvr::base {

std::u16string uidLogArgument(std::uint32_t uid)
{
    return markDeveloperText(u"0x" + StringConverter::uintToHexWString(uid, true, 8));
}

namespace {

constexpr const char16_t* kindNames[versionTransitionKindCount] = {
    u"Birth",           u"Rebirth", u"Transition", u"Retransition",     u"Limited",
    u"Relimited",       u"Read",    u"Write",      u"Birth (ref)",      u"Transition (ref)",
    u"Limited (ref)",   u"Read (ref)", u"Write (ref)",
};

// A dump tells linked originals apart by a small number per record, stable for
// the process; 64-bit addresses do not fit the eight digits.
std::uint32_t recordIdentity(const VersionTransition* record)
{
    if (!record)
        return 0;
    static std::mutex mutex;
    static std::map<const VersionTransition*, std::uint32_t> identities;
    std::lock_guard lock(mutex);
    return identities.try_emplace(record, static_cast<std::uint32_t>(identities.size() + 1)).first->second;
}

constexpr char16_t lineEnd[] = u"\r\n";

} // namespace

const char16_t* getVersionTransitionKindName(VersionTransitionKind kind)
{
    return isKnownVersionTransitionKind(kind) ? kindNames[static_cast<std::int32_t>(kind)] : u"Unknown";
}

bool isReferenceKind(VersionTransitionKind kind)
{
    return kind >= VersionTransitionKind::BirthRef && kind <= VersionTransitionKind::WriteRef;
}

bool isLineKind(VersionTransitionKind kind)
{
    switch (kind) {
    case VersionTransitionKind::Limited:
    case VersionTransitionKind::Relimited:
    case VersionTransitionKind::Read:
    case VersionTransitionKind::Write:
    case VersionTransitionKind::LimitedRef:
    case VersionTransitionKind::ReadRef:
    case VersionTransitionKind::WriteRef:
        return true;
    default:
        return false;
    }
}

bool VersionTransition::isConverting() const
{
    return hasFunction() || _type == VersionTransitionKind::TransitionRef || _type == VersionTransitionKind::LimitedRef;
}

bool VersionTransition::matchesOriginal(const VersionTransition& original) const
{
    switch (_type) {
    case VersionTransitionKind::BirthRef: return original._type == VersionTransitionKind::Birth;
    case VersionTransitionKind::TransitionRef: return original._type == VersionTransitionKind::Transition;
    case VersionTransitionKind::LimitedRef: return original._type == VersionTransitionKind::Limited;
    case VersionTransitionKind::ReadRef: return original._type == VersionTransitionKind::Read;
    case VersionTransitionKind::WriteRef: return original._type == VersionTransitionKind::Write;
    default: return false;
    }
}

std::u16string VersionTransition::dump() const
{
    std::u16string text;
    text += std::u16string(u"  _type     = ") + getTypeName() + lineEnd;
    text += u"  _uid      = 0x" + StringConverter::uintToHexWString(_uid, true, 8) + lineEnd;
    text += u"  _vrm      = " + _vrm.toWString() + lineEnd;
    text += u"  _sub      = " + StringConverter::intToWString(_sub) + lineEnd;
    if (isReference()) {
        text += u"  _vrmOfOriginal = " + _vrmOfOriginal.toWString() + lineEnd;
        text += u"  _subOfOriginal = " + StringConverter::intToWString(_subOfOriginal) + lineEnd;
        text += u"  _original      = " + StringConverter::uintToHexWString(recordIdentity(_original), true, 8) +
                lineEnd;
    }
    return text;
}

} // namespace kvr::base
