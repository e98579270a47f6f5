/*
 * Walks array elements with a stack of positions, one entry for each array the walk is inside, the
 * innermost last. Incrementing checks the bounds, takes one raw step through the virtual advance
 * and repeats it until the filter type matches. The nested iterator overrides just that step to
 * enter and leave arrays.
 */
#include "kvr/base/data/ArrayIterator.h"

#include "kvr/Exception.h"
#include "kvr/base/data/Array.h"
#include "kvr/base/Messages.h"
#include "kvr/base/data/ValueType.h"

namespace kvr::base {

ArrayIterator::ArrayIterator(const SmartPointer<Array>& array, std::int32_t typeFilter) : typeFilter_(typeFilter)
{
    pushArray(array);
}

ArrayIterator::~ArrayIterator() = default;

bool ArrayIterator::isAtEnd() const
{
    const Entry& entry = current();
    return entry.position >= entry.array->getSize();
}

void ArrayIterator::checkNotAtEnd(const LogNameEntry& function) const
{
    // Only the outermost array can be left standing at its end, since advance pops exhausted
    // nested ones before it returns.
    if (stack_.size() <= 1 && isAtEnd())
        throw kvr::Exception(kvr::LogTextBase(&cat::MSG_IteratorOutOfBounds), KVR_SITE(function, cat::CLS_ArrayIterator));
}

ArrayIterator& ArrayIterator::operator++()
{
    checkNotAtEnd(cat::FNC_operatorIncrement);
    advance();
    if (typeFilter_ != 0) {
        while (!isFinished() && current().array->getType(current().position) != typeFilter_)
            advance();
    }
    return *this;
}

void ArrayIterator::advance()
{
    ++stack_.back().position;
}

void ArrayIterator::pushArray(const SmartPointer<Array>& array)
{
    stack_.push_back(Entry{0, array});
    // A first element of the wrong type is skipped at once, so the walk starts on a match or at
    // the end.
    if (typeFilter_ != 0 && !isAtEnd() && getType() != typeFilter_)
        ++*this;
}

bool ArrayIterator::currentHoldsArray() const
{
    return current().array->getType(current().position) == Array::valueType;
}

ValueType* ArrayIterator::getValue() const
{
    checkNotAtEnd(cat::FNC_getValue);
    return current().array->getValue(current().position);
}

bool ArrayIterator::hasId() const
{
    checkNotAtEnd(cat::FNC_hasId);
    return current().array->hasId(current().position);
}

const std::u16string& ArrayIterator::getId() const
{
    checkNotAtEnd(cat::FNC_getId);
    return current().array->getId(current().position);
}

std::int32_t ArrayIterator::getType() const
{
    checkNotAtEnd(cat::FNC_getType);
    return current().array->getType(current().position);
}

SmartPointer<Array> ArrayIterator::getArray() const
{
    checkNotAtEnd(cat::FNC_getArray);
    return current().array->getArray(current().position);
}

SmartPointer<Storable> ArrayIterator::getStorable() const
{
    checkNotAtEnd(cat::FNC_getStorable);
    return current().array->getStorable(current().position);
}

Reference* ArrayIterator::getReference() const
{
    checkNotAtEnd(cat::FNC_getReference);
    const Array& array = *current().array;
    return array.convertToReference(*array.getValue(current().position), &cat::FNC_getReference);
}

NestedArrayIterator::NestedArrayIterator(const SmartPointer<Array>& array, std::int32_t typeFilter, bool recurse)
    : ArrayIterator(typeFilter), recurse_(recurse)
{
    // Pushed here because a virtual call from the base constructor would reach the base advance,
    // and the first filtered step would not descend.
    pushArray(array);
}

void NestedArrayIterator::advance()
{
    for (;;) {
        // The outer position stays on the element holding the array until that array is finished.
        if (currentHoldsArray())
            stack_.push_back(Entry{0, current().array->getArray(current().position)});
        else
            ++stack_.back().position;
        // In [1, [2], 3] the step from 2 exhausts the inner array, pops it and moves the outer
        // position from 1 to 2, where 3 stands. An empty nested array is left the same way at
        // once.
        while (stack_.size() > 1 && isAtEnd()) {
            stack_.pop_back();
            ++stack_.back().position;
        }
        if (!recurse_ || isAtEnd() || !currentHoldsArray())
            return;
    }
}

} // namespace kvr::base
