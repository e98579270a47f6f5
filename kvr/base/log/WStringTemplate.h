#pragma once
// Expands variables in a text: every occurrence of a variable's name is replaced by
// its value. The variables are the elements of a values array: the identifier is the
// name, the element read as wide text is the value. Names are matched literally,
// case-sensitively; the template has no syntax of its own.

#include "kvr/base/pointer/SmartPointer.h"

#include <cstdint>
#include <string>

namespace kvr::base {

class Array;

class WStringTemplate {
public:
    // An empty values array of its own.
    WStringTemplate();
    WStringTemplate(const WStringTemplate&) = delete;
    WStringTemplate& operator=(const WStringTemplate&) = delete;
    virtual ~WStringTemplate();

    // Shares the given array from now on.
    void setValues(const SmartPointer<Array>& values);
    const SmartPointer<Array>& getValues() const { return values_; }

    // One pass turns every name in the text into its value, names in array order: where
    // two names overlap, the earlier one wins. Values are inserted after all names were
    // found, so names that a value brings in are expanded only by a further pass. The
    // expansion ends after a pass that found no name, or after maxPasses passes. With
    // maxPasses 0 it also ends after one pass more than there are variables: that
    // expands every nesting of values, and only values that refer to each other in a
    // cycle would need more, without ever ending. Elements without identifier (or with
    // an empty one, which would occur everywhere) are no variables.
    std::u16string expand(const std::u16string& text, std::uint32_t maxPasses) const;

private:
    SmartPointer<Array> values_;
};

} // namespace kvr::base
