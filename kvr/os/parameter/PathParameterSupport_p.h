#pragma once
// What the file and the directory parameter share: the stored path inside a value,
// the case rule on whole paths, and the stored default path.

#include "kvr/base/param/CharacterCaseProperty.h"
#include "kvr/base/data/StorableValue.h"
#include "kvr/base/data/ValueType.h"
#include "kvr/os/StorableWindowsPath.h"

namespace kvr::base::detail {

// The name under which both parameters store their default path.
inline constexpr char16_t defaultPathKey[] = u"default";

// The stored path a value holds; any other stored object breaks the parameters'
// invariant and is the fatal downcast error.
inline SmartPointer<StorableWindowsPath> storedPathOf(const ValueType& value)
{
    return smartDowncast<StorableWindowsPath>(value.getStorable());
}

// Applies the case rule to the whole text; true when that changed the path.
inline bool applyCharacterCase(const CharacterCaseProperty& rule, os::WindowsPath& path)
{
    std::u16string text = path.toWString();
    if (!rule.applyCharacterCase(text))
        return false;
    path = os::WindowsPath(text);
    return true;
}

// A new value holding a new stored path, without provider.
inline std::unique_ptr<ValueType> storedPathValue(const os::WindowsPath& path)
{
    return std::make_unique<StorableValue>(makeSmartPointer<StorableWindowsPath>(path));
}

} // namespace kvr::base::detail
