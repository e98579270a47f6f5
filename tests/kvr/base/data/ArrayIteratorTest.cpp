/*
 * Checks the flat and the nested array iterator against small arrays built in place. visit()
 * drives an iterator to its end and turns what it saw into texts, so walks are compared as whole
 * lists, and it leaves the iterator finished for further checks. The flat tests cover the type
 * filter, reading the current element and the error raised at the end. The nested tests cover the
 * order of the walk, whether nested arrays are visited themselves, and the way back out of them.
 */
#include "kvr/base/data/ArrayIterator.h"

#include "kvr/base/data/Array.h"
#include "kvr/base/Messages.h"
#include "kvr/base/data/Reference.h"
#include "kvr/base/data/ValueType.h"

#include "support/ArrayTestSupport.h"
#include "support/Raises.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace kvr::base;
using kvr::test::silent;
using testsupport::raisedBy;

// The texts of the visited elements: nested arrays as "[]", everything else as text.
std::vector<std::u16string> visit(ArrayIterator& iterator)
{
    std::vector<std::u16string> visited;
    // The type is asked first, so an array element becomes a fixed mark and getValue() is not
    // called on it.
    for (; !iterator.isFinished(); ++iterator)
        visited.push_back(iterator.getType() == Array::valueType ? u"[]" : iterator.getValue()->toWString());
    return visited;
}

SmartPointer<Array> nestedOf(std::initializer_list<int> values)
{
    SmartPointer<Array> array(new Array);
    for (int value : values)
        array->addInt(value, silent);
    return array;
}

using Texts = std::vector<std::u16string>;

TEST(ArrayIterator, FiltersByValueType)
{
    SmartPointer<Array> array(new Array);
    array->addInt(1, silent);
    array->addString("two", silent);
    array->addInt(3, silent);
    array->addString("four", silent);

    ArrayIterator all(array);
    EXPECT_EQ(visit(all), (Texts{u"1", u"two", u"3", u"four"}));
    ArrayIterator strings(array, ValueTypeIds::String);
    EXPECT_EQ(visit(strings), (Texts{u"two", u"four"}));
    // No element is a Double, so construction alone already runs to the end.
    ArrayIterator doubles(array, ValueTypeIds::Double);
    EXPECT_TRUE(doubles.isAtEnd());

    // The temporary pointer from nestedOf() is gone after this line, so the iterator must hold the
    // array itself for the walk below.
    ArrayIterator onlyInts(nestedOf({5}), ValueTypeIds::Int);
    EXPECT_EQ(visit(onlyInts), (Texts{u"5"}));
}

TEST(ArrayIterator, OutOfBoundsAtTheEnd)
{
    ArrayIterator empty(SmartPointer<Array>(new Array));
    EXPECT_TRUE(empty.isAtEnd());
    // The listed calls, the increment included, must raise the same message; the paired entry
    // checks that the error names the function that was called.
    const std::pair<const kvr::LogNameEntry*, std::function<void()>> calls[] = {
        {&cat::FNC_getValue, [&] { empty.getValue(); }},
        {&cat::FNC_hasId, [&] { empty.hasId(); }},
        {&cat::FNC_getId, [&] { empty.getId(); }},
        {&cat::FNC_getType, [&] { empty.getType(); }},
        {&cat::FNC_getArray, [&] { empty.getArray(); }},
        {&cat::FNC_getStorable, [&] { empty.getStorable(); }},
        {&cat::FNC_getReference, [&] { empty.getReference(); }},
        {&cat::FNC_operatorIncrement, [&] { ++empty; }},
    };
    for (const auto& [function, call] : calls) {
        const auto e = raisedBy(call);
        ASSERT_TRUE(e) << function->name;
        EXPECT_EQ(e->getMessageEntry(), &cat::MSG_IteratorOutOfBounds);
        EXPECT_EQ(e->getFunctionEntry(), function);
        EXPECT_EQ(e->getClassEntry(), &cat::CLS_ArrayIterator);
    }
}

TEST(ArrayIterator, ReadsTheCurrentElement)
{
    SmartPointer<Array> array(new Array);
    array->addArray(u"nested", nestedOf({1}), silent);
    array->addReference(u"ref", Reference(), silent);
    array->addInt(7, silent);
    ArrayIterator iterator(array);
    EXPECT_TRUE(iterator.hasId());
    EXPECT_EQ(iterator.getId(), u"nested");
    EXPECT_EQ(iterator.getArray(), array->getArray(0));
    ++iterator;
    EXPECT_EQ(iterator.getReference(), array->getValue(1)->getReference());
    ++iterator;
    EXPECT_FALSE(iterator.hasId());
    EXPECT_TRUE(testsupport::raises([&] { iterator.getId(); }, cat::MSG_ElementHasNoIdentifier));
}

TEST(NestedArrayIterator, PreOrderOrThroughNestedArrays)
{
    // 1, [2, 3], [], [[4]], 5
    SmartPointer<Array> array(new Array);
    array->addInt(1, silent);
    array->addArray(nestedOf({2, 3}), silent);
    array->addArray(nestedOf({}), silent);
    SmartPointer<Array> deep(new Array);
    deep->addArray(nestedOf({4}), silent);
    array->addArray(deep, silent);
    array->addInt(5, silent);

    // With no type filter and arrays visited, an array comes before its contents: [[4]] gives its
    // own mark, the mark of [4], then 4.
    NestedArrayIterator preOrder(array, 0, false);
    EXPECT_EQ(visit(preOrder), (Texts{u"1", u"[]", u"2", u"3", u"[]", u"[]", u"[]", u"4", u"5"}));
    NestedArrayIterator through(array, 0, true);
    EXPECT_EQ(visit(through), (Texts{u"1", u"2", u"3", u"4", u"5"}));
    // The filter limits what is visited, not where the walk goes: 2, 3 and 4 are found although
    // the arrays around them do not match.
    NestedArrayIterator ints(array, ValueTypeIds::Int, false);
    EXPECT_EQ(visit(ints), (Texts{u"1", u"2", u"3", u"4", u"5"}));
    NestedArrayIterator arrays(array, Array::valueType, false);
    EXPECT_EQ(visit(arrays), (Texts{u"[]", u"[]", u"[]", u"[]"}));
}

TEST(NestedArrayIterator, AWalkEndingInsideNestedArraysFinishes)
{
    SmartPointer<Array> array(new Array);
    array->addArray(nestedOf({1}), silent);
    SmartPointer<Array> last(new Array);
    last->addArray(nestedOf({2}), silent);
    array->addArray(last, silent);
    // The very first element is visited even when it holds an array.
    NestedArrayIterator through(array, 0, true);
    EXPECT_EQ(visit(through), (Texts{u"[]", u"1", u"2"}));
    // The last value lies two arrays further in, yet the finished walk is back at depth 1.
    EXPECT_EQ(through.getDepth(), 1u);
    // The exception for the first element does not beat the type filter: with no String anywhere,
    // construction walks to the end.
    NestedArrayIterator strings(array, ValueTypeIds::String, true);
    EXPECT_TRUE(strings.isFinished());
}

} // namespace
