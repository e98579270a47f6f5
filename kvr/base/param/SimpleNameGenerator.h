#pragma once
// Makes element names unique within the arrays it watches: a proposal is split into a
// stem and a trailing number, and the number counts up until stem + number names no
// element of any watched array (letter case ignored).

#include "kvr/base/data/Storable.h"
#include "kvr/base/pointer/WeakPointer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kvr::base {

class Array;

class SimpleNameGenerator : public Storable {
public:
    static constexpr Uid uid = 0x2003b;

    // The generation modes of generateName; every other mode generates nothing.
    enum Mode : std::int32_t {
        // Counting starts at 1.
        CountFromOne = 0,
        // Counting starts at the proposal's own number (1 when it has none).
        CountFromProposal = 2,
    };

    SimpleNameGenerator() = default;
    // Copies the prefix only: the copy watches no arrays.
    SimpleNameGenerator(const SimpleNameGenerator& other);

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || Storable::isOfType(u); }
    std::u16string getTypeName() const override { return u"SimpleNameGenerator"; }
    SmartPointer<Storable> duplicate() const override;

    // The stem of a proposal that has none of its own.
    const std::u16string& getPrefix() const { return prefix_; }
    void setPrefix(const std::u16string& prefix) { prefix_ = prefix; }

    // Watches the array without keeping it alive; the array lives in a counted
    // pointer. Adding one array twice is allowed.
    void addWatchedArray(Array& array);
    // Whether an element of a watched array has the name: exactly, or ignoring letter
    // case. Arrays that have died are dropped from the list on the way.
    bool isNameUsed(const std::u16string& name, bool exact);
    // The first free name; the empty text for a mode that is not a Mode. An element of
    // a watched array without identifier makes the look-up fail.
    std::u16string generateName(const std::u16string& proposal, std::int32_t mode);

    // The one element "Prefix" (WString), written silently and required when read.
    void addToArray(Array& array) const override;
    void fromArray(const Array& array, bool notify) override;

private:
    std::u16string prefix_;
    std::vector<WeakPointer<Array>> watchedArrays_;
};

} // namespace kvr::base
