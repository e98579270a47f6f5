#pragma once
// Names of enumeration values: the internal name written to files, and the display
// name shown to users.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <type_traits>

namespace kvr {

namespace detail {
[[noreturn]] void throwNoInternalStringForEnum();
[[noreturn]] void throwNoEnumForInternalString();
[[noreturn]] void throwNoDisplayStringForEnum();
} // namespace detail

// One instance per enumeration type, made on first use and filled by the function
// `registerEnumTypeInfo(EnumTypeInfo<Enum>&)` that the enumeration's namespace
// provides (found by argument-dependent lookup). Internal names are compared
// exactly (case-sensitive).
template <class Enum>
class EnumTypeInfo {
    static_assert(std::is_enum_v<Enum>);

public:
    virtual ~EnumTypeInfo() = default;

    static std::u16string toInternalWString(Enum value)
    {
        const auto& names = instance().internalNames_;
        const auto it = names.find(static_cast<std::int32_t>(value));
        if (it == names.end())
            detail::throwNoInternalStringForEnum();
        return it->second;
    }
    static std::u16string toDisplayWString(Enum value)
    {
        const auto& names = instance().displayNames_;
        const auto it = names.find(static_cast<std::int32_t>(value));
        if (it == names.end())
            detail::throwNoDisplayStringForEnum();
        return it->second;
    }
    static Enum fromInternalWString(const std::u16string& text)
    {
        const auto& values = instance().values_;
        const auto it = values.find(text);
        if (it == values.end())
            detail::throwNoEnumForInternalString();
        return static_cast<Enum>(it->second);
    }
    static bool isInternalWString(const std::u16string& text) { return instance().values_.contains(text); }
    // 0 for a text that is not registered: ask isInternalWString first to tell them apart.
    static Enum tryFromInternalWString(const std::u16string& text)
    {
        const auto& values = instance().values_;
        const auto it = values.find(text);
        return static_cast<Enum>(it == values.end() ? 0 : it->second);
    }
    static const std::set<std::int32_t>& getValues() { return instance().allValues_; }

    // Empty names are not registered; a repeated registration overwrites.
    void add(Enum value, const std::u16string& internalName, const std::u16string& displayName)
    {
        const auto number = static_cast<std::int32_t>(value);
        allValues_.insert(number);
        if (!internalName.empty()) {
            internalNames_[number] = internalName;
            values_[internalName] = number;
        }
        if (!displayName.empty())
            displayNames_[number] = displayName;
    }

private:
    EnumTypeInfo() { registerEnumTypeInfo(*this); }

    static const EnumTypeInfo& instance()
    {
        static const EnumTypeInfo info;
        return info;
    }

    std::map<std::int32_t, std::u16string> internalNames_;
    std::map<std::u16string, std::int32_t> values_;
    std::map<std::int32_t, std::u16string> displayNames_;
    std::set<std::int32_t> allValues_;
};

// The stage of a product version. Display names are developer texts.
struct DevelopmentPhase {
    enum Enum : std::int32_t { PreAlpha = 0, Alpha = 1, Beta = 2, Gamma = 3 };
};
void registerEnumTypeInfo(EnumTypeInfo<DevelopmentPhase::Enum>& info);

struct ReleaseState {
    enum Enum : std::int32_t { None = 0, RC1 = 1, RC2 = 2, RC3 = 3, RC4 = 4, RC5 = 5, Release = 100 };
};
void registerEnumTypeInfo(EnumTypeInfo<ReleaseState::Enum>& info);

} // namespace kvr
