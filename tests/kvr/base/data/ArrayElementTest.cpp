/*
 * Checks single array elements without placing them in an array: how they turn into text, how they
 * order by identifier and value, and how identifier, value and position move from one to another.
 * An element is built from an owned value and a position, and gets its identifier in a separate
 * step, so one without identifier is a normal state. The last test turns to change notifications,
 * which write their description to the same kind of writer as an element's dump. The tests share
 * no state and can run in any order.
 */
#include "kvr/base/data/ArrayElement.h"

#include "kvr/base/data/Array.h"
#include "kvr/base/data/ArrayValue.h"
#include "kvr/base/data/Char.h"
#include "kvr/base/data/Double.h"
#include "kvr/base/data/Int.h"
#include "kvr/base/data/Long.h"
#include "kvr/base/Messages.h"
#include "kvr/base/data/String.h"
#include "kvr/base/data/ULong.h"
#include "kvr/base/data/WChar.h"
#include "kvr/base/data/WString.h"
#include "kvr/base/stream/Writer.h"

#include "support/Raises.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using namespace kvr::base;
using testsupport::raisedBy;

TEST(ArrayElement, TextFormsDecorateTheValueByType)
{
    struct Case {
        // A factory, not a value: the element takes over a unique_ptr, and that could not be moved
        // out of a const table.
        std::function<std::unique_ptr<ValueType>()> value;
        const char16_t* id; // null: none
        std::int32_t index;
        std::u16string plain;
        std::u16string detailed;
    };
    // The detailed form adds an L before the quoted identifier and the type in parentheses,
    // followed by the quantity if there is one, as for Int(7, 1). A nested array shows nothing
    // after the equals sign in the plain form and its element count in the detailed one.
    const Case cases[] = {
        {[] { return std::make_unique<Long>(5); }, nullptr, 2, u"[2]\t = 5L", u"[2]\t = (Long)\t 5L"},
        {[] { return std::make_unique<ULong>(6); }, u"u", 0, u"[0]\t\"u\"\t = 6L", u"[0]\tL\"u\"\t = (ULong)\t 6L"},
        {[] { return std::make_unique<Int>(7, 1); }, u"a", 1, u"[1]\t\"a\"\t = 7",
         u"[1]\tL\"a\"\t = (Int, Length)\t 7"},
        {[] { return std::make_unique<Char>('c'); }, nullptr, 0, u"[0]\t = 'c'", u"[0]\t = (Char)\t 'c'"},
        {[] { return std::make_unique<WChar>(u'w'); }, nullptr, 0, u"[0]\t = L'w'", u"[0]\t = (WChar)\t L'w'"},
        {[] { return std::make_unique<String>("s"); }, nullptr, 0, u"[0]\t = \"s\"", u"[0]\t = (String)\t \"s\""},
        {[] { return std::make_unique<WString>(u"t"); }, nullptr, 0, u"[0]\t = L\"t\"",
         u"[0]\t = (WString)\t L\"t\""},
        {[] {
             SmartPointer<Array> nested(new Array);
             nested->addInt(1, kvr::Iid::silent());
             nested->addInt(2, kvr::Iid::silent());
             return std::make_unique<ArrayValue>(nested);
         },
         u"n", 1, u"[1]\t\"n\"\t = ", u"[1]\tL\"n\"\t = (Array)\t Array[2]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("case " + std::to_string(&c - &cases[0]));
        ArrayElement element(c.value(), c.index);
        // Building a string_view from a null pointer is undefined behaviour, so the null cases
        // must skip this call.
        if (c.id)
            element.setId(std::u16string_view(c.id));
        EXPECT_EQ(element.toWString(false), c.plain);
        EXPECT_EQ(element.toWString(true), c.detailed);

        WStringWriter writer;
        element.dump(writer, true);
        EXPECT_EQ(writer.getWString(), c.detailed);
    }
}

TEST(ArrayElement, IdentifiersOrderElementsAndElementsWithoutOneComeFirst)
{
    const auto element = [](const char16_t* id, double value) {
        auto made = std::make_unique<ArrayElement>(std::make_unique<Double>(value), 0);
        if (id)
            made->setId(std::u16string_view(id));
        return made;
    };
    const auto none = element(nullptr, 1);
    const auto a = element(u"a", 1);
    const auto b = element(u"b", 1);
    const auto a2 = element(u"a", 2);
    EXPECT_EQ(none->compareIds(*a), -11);
    EXPECT_EQ(a->compareIds(*none), 11);
    // The values 1 and 3 differ, yet the result is 0: compareIds looks at identifiers alone.
    EXPECT_EQ(none->compareIds(*element(nullptr, 3)), 0);
    EXPECT_EQ(a->compareIds(*b), -11);
    EXPECT_EQ(b->compareIds(*a), 11);
    EXPECT_EQ(a->compareIds(*a2), 0);

    EXPECT_EQ(a->compare(*b, true), -11) << "identifiers first";
    EXPECT_EQ(a->compare(*b, false), 0) << "equal values";
    // Both identifiers are "a", so the values 1 and 2 decide. The result is negative but must not
    // be -11, the code for a difference in identifiers.
    EXPECT_LT(a->compare(*a2, true), 0);
    EXPECT_NE(a->compare(*a2, true), -11) << "the values decide";
}

TEST(ArrayElement, AnElementWithoutIdentifierNamesItsPosition)
{
    ArrayElement element(std::make_unique<Int>(1), 4);
    EXPECT_FALSE(element.hasId());
    EXPECT_EQ(element.findId(), nullptr);
    EXPECT_EQ(element.getName(), u"[4]");
    const auto e = raisedBy([&] { element.getId(); });
    // Stops the test here if nothing was raised, since the next lines dereference the result.
    ASSERT_TRUE(e);
    EXPECT_EQ(e->getMessageEntry(), &cat::MSG_ElementHasNoIdentifier);
    EXPECT_EQ(e->getReason(), u"Element with index 4 has no identifier.");

    ArrayElement other(std::make_unique<Int>(2), 9);
    other.setId(std::u16string_view(u"x"));
    // Value, identifier and cached index all come across, so the index turns from 4 into 9. The
    // source is left with a null value and must not be read through getValue() afterwards.
    element.moveFrom(other);
    EXPECT_EQ(element.getValue()->toInt(false), 2);
    EXPECT_EQ(other.getValue(), nullptr) << "the value moved";
    EXPECT_EQ(element.getId(), u"x");
    EXPECT_EQ(element.getCachedIndex(), 9);
}

TEST(ArrayElement, NotificationsDescribeThemselvesThroughAWriter)
{
    // Sender 7 and originator 9 differ so that a swap would show up in the text.
    ArrayChange change(ArrayChangeSubject::Value, kvr::Iid(0, 7), 3, nullptr, kvr::Iid(0, 9));
    change.prependPathName(u"[3]");
    WStringWriter writer;
    change.describe(writer);
    EXPECT_EQ(writer.getWString(), u"ArrayChange, Subject = Value, Index1 = 3, CompositeNotification, "
                                   u"Sender = Iid(0.7), Originator = Iid(0.9), Path = L\"[3]\"");
}

} // namespace
