#pragma once
// The rule by which a wide-string parameter removes a repeated character from the
// ends of a text when it turns a value into editor text and back.

#include "kvr/base/data/ArraySupport.h"

#include <string>

namespace kvr::base {

class WStringTrimmer : public ArraySupport {
public:
    // The default rule trims nothing.
    explicit WStringTrimmer(bool trailing = false, bool leading = false, char16_t what = u' ')
        : trailing_(trailing), leading_(leading), what_(what)
    {
    }
    WStringTrimmer(const WStringTrimmer& other) = default;
    WStringTrimmer& operator=(const WStringTrimmer& other) = default;

    bool isTrailing() const { return trailing_; }
    bool isLeading() const { return leading_; }
    char16_t getWhat() const { return what_; }
    bool isActive() const { return trailing_ || leading_; }

    std::u16string trim(const std::u16string& text) const;

    // "trailing", "leading" and "what"; reading needs all three.
    void addToArray(Array& array) const override;
    void fromArray(const Array& array, bool notify) override;

private:
    bool trailing_;
    bool leading_;
    char16_t what_;
};

} // namespace kvr::base
