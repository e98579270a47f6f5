/*
 * Pins the text helpers of host: UTF-8 to UTF-16 conversion in both directions, and the folding
 * and ordering of names. Valid text is compared byte by byte before it is converted back;
 * malformed bytes are judged only by whether they survive the round trip.
 */
#include "host/Text.h"

#include <gtest/gtest.h>

namespace {

TEST(HostText, Utf8RoundTripKeepsEveryName)
{
    const std::u16string wide = u"Grüße \u20AC \U0001F600 a";
    const std::string bytes = host::toUtf8(wide);
    // The literal is split after \x9F because a hex escape would otherwise take the following e as
    // another digit.
    EXPECT_EQ(bytes, "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC \xF0\x9F\x98\x80 a");
    EXPECT_EQ(host::fromUtf8(bytes), wide);

    // Bytes that are not UTF-8 (a Latin-1 name, a truncated sequence, an overlong
    // form) come back unchanged after the trip through UTF-16.
    for (const std::string& raw : {std::string("caf\xE9"), std::string("a\xE2\x82"), std::string("\xC0\xAF"),
                                  std::string("\xED\xA0\x80")}) {
        // The last sample, ED A0 80, encodes the surrogate U+D800, which UTF-8 forbids.
        const std::u16string decoded = host::fromUtf8(raw);
        EXPECT_EQ(host::toUtf8(decoded), raw);
        // A replacement character would mean the original byte was lost.
        for (char16_t c : decoded)
            EXPECT_NE(c, u'\uFFFD');
    }
}

TEST(HostText, FoldingAndListingOrder)
{
    struct Case {
        char16_t in, out;
    };
    for (const Case c : {Case{u'A', u'a'}, Case{u'z', u'z'}, Case{u'\u00C4', u'\u00E4'}, Case{u'\u00DF', u'\u00DF'},
                         Case{u'\u03A3', u'\u03C3'}, Case{u'\u03C2', u'\u03C3'}, Case{u'\u212A', u'k'},
                         Case{u'\u0130', u'\u0130'}, Case{u'\u0100', u'\u0101'}, Case{u'\u0101', u'\u0101'},
                         Case{u'\uFF21', u'\uFF41'}, Case{u'1', u'1'}})
        EXPECT_EQ(host::foldCase(c.in), c.out) << int(c.in);

    EXPECT_TRUE(host::equalsIgnoreCase(u"Program Files", u"PROGRAM files"));
    EXPECT_FALSE(host::equalsIgnoreCase(u"abc", u"abcd"));
    EXPECT_LT(host::compareNames(u"apple", u"Banana"), 0);
    EXPECT_LT(host::compareNames(u"DATA", u"Data"), 0); // equal ignoring case: code units decide
    EXPECT_EQ(host::compareNames(u"x", u"x"), 0);
    // A name that is a prefix of another sorts first.
    EXPECT_LT(host::compareNames(u"a", u"a.txt"), 0);
}

} // namespace
