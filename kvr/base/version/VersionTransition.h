#pragma once
// Version transitions: the records with which a library says at which data version
// the stored form of one of its classes changed, and how older data is rewritten.
//
// Each library keeps its records in a static table that lives until the process
// ends; the registry and the conversion keep non-owning pointers to them.

#include "kvr/base/version/DataVersion.h"

#include <cstdint>
#include <string>

namespace kvr::base {

class VersionTransitionContext;

// The text of a type UID in the log items of conversion: "0x" and eight upper-case
// hexadecimal digits, marked as developer text so that it is never translated.
std::u16string uidLogArgument(std::uint32_t uid);

// Rewrites one stored object from the form before the transition's version into
// the form of that version. It reports failure by throwing or by marking the
// context impossible.
using VersionTransitionFunction = void (*)(VersionTransitionContext& context);

// Stored as an int; a value outside 0..12 is named "Unknown" and refused by the
// registry.
enum class VersionTransitionKind : std::int32_t {
    Birth = 0,        // first version of the type
    Rebirth = 1,      // starts the type anew; every earlier transition becomes blocked
    Transition = 2,   // data of the previous version is rewritten by the function
    Retransition = 3, // replaces the previous transition, which becomes blocked
    Limited = 4,      // base of a limited transition line; carries the line's function
    Relimited = 5,    // repeats an earlier limited line; blocks the previous transition
    Read = 6,         // member of the line of its version that is read
    Write = 7,        // member of a limited line that the line writes
    // References to an original of the matching kind in an older branch, registered
    // there after its data branch line.
    BirthRef = 8,
    TransitionRef = 9, // converts with the original's function
    LimitedRef = 10,   // base of a reference line
    ReadRef = 11,
    WriteRef = 12,
};

inline constexpr int versionTransitionKindCount = 13;

constexpr bool isKnownVersionTransitionKind(VersionTransitionKind kind)
{
    return static_cast<std::int32_t>(kind) >= 0 && static_cast<std::int32_t>(kind) < versionTransitionKindCount;
}

// "Birth", "Transition (ref)", ...; "Unknown" outside 0..12.
const char16_t* getVersionTransitionKindName(VersionTransitionKind kind);
bool isReferenceKind(VersionTransitionKind kind);
// The kinds that join the transition line of their version.
bool isLineKind(VersionTransitionKind kind);

// A plain record: constant after construction, except for _original, which the
// registry links while it registers the record.
class VersionTransition {
public:
    constexpr VersionTransition(VersionTransitionKind type, std::int32_t uid, const Vrm& vrm, std::int32_t sub,
                                VersionTransitionFunction function = nullptr, const Vrm& vrmOfOriginal = nullVrm,
                                std::int32_t subOfOriginal = 0)
        : _type(type), _uid(uid), _vrm(vrm), _sub(sub), _function(function), _vrmOfOriginal(vrmOfOriginal),
          _subOfOriginal(subOfOriginal)
    {
    }

    const char16_t* getTypeName() const { return getVersionTransitionKindName(_type); }
    DataVersion getDataVersion() const { return {_vrm, _sub}; }
    bool hasFunction() const { return _function != nullptr; }
    bool isReference() const { return isReferenceKind(_type); }
    // Has a function, or converts with its original's (TransitionRef, LimitedRef).
    bool isConverting() const;
    // This record's reference kind is the reference form of the original's kind.
    bool matchesOriginal(const VersionTransition& original) const;
    void callFunction(VersionTransitionContext& context) const { _function(context); }

    // The registry links references in tables that are otherwise constant.
    void setOriginal(const VersionTransition* original) const { _original = original; }
    const VersionTransition* getOriginal() const { return _original; }

    // Four lines ("  _type     = Birth", ...), seven for the reference kinds; CR LF ends.
    std::u16string dump() const;

    VersionTransitionKind _type;
    // Class UID of the stored type.
    std::int32_t _uid;
    // Version at which the transition takes effect.
    Vrm _vrm;
    // Orders the transitions registered at one version (1, 2, 3, ...).
    std::int32_t _sub;
    VersionTransitionFunction _function;
    // Reference kinds: the data version of the original; other kinds: 0.0.0 and 0.
    Vrm _vrmOfOriginal;
    std::int32_t _subOfOriginal;
    mutable const VersionTransition* _original = nullptr;
};

} // namespace kvr::base
