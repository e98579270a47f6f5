#pragma once
// Walks over the elements of an array, optionally only those of one value type, and
// (NestedArrayIterator) down into the nested arrays.
//
//     for (NestedArrayIterator it(array, 0, true); !it.isFinished(); ++it)
//         use(it.getValue());
//
// Positions are plain numbers: the walked arrays must not change during the walk.

#include "kvr/Catalogue.h"
#include "kvr/base/pointer/SmartPointer.h"
#include "kvr/base/data/Storable.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kvr::base {

class Array;
class Reference;
class ValueType;

class ArrayIterator {
public:
    // `typeFilter` 0 visits every element, any other value type id only elements of
    // that type.
    ArrayIterator(const SmartPointer<Array>& array, std::int32_t typeFilter = 0);
    ArrayIterator(const ArrayIterator&) = delete;
    ArrayIterator& operator=(const ArrayIterator&) = delete;
    virtual ~ArrayIterator();

    // The innermost array walked has no current element. A nested walk is over when
    // this holds at the outermost array (isFinished).
    bool isAtEnd() const;
    bool isFinished() const { return stack_.size() <= 1 && isAtEnd(); }

    // To the next element (of the filter's type). Past the end: "Iterator out of bounds.".
    ArrayIterator& operator++();

    // The current element. At the end: "Iterator out of bounds.".
    ValueType* getValue() const;
    bool hasId() const;
    const std::u16string& getId() const;
    std::int32_t getType() const;
    SmartPointer<Array> getArray() const;
    SmartPointer<Storable> getStorable() const;
    Reference* getReference() const;

    // How deep the walk is: 1 in the array the iterator was made for.
    std::size_t getDepth() const { return stack_.size(); }

protected:
    struct Entry {
        std::uint32_t position;
        SmartPointer<Array> array;
    };

    // Without an array: a derived iterator pushes it once it is complete.
    explicit ArrayIterator(std::int32_t typeFilter) : typeFilter_(typeFilter) {}

    // One step, without the filter.
    virtual void advance();
    // Walks `array` from its first element (of the filter's type).
    void pushArray(const SmartPointer<Array>& array);

    void checkNotAtEnd(const LogNameEntry& function) const;
    const Entry& current() const { return stack_.back(); }
    bool currentHoldsArray() const;

    std::vector<Entry> stack_;

private:
    std::int32_t typeFilter_;
};

class NestedArrayIterator : public ArrayIterator {
public:
    // Without `recurse` every element is visited in pre-order, an element holding an
    // array before the elements of that array. With `recurse` elements holding arrays
    // are passed through (except the very first element), so only the others are
    // visited.
    NestedArrayIterator(const SmartPointer<Array>& array, std::int32_t typeFilter = 0, bool recurse = true);

protected:
    void advance() override;

private:
    bool recurse_;
};

} // namespace kvr::base
