#pragma once
// A wide text value of 16-bit code units.

#include "kvr/base/data/TextValue.h"

namespace kvr::base {

class WString : public TextValue<WString, ValueTypeIds::WString, std::u16string> {
public:
    WString() = default;
    explicit WString(std::u16string text) : TextValue(std::move(text)) {}
    WString(const WString& other) = default;
};

} // namespace kvr::base
