/*
 * Exercises a straight line held as slope and intercept: evaluation, division, and the array, text
 * and binary forms. The forms are checked in both directions, first what is written and then what
 * is read back. Reading is not all or nothing, so the failing text cases also record which of the
 * two numbers had already been replaced.
 */
#include "support/MathTestSupport.h"
#include "support/StreamTestSupport.h"

#include "kvr/Messages.h"
#include "kvr/base/Messages.h"
#include "kvr/base/data/Array.h"
#include "kvr/math/LinearFunction.h"
#include "kvr/math/Messages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using kvr::math::LinearFunction;
using namespace kvr::math::test;
namespace mathcat = kvr::math::cat;
namespace basecat = kvr::base::cat;
namespace corecat = kvr::cat;

using kvr::math::test::inf;

TEST(LinearFunction, ZeroAndDivision)
{
    EXPECT_TRUE(LinearFunction().isZero());
    // Negative zero equals zero and counts as such. There is no tolerance, so 1e-300 in the next
    // check is not zero.
    EXPECT_TRUE(LinearFunction(-0.0, 0.0).isZero());
    EXPECT_FALSE(LinearFunction(0.0, 1e-300).isZero());
    EXPECT_EQ(LinearFunction(2.0, -1.0).getValue(3.0), 5.0);

    LinearFunction line(3.0, -6.0);
    line /= 2.0;
    EXPECT_EQ(line.slope, 1.5);
    EXPECT_EQ(line.intercept, -3.0);
    // Division by zero is plain floating-point division.
    LinearFunction byZero(1.0, 0.0);
    // 1 / 0 gives infinity and 0 / 0 gives NaN, and nothing is raised.
    byZero /= 0.0;
    EXPECT_EQ(byZero.slope, inf);
    EXPECT_TRUE(std::isnan(byZero.intercept));
}

TEST(LinearFunction, ArrayForm)
{
    const LinearFunction line(0.25, -7.5);
    const auto array = line.toArray();
    ASSERT_EQ(array->getSize(), 2u);
    EXPECT_EQ(array->getId(0), u"Slope");
    EXPECT_EQ(array->getId(1), u"Intercept");
    LinearFunction copy;
    copy.fromArray(*array);
    EXPECT_EQ(copy.slope, 0.25);
    EXPECT_EQ(copy.intercept, -7.5);

    // The keys exist already, and a missing key fails as the array reports it.
    EXPECT_RAISES(line.addToArray(*array), basecat::MSG_UnableToAdd);
    // The slope is still there, so the failure below can only come from the intercept.
    array->remove(u"Intercept", kvr::Iid::silent());
    EXPECT_RAISES(copy.fromArray(*array), basecat::MSG_ItemNotFound);
}

TEST(LinearFunction, TextLineIsFiveTabSeparatedTokens)
{
    // Whole numbers keep their decimal point, so -1 is written with a trailing point, and infinity
    // has a spelling of its own.
    EXPECT_EQ(writtenText([](auto& w) { LinearFunction(2.5, -1.0).write(w); }),
              u"Line\tSlope\t2.5\tIntercept\t-1.\r\n");
    EXPECT_EQ(writtenText([](auto& w) { LinearFunction(-inf, inf).write(w); }),
              u"Line\tSlope\t-1.#INF\tIntercept\t1.#INF\r\n");
}

TEST(LinearFunction, ReadingTextLines)
{
    struct Case {
        const char* name;
        std::u16string text;
        const kvr::MessageEntry* message; // null: reads as 2.5, -1
        double slopeAfter;                // the slope stored when reading failed
    };
    // Only tabs separate tokens: with spaces the whole line is one token and fails as the first
    // keyword, while two tabs in a row enclose an empty number. 1e999 is beyond the largest
    // double, about 1.8e308.
    const Case cases[] = {
        {"plain", u"Line\tSlope\t2.5\tIntercept\t-1", nullptr, 2.5},
        {"further tokens and lines are not read", u"Line\tSlope\t2.5\tIntercept\t-1\tx\r\ngarbage", nullptr, 2.5},
        {"keyword in lower case", u"line\tSlope\t2.5\tIntercept\t-1", &mathcat::MSG_InvalidInputFormat, 9.0},
        {"second keyword wrong", u"Line\tslope\t2.5\tIntercept\t-1", &mathcat::MSG_InvalidInputFormat, 9.0},
        // The slope is stored before the third keyword is checked.
        {"third keyword wrong", u"Line\tSlope\t2.5\tintercept\t-1", &mathcat::MSG_InvalidInputFormat, 2.5},
        {"comma as decimal separator", u"Line\tSlope\t2,5\tIntercept\t-1", &corecat::MSG_WrongFormat, 9.0},
        {"empty number", u"Line\tSlope\t\tIntercept\t-1", &corecat::MSG_StringEmpty, 9.0},
        {"spaces instead of tabs", u"Line Slope 2.5 Intercept -1", &mathcat::MSG_InvalidInputFormat, 9.0},
        {"missing intercept", u"Line\tSlope\t2.5\tIntercept", &basecat::MSG_EndOfFileReached, 2.5},
        {"number too big", u"Line\tSlope\t1e999\tIntercept\t-1", &corecat::MSG_NumberTooBig, 9.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextSource source(c.text);
        // Both numbers start at 9, a value found in none of the texts, so a 9 afterwards means
        // that the number was not stored.
        LinearFunction line(9.0, 9.0);
        if (!c.message) {
            line.read(source.reader());
            EXPECT_EQ(line.slope, 2.5);
            EXPECT_EQ(line.intercept, -1.0);
            continue;
        }
        EXPECT_RAISES(line.read(source.reader()), *c.message);
        EXPECT_EQ(line.slope, c.slopeAfter);
        // The intercept is the last token, so no failure may have touched it.
        EXPECT_EQ(line.intercept, 9.0);
    }
}

TEST(LinearFunction, ReadingAtTheEndOfTheInputFails)
{
    TextSource source(u"Line\tSlope\t1\tIntercept\t2\r\n");
    LinearFunction line;
    line.read(source.reader());
    // Reading a line also consumes its line end. Without that the reader would not be at the end,
    // and the next read would test something else.
    ASSERT_TRUE(source.reader().isAtEnd());
    EXPECT_RAISES(line.read(source.reader()), basecat::MSG_EndOfFileReached);
}

TEST(LinearFunction, BinaryFormIsSlopeThenIntercept)
{
    BinaryImage image;
    LinearFunction(1.5, -2.0).writeBinary(image.writer());
    EXPECT_EQ(kvr::base::streamtest::hex(image.bytes().data(), image.bytes().size()),
              "00 00 00 00 00 00 F8 3F 00 00 00 00 00 00 00 C0");
    LinearFunction line;
    auto reader = image.reader();
    line.readBinary(reader);
    EXPECT_EQ(line.slope, 1.5);
    EXPECT_EQ(line.intercept, -2.0);
    // A stream that ends inside the intercept.
    BinaryImage truncated(image.bytes().substr(0, 12));
    auto shortReader = truncated.reader();
    EXPECT_RAISES(line.readBinary(shortReader), basecat::MSG_UnexpectedEndOfStream);
}

} // namespace
