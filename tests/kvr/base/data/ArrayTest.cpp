/*
 * Checks Array as an ordered list of typed values that can also be found through an identifier
 * index. The tests cover lookup by identifier and by the [n] form, the index and the cached
 * positions under many changes, typed reads in the three conversion modes, units, the current
 * element and flags. Each test builds its own arrays, usually changes them silently, and then
 * compares the values, positions or exceptions it gets. Failures are mostly checked through
 * expectFailure, which compares message, function, class and arguments together.
 */
#include "kvr/base/data/Array.h"

#include "kvr/StringConverter.h"
#include "kvr/base/data/Double.h"
#include "kvr/base/data/Int.h"
#include "kvr/base/Messages.h"
#include "kvr/base/unit/UnitManager.h"
#include "kvr/base/data/WString.h"

#include "support/ArrayTestSupport.h"
#include "support/Raises.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace {

using namespace kvr::base;
using kvr::test::caller;
using kvr::test::nobody;
using kvr::test::silent;
using kvr::test::unitWithFactor;
using testsupport::raisedBy;
using testsupport::raises;

// Exception arguments carry the private-use character U+E000 in front of their text, so expected
// arguments must be built with it. The formatted reason does not show it.
std::u16string marked(std::u16string_view text)
{
    return u'\uE000' + std::u16string(text);
}

// The call throws the message under the function, with exactly these arguments.
void expectFailure(const std::function<void()>& call, const kvr::MessageEntry& message,
                   const kvr::LogNameEntry& function, const std::vector<std::u16string>& arguments = {})
{
    // The ASSERT lines leave only this helper, so a test continues after a failed check. Entries
    // are compared by address, which makes two messages with equal text still different.
    const auto e = raisedBy(call);
    ASSERT_TRUE(e) << "no exception";
    EXPECT_EQ(e->getMessageEntry(), &message) << kvr::StringConverter::toUtf8(e->getReason());
    EXPECT_EQ(e->getFunctionEntry(), &function) << e->getFunctionEntry()->name;
    EXPECT_EQ(e->getClassEntry(), &cat::CLS_Array);
    // An exception without an argument list counts as having none, which is what the default for
    // arguments expects.
    const std::size_t count = e->getArguments() ? e->getArguments()->getCount() : 0;
    // The counts must agree before the loop starts, because the loop indexes the expected list by
    // the count of the actual one.
    ASSERT_EQ(count, arguments.size());
    for (std::size_t i = 0; i < count; ++i)
        EXPECT_EQ(e->getArguments()->getArgument(i), arguments[i]) << i;
}

// The elements have no identifiers, and each value equals its position, so a read shows at once
// which element was reached.
SmartPointer<Array> plainArray(std::uint32_t size)
{
    SmartPointer<Array> array(new Array);
    for (std::uint32_t i = 0; i < size; ++i)
        array->addInt(static_cast<std::int32_t>(i), silent);
    return array;
}

TEST(Array, ANewArrayIsEmptyConvertsAndKeepsIdentifiersUnique)
{
    const SmartPointer<Array> array(new Array);
    EXPECT_EQ(array->getSize(), 0u);
    EXPECT_EQ(array->getTypeConversionMode(), TypeConversionMode::Convert);
    EXPECT_TRUE(array->hasUniqueIds());
    EXPECT_FALSE(array->hasCurrent());
    EXPECT_EQ(array->getTypeUid(), 0u);
    EXPECT_EQ(array->getBackwardPointer(), nullptr);
    EXPECT_FALSE(array->getSharedLock());
    EXPECT_NE(array->getIid(), Array().getIid()) << "every array has an identity of its own";

    EXPECT_EQ(array->getUid(), 0x20018u);
    EXPECT_EQ(array->getTypeName(), u"Array");
    // The array must report its own type and both of its link parent types.
    for (const kvr::Uid uid : {Array::uid, LinkParent::uid, LinkParentBase::uid})
        EXPECT_TRUE(array->isOfType(uid)) << uid;
    // A type set by hand shows up in the type information, while the value type stays Array.
    array->setTypeUid(0x2002f);
    EXPECT_TRUE(array->getTypeInfo() == TypeInfo::forClass(0x2002f, ValueTypeIds::Array));
}

