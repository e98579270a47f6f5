#pragma once
// Version numbers: the four-byte Vrm and the Vrmbc with its counter.

#include <cstdint>
#include <string>

namespace kvr {

// version.release.modification with a build: 0 for a finished version, 1 to 255 for
// the builds leading up to it. Build 0 ranks above every other build of the same
// three numbers: 1.2.3-5 < 1.2.3-9 < 1.2.3 < 1.2.4-1.
class Vrm {
public:
    constexpr Vrm() = default;
    constexpr Vrm(std::uint8_t version, std::uint8_t release, std::uint8_t modification, std::uint8_t build = 0)
        : version_(version), release_(release), modification_(modification), build_(build)
    {
    }

    constexpr std::uint8_t getVersion() const { return version_; }
    constexpr std::uint8_t getRelease() const { return release_; }
    constexpr std::uint8_t getModification() const { return modification_; }
    constexpr std::uint8_t getBuild() const { return build_; }

    friend constexpr bool operator==(const Vrm&, const Vrm&) = default;
    friend constexpr bool operator<(const Vrm& a, const Vrm& b)
    {
        if (a.version_ != b.version_)
            return a.version_ < b.version_;
        if (a.release_ != b.release_)
            return a.release_ < b.release_;
        if (a.modification_ != b.modification_)
            return a.modification_ < b.modification_;
        if (a.build_ == 0)
            return false;
        return b.build_ == 0 || a.build_ < b.build_;
    }
    friend constexpr bool operator>(const Vrm& a, const Vrm& b) { return b < a; }
    friend constexpr bool operator<=(const Vrm& a, const Vrm& b) { return !(b < a); }
    friend constexpr bool operator>=(const Vrm& a, const Vrm& b) { return !(a < b); }

    // Storage text: "1.5.0-2"; a finished version has no build suffix ("1.3.0").
    std::u16string toWString() const;
    // Reads the storage text ("1.2", "1.2.3", "1.2.3-4"); false, with the value
    // unchanged, when the text is not one.
    bool fromWString(const std::u16string& text);
    // Display text, marked as not to be translated: level 0 "1.5", level 1 "1.5.0",
    // level 2 "1.5.0-2"; a non-empty infix (translated) goes before the modification.
    std::u16string toDisplayWString(int level, const std::u16string& infix = {}) const;

private:
    std::uint8_t version_ = 0;
    std::uint8_t release_ = 0;
    std::uint8_t modification_ = 0;
    std::uint8_t build_ = 0;
};

// A Vrm with a counter of builds, used for the versions of translation tables. A
// finished version (build 0) always has counter 0: construction and assignment
// raise "Vrmbc is finalized but not completed" otherwise.
class Vrmbc {
public:
    Vrmbc() = default;
    explicit Vrmbc(const Vrm& vrm, std::uint32_t counter = 0);
    Vrmbc(const Vrmbc& other) = default;
    Vrmbc& operator=(const Vrmbc& other);

    const Vrm& getVrm() const { return vrm_; }
    std::uint32_t getCounter() const { return counter_; }

    void validate() const;

    // "1.2.3-4-5": Vrm text, "-" and the counter; without a counter just the Vrm text.
    std::u16string toWString() const;
    // Reads that text; false, with the whole value unchanged, when it is not one or
    // breaks the invariant.
    bool fromWString(const std::u16string& text);

    friend bool operator==(const Vrmbc&, const Vrmbc&) = default;

private:
    static void validate(const Vrm& vrm, std::uint32_t counter);

    Vrm vrm_;
    std::uint32_t counter_ = 0;
};

} // namespace kvr
