#pragma once
// A narrow text value: bytes, read as Latin-1 wherever they meet wide text.

#include "kvr/base/data/TextValue.h"

namespace kvr::base {

class String : public TextValue<String, ValueTypeIds::String, std::string> {
public:
    String() = default;
    explicit String(std::string text) : TextValue(std::move(text)) {}
    String(const String& other) = default;
};

} // namespace kvr::base