// The reported upper bound is the size minus one in unsigned 32-bit arithmetic. For an empty array
// this gives 4294967295, for three elements 2.
TEST(Array, PositionsOutOfRangeReportTheValidRangeAlsoForTheEmptyArray)
{
    const SmartPointer<Array> empty(new Array);
    expectFailure([&] { empty->checkIndex(0, &cat::FNC_getValue); }, cat::MSG_IndexOutOfRange, cat::FNC_getValue,
                  {marked(u"0"), marked(u"0"), marked(u"4294967295")});
    expectFailure([&] { empty->getWString(0u); }, cat::MSG_IndexOutOfRange, cat::FNC_getWString,
                  {marked(u"0"), marked(u"0"), marked(u"4294967295")});
    // The readable reason contains the same numbers, but without the mark in front of each
    // argument.
    EXPECT_EQ(raisedBy([&] { empty->getInt(0u); })->getReason(), u"Index 0 is out of range [0..4294967295].");

    const SmartPointer<Array> three = plainArray(3);
    expectFailure([&] { three->getInt(3u); }, cat::MSG_IndexOutOfRange, cat::FNC_getInt,
                  {marked(u"3"), marked(u"0"), marked(u"2")});
    EXPECT_EQ(three->getInt(2u), 2);
}

TEST(Array, FindElementTriesTheIdentifierFirstAndThenTheIndexForm)
{
    const SmartPointer<Array> array = plainArray(3);
    // Stands at position 3 and shares its name with the index form of position 0. As identifiers
    // win, [0] gives 30 and not the 0 stored at the first position.
    array->addInt(u"[0]", 30, silent); // an identifier that looks like a position
    array->addInt(u"x", 40, silent);

    struct Case {
        std::u16string id;
        std::optional<std::int32_t> value; // none: not found
    };
    // The array has five elements, so [4] reaches x and [5] is not found. A number without
    // brackets is no position. [4294967296] is 2 to the power of 32 and must not wrap round to
    // position 0. An index that is too large fails as an unknown item, not as an index out of
    // range.
    const Case cases[] = {
        {u"[2]", 2},  {u"[0]", 30},   {u"[3]", 30}, {u"[4]", 40}, {u"x", 40},     {u"[5]", {}}, {u"[7]", {}},
        {u"[x]", {}}, {u"7", {}},     {u"[]", {}},  {u"[", {}},   {u"", {}},      {u"X", {}},   {u"[-1]", {}},
        {u"[4294967296]", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(kvr::StringConverter::toUtf8(c.id));
        if (c.value) {
            EXPECT_EQ(array->findElement(c.id)->getValue()->toInt(false), *c.value);
        } else {
            // The caller may pass the function that the exception shall name. Without it,
            // findElement names itself.
            expectFailure([&] { array->findElement(c.id, &cat::FNC_setCurrent); }, cat::MSG_ItemNotFound,
                          cat::FNC_setCurrent, {marked(c.id)});
            expectFailure([&] { array->findElement(c.id); }, cat::MSG_ItemNotFound, cat::FNC_findElement,
                          {marked(c.id)});
        }
    }
    // Lookup of a position accepts the index form as well, unlike the calls that follow.
    EXPECT_EQ(array->getIndex(u"[1]"), 1u);

    // contains and the typed getters use the identifier index only.
    EXPECT_TRUE(array->contains(u"[0]"));
    EXPECT_FALSE(array->contains(u"[1]"));
    expectFailure([&] { array->getInt(u"[1]"); }, cat::MSG_ItemNotFound, cat::FNC_getInt, {marked(u"[1]")});
    // This lookup answers a miss with null instead of an exception.
    EXPECT_EQ(array->findValue(u"[1]", nullptr), nullptr);
}

TEST(Array, RepeatedIdentifiersAreFoundInTheOrderTheyEnteredTheIndex)
{
    const SmartPointer<Array> array(new Array);
    array->addInt(u"a", 1, silent);
    // While identifiers must be unique, a repeated one is refused and the array keeps its size.
    EXPECT_TRUE(raises([&] { array->addInt(u"a", 2, silent); }, cat::MSG_UnableToAdd));
    EXPECT_EQ(array->getSize(), 1u);

    array->allowDuplicateIds();
    EXPECT_FALSE(array->hasUniqueIds());
    array->addInt(u"a", 2, silent);
    // Goes to the front of the array but to the end of the index. The values now stand as 3, 1, 2,
    // 4, while a lookup of a meets them in the order 1, 2, 3.
    array->insertValue(0, std::make_unique<Int>(3), u"a", silent);
    array->addInt(u"b", 4, silent);
    EXPECT_EQ(array->getSize(), 4u);
    EXPECT_EQ(array->getInt(u"a"), 1) << "the first to enter the index, not the first position";

    array->remove(u"a", silent);
    EXPECT_EQ(array->getInt(u"a"), 2);
    // With 1 removed, this renames the element with value 2, which leaves 3 as the only a.
    // Renaming it back puts it behind 3, so the next removal takes 3 and then 2 is found.
    array->setIdAt(array->getIndex(u"a"), u"c", silent);
    EXPECT_EQ(array->getInt(u"a"), 3);
    array->setIdAt(array->getIndex(u"c"), u"a", silent);
    EXPECT_EQ(array->getInt(u"a"), 3) << "a renamed element enters the index again, behind the others";
    array->remove(u"a", silent);
    EXPECT_EQ(array->getInt(u"a"), 2);
    array->remove(u"a", silent);
    EXPECT_FALSE(array->contains(u"a"));
    EXPECT_EQ(array->getInt(u"b"), 4);
}

TEST(Array, TheIdentifierIndexStaysRightThroughManyRemovalsAndRenames)
{
    // Enough identifiers for the index to grow several times and for neighbouring
    // slots to collide; a simple generator picks the order of removals.
    const SmartPointer<Array> array(new Array);
    constexpr std::int32_t count = 3000;
    // A plain model of the array: one entry for each identifier, against which the index is
    // compared after each round.
    std::vector<bool> present(count, true);
    const auto name = [](std::int32_t i) { return std::u16string(u"id").append(kvr::StringConverter::intToWString(i)); };
    for (std::int32_t i = 0; i < count; ++i)
        array->addInt(name(i), i, silent);

    // The fixed start value makes each run draw the same sequence, so a failure can be repeated.
    std::uint32_t state = 12345;
    const auto next = [&state] {
        // Unsigned overflow is well defined and part of the generator. The lowest bits of such a
        // generator repeat after short periods, so the next line shifts eight of them away before
        // it takes the remainder.
        state = state * 1103515245u + 12345u;
        return (state >> 8) % count;
    };
    for (int round = 0; round < 4; ++round) {
        // Each round draws 600 numbers. A number drawn again after its removal is skipped, so
        // fewer elements change as the rounds go on.
        for (int k = 0; k < count / 5; ++k) {
            const auto i = static_cast<std::int32_t>(next());
            if (!present[i])
                continue;
            if (k % 3 == 0) {
                // Renames the element and gives it its old name back. The identifier leaves the
                // index and enters it again, yet the model needs no change. The added apostrophe
                // cannot clash with a name built from a number.
                array->setIdAt(array->getIndex(name(i)), name(i) + u"'", silent);
                array->setIdAt(array->getIndex(name(i) + u"'"), name(i), silent);
            } else {
                array->remove(name(i), silent);
                present[i] = false;
            }
        }
        // The removed identifiers are checked too. A bad removal could hide a neighbour that is
        // still present or leave an entry that should be gone, and this loop notices both.
        for (std::int32_t i = 0; i < count; ++i) {
            ASSERT_EQ(array->contains(name(i)), present[i]) << i;
            if (present[i]) {
                ASSERT_EQ(array->getInt(name(i)), i);
            }
        }
    }

    // A small index of changing identifiers: its clusters often run over the end of
    // the table.
    const SmartPointer<Array> small(new Array);
    // Sixty-four names compete for at most seven places, so the table stays small while its
    // contents keep changing.
    constexpr std::int32_t pool = 64;
    std::vector<bool> inSmall(pool, false);
    std::int32_t size = 0;
    for (int step = 0; step < 5000; ++step) {
        const auto i = static_cast<std::int32_t>(next() % pool);
        if (inSmall[i]) {
            small->remove(name(i), silent);
            --size;
        } else if (size < 7) {
            small->addInt(name(i), i, silent);
            ++size;
        } else {
            // The array is full and nothing was added, so the step must also skip the toggle of
            // the model below.
            continue;
        }
        inSmall[i] = !inSmall[i];
        // Every name of the pool is looked up after each change, so the message names the first
        // step that broke the index.
        for (std::int32_t j = 0; j < pool; ++j)
            ASSERT_EQ(small->contains(name(j)), inSmall[j]) << "step " << step << ", " << j;
    }
}

TEST(Array, IdentifiersAreOrderedByCodeUnitsAndCaseMatters)
{
    struct Case {
        std::u16string a;
        std::u16string b;
        int order;
    };
    // Code units compare as unsigned numbers: B is 0x42 and comes before a with 0x61, while U+00E9
    // follows z with 0x7A. U+FF21 would turn negative as a signed 16-bit value and sort first. A
    // prefix comes before the longer text.
    const Case cases[] = {
        {u"ab", u"abc", -1}, {u"B", u"a", -1}, {u"a", u"a", 0}, {u"\u00E9", u"z", 1}, {u"\uFF21", u"\u00E9", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("case " + std::to_string(&c - &cases[0]));
        const int order = compareIdentifiers(c.a, c.b);
        // Only the sign of the result counts, so it is reduced to -1, 0 or 1 before the
        // comparison.
        EXPECT_EQ((order > 0) - (order < 0), c.order);
    }

    const SmartPointer<Array> array(new Array);
    // Both additions succeed although identifiers must be unique, because names that differ in
    // case are different.
    array->addInt(u"Name", 1, silent);
    array->addInt(u"name", 2, silent);
    EXPECT_EQ(array->getInt(u"Name"), 1);
    EXPECT_EQ(array->getInt(u"name"), 2);
    EXPECT_FALSE(array->contains(u"NAME"));
}

TEST(Array, CachedPositionsFollowInsertionsRemovalsAndSwaps)
{
    const SmartPointer<Array> array(new Array);
    constexpr std::int32_t count = 1000;
    for (std::int32_t i = 0; i < count; ++i)
        array->addInt(std::u16string(u"e").append(kvr::StringConverter::intToWString(i)), i, silent);

    // Inserting at the front moves every other element up by one, so a cached position such as 999
    // for e999 must become 1000.
    array->insertValue(0, std::make_unique<Int>(-1), u"front", silent);
    EXPECT_EQ(array->getIndex(u"e999"), 1000u);
    EXPECT_EQ(array->getIndex(u"e0"), 1u);
    EXPECT_EQ(array->getIndex(u"front"), 0u);

    // The removal lowers the positions behind e10, the insertion raises those from 500 on, and the
    // swap exchanges two places far apart. Position 2 holds e1 at that moment, since front and e0
    // stand before it, so e1 ends at 900.
    array->remove(u"e10", silent);
    array->insertValue(500, std::make_unique<Int>(-2), u"middle", silent);
    array->swap(2, 900, silent);
    // Goes from each position to its element and back, which finds a stale position wherever it
    // is.
    for (std::uint32_t position = 0; position < array->getSize(); ++position)
        ASSERT_EQ(array->positionOf(*array->getElement(position)), position);
    EXPECT_EQ(array->getIndex(u"middle"), 500u);
    EXPECT_EQ(array->getInt(900u), 1);
    EXPECT_EQ(array->getIndex(u"e1"), 900u);
    EXPECT_EQ(array->getInt(u"e1"), 1);
}

// --- typed access --------------------------------------------------------------------------

using Expected = std::variant<std::int64_t, double, std::u16string, const kvr::MessageEntry*>;

TEST(Array, TypedGettersFollowTheTypeConversionMode)
{
    using Getter = std::function<Expected(const Array&)>;
    const Getter getInt = [](const Array& a) { return Expected(std::int64_t(a.getInt(u"v"))); };
    const Getter getIntOr5 = [](const Array& a) { return Expected(std::int64_t(a.getInt(u"v", 5))); };
    const Getter getDouble = [](const Array& a) { return Expected(a.getDouble(u"v")); };
    // The value 25.4 is held in millimeters. With a factor of 0.0254 for the inch it reads as 1.0.
    const Getter getUChar = [](const Array& a) { return Expected(std::int64_t(a.getUChar(0u))); };
    const Getter getShort = [](const Array& a) { return Expected(std::int64_t(a.getShort(u"v"))); };
    const Getter getBool = [](const Array& a) { return Expected(std::int64_t(a.getBool(u"v"))); };
    const Getter getWString = [](const Array& a) { return Expected(a.getWString(0u)); };
    // No element has this identifier, so the default is returned before a conversion is tried.
    // That is why it gives 5 even in strict mode.
    const Getter getMissingOr5 = [](const Array& a) { return Expected(std::int64_t(a.getInt(u"missing", 5))); };

    struct Case {
        const char* name;
        std::function<std::unique_ptr<ValueType>()> value;
        TypeConversionMode mode;
        Getter get;
        Expected expected;
    };
    const auto intValue = [] { return std::make_unique<Int>(7); };
    const auto halfValue = [] { return std::make_unique<Double>(2.5); };
    const auto bigValue = [] { return std::make_unique<Double>(300.0); };
    const auto textValue = [] { return std::make_unique<WString>(u"abc"); };
    const auto& incompatible = cat::MSG_IncompatibleTypes;
    const auto& errorGetting = cat::MSG_ErrorGettingValue;
    // Strict accepts only the stored type. Convert allows a change that keeps the value, such as 7
    // to 7.0, but refuses 2.5 as int. Forced cuts 2.5 to 2 and wraps 300 to 44 for an unsigned
    // char. A default replaces a missing element, never a failed conversion: text read as int
    // still throws under Strict and Convert, and Forced gives 0, not 5.
    const Case cases[] = {
        {"int as int, strict", intValue, TypeConversionMode::Strict, getInt, std::int64_t(7)},
        {"int as double, strict", intValue, TypeConversionMode::Strict, getDouble, &incompatible},
        {"int as double, convert", intValue, TypeConversionMode::Convert, getDouble, 7.0},
        {"int as short, convert", intValue, TypeConversionMode::Convert, getShort, std::int64_t(7)},
        {"int as bool, strict", intValue, TypeConversionMode::Strict, getBool, &incompatible},
        {"int as text, convert", intValue, TypeConversionMode::Convert, getWString, u"7"},
        {"2.5 as int, strict", halfValue, TypeConversionMode::Strict, getInt, &incompatible},
        {"2.5 as int, convert", halfValue, TypeConversionMode::Convert, getInt, &errorGetting},
        {"2.5 as int, forced", halfValue, TypeConversionMode::Forced, getInt, std::int64_t(2)},
        {"300 as uchar, convert", bigValue, TypeConversionMode::Convert, getUChar, &errorGetting},
        {"300 as uchar, forced", bigValue, TypeConversionMode::Forced, getUChar, std::int64_t(300 % 256)},
        {"text as int with default, strict", textValue, TypeConversionMode::Strict, getIntOr5, &incompatible},
        {"text as int with default, convert", textValue, TypeConversionMode::Convert, getIntOr5, &errorGetting},
        {"text as int with default, forced", textValue, TypeConversionMode::Forced, getIntOr5, std::int64_t(0)},
        {"missing with default, strict", textValue, TypeConversionMode::Strict, getMissingOr5, std::int64_t(5)},
        {"missing with default, convert", textValue, TypeConversionMode::Convert, getMissingOr5, std::int64_t(5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Array array;
        // The factory makes a new value for each row, because the array takes ownership of it.
        array.addElement(c.value(), u"v", silent);
        array.setTypeConversionMode(c.mode, silent);
        if (const auto* message = std::get_if<const kvr::MessageEntry*>(&c.expected)) {
            const auto e = raisedBy([&] { c.get(array); });
            ASSERT_TRUE(e);
            EXPECT_EQ(e->getMessageEntry(), *message) << kvr::StringConverter::toUtf8(e->getReason());
            // Only a failed conversion carries the value's own exception as its cause.
            EXPECT_EQ(e->getCause() != nullptr, *message == &errorGetting);
            // Only failed conversions reach this check; a strict refusal has no cause to look
            // into.
            if (e->getCause()) {
                EXPECT_EQ(e->getCause()->getMessageEntry(), &cat::MSG_CanNotConvert);
            }
        } else {
            EXPECT_EQ(c.get(array), c.expected);
        }
    }
}

TEST(Array, EveryGetterFormReadsTheSameElement)
{
    // The texts are chosen so that they convert: true reads as a bool and 1.5 as a double under
    // the default mode.
    Array array;
    array.addInt(u"n", 65, silent);
    array.addWString(u"t", u"true", silent);
    array.addWString(u"d", u"1.5", silent);

    bool flag = false;
    array.getBool(u"t", flag, false);
    EXPECT_TRUE(flag);
    std::uint8_t small = 0;
    // In the forms with an output variable, the last argument is the default and is written to the
    // variable when the identifier is missing.
    array.getUChar(u"missing", small, 9);
    EXPECT_EQ(small, 9);
    std::int16_t shortValue = 0;
    // This form returns the value as well as storing it, so both results are checked.
    EXPECT_EQ(array.getShort(u"n", shortValue, 3), 65);
    EXPECT_EQ(shortValue, 65);
    std::int32_t longValue = 0;
    array.getLong(u"n", longValue, 0);
    EXPECT_EQ(longValue, 65);
    std::uint32_t ulongValue = 0;
    array.getULong(u"missing", ulongValue, 12);
    EXPECT_EQ(ulongValue, 12u);
    EXPECT_EQ(array.getDouble(u"d"), 1.5);
    // Gives the digits of the number, not the character with code 65.
    EXPECT_EQ(array.getString(u"n"), "65");
    EXPECT_EQ(array.getWChar(u"missing", u'z'), u'z');
    EXPECT_EQ(array.getChar(u"missing", 'q'), 'q');
    EXPECT_EQ(array.getFloat(0u), 65.0f);
    EXPECT_EQ(array.getLong(0u), 65);
    EXPECT_EQ(array.getULong(0u), 65u);
    EXPECT_EQ(array.getUInt(u"n", 1u), 65u);
    EXPECT_EQ(array.getWString(u"missing", u"fallback"), u"fallback");
    // Accepts the index form, which the typed getters by identifier refuse.
    EXPECT_EQ(array.getType(u"[1]"), ValueTypeIds::WString);
    EXPECT_EQ(array.getValue(u"n"), array.getValue(0u)) << "the value object itself";
}

TEST(Array, NumbersAreReadInAnyUnitOfTheirQuantity)
{
    // The first argument is the quantity, the second the factor to its base unit. The two units
    // differ in quantity, so a value in one cannot be read in the other.
    const SmartPointer<Unit> inch = unitWithFactor(1, 0.0254);
    const SmartPointer<Unit> second = unitWithFactor(3, 1.0);

    Array array;
    array.addDouble(u"length", 25.4, silent);
    array.setQuantityId(u"length", 1, silent);
    EXPECT_DOUBLE_EQ(array.getDouble(u"length", *inch), 1.0);
    const auto e = raisedBy([&] { array.getDouble(u"length", *second); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->getMessageEntry(), &cat::MSG_IncompatibleQuantities);
    EXPECT_NE(e->getCause(), nullptr);
    // The missing element is reported first, in the same way as by the getters without a unit.
    expectFailure([&] { array.getDouble(u"width", *inch); }, cat::MSG_ItemNotFound, cat::FNC_getDouble,
                  {marked(u"width")});

    // Two inches are converted while they are stored: 2 times 25.4 gives 50.8. The element also
    // takes its quantity from the unit, without a call to setQuantityId.
    array.addDouble(u"stored", 2.0, *inch, silent);
    EXPECT_DOUBLE_EQ(array.getDouble(u"stored"), 50.8) << "held in millimeters, the default unit";
    EXPECT_EQ(array.getQuantityId(1), 1);
}

// --- the current element --------------------------------------------------------------------

TEST(Array, TheCurrentElementIsOneOfTheElementsOrNone)
{
    const SmartPointer<Array> array(new Array);
    array->addInt(u"a", 1, silent);
    array->addInt(u"b", 2, silent);
    // Has no identifier, so it can become current only through its position, and asking for the
    // identifier of the current element then fails.
    array->addInt(3, silent);
    expectFailure([&] { array->getIndex(); }, cat::MSG_CurrentElementNotAvailable, cat::FNC_getIndex);
    expectFailure([&] { array->getId(); }, cat::MSG_CurrentElementNotAvailable, cat::FNC_getId);

    array->setCurrent(u"b", silent);
    EXPECT_TRUE(array->hasCurrent());
    EXPECT_EQ(array->getIndex(), 1u);
    EXPECT_EQ(array->getId(), u"b");
    array->insertValue(0, std::make_unique<Int>(0), silent);
    EXPECT_EQ(array->getIndex(), 2u) << "the current element moves with its element";

    // Position 3 holds the element without an identifier, because the insertion at the front moved
    // it up from 2.
    array->setCurrent(3u, silent);
    EXPECT_TRUE(raises([&] { array->getId(); }, cat::MSG_ElementHasNoIdentifier));
    expectFailure([&] { array->setCurrent(4u, silent); }, cat::MSG_IndexOutOfRange, cat::FNC_setCurrent,
                  {marked(u"4"), marked(u"0"), marked(u"3")});
    expectFailure([&] { array->setCurrent(u"c", silent); }, cat::MSG_ItemNotFound, cat::FNC_setCurrent,
                  {marked(u"c")});

    // Removes the element that is current. No neighbour takes its place; the array then has no
    // current element.
    array->remove(3u, silent);
    EXPECT_FALSE(array->hasCurrent());
    array->setCurrent(u"a", silent);
    // Emptying the array must drop the current element as well, or it would refer to one that no
    // longer exists.
    array->clear(silent);
    EXPECT_FALSE(array->hasCurrent());
}

TEST(Array, AFlagsBitMarksTheElementUsed)
{
    Array array;
    array.addInt(u"a", 1, silent);
    // A new element counts as used by default. Clearing that mark leaves 0 below, so the default
    // flags contain no other bit.
    EXPECT_EQ(array.getFlags(0), ValueType::defaultFlags);
    EXPECT_TRUE(array.isUsed(u"a"));
    array.setUsed(u"[0]", false, silent);
    EXPECT_FALSE(array.isUsed(u"a"));
    EXPECT_EQ(array.getFlags(0), 0);
    array.setFlags(0, 0x85, silent);
    EXPECT_TRUE(array.isUsed(u"a"));
    // The mark is the bit 0x04: 0x85 without it is 0x81.
    array.setUsed(u"a", false, silent);
    EXPECT_EQ(array.getFlags(0), 0x81) << "the other bits pass unchanged";
}

TEST(Array, ThePlainArrayIsNoValueContainer)
{
    Array array;
    EXPECT_FALSE(array.isValueContainer());
    EXPECT_EQ(array.getContainerValue(), nullptr);
    EXPECT_EQ(array.getContainerValueType(), 0);
    // Both calls that would change a container value throw, while the queries above simply answer
    // with false, null and 0.
    for (const auto& call : std::vector<std::function<void()>>{
             [&] { array.setContainerValue(std::make_unique<Int>(1), silent); },
             [&] { array.removeContainerValue(silent); },
         })
        EXPECT_TRUE(raises(call, cat::MSG_FunctionNotImplemented));
}

} // namespace
