/*
 * Checks how placeholders such as [%1|name] are replaced by arguments, and how LogText turns its
 * constructor arguments into a list for this. Both tests reset the shared translations first,
 * because string arguments are translated on insertion.
 */
#include "kvr/LogText.h"

#include "kvr/Translation.h"

#include <gtest/gtest.h>

namespace {

using kvr::LogArguments;

struct FormatCase {
    const char16_t* text;
    std::vector<std::u16string> arguments;
    const char16_t* expected;
};

const std::vector<std::u16string> one{u"a.xml"};
// The tenth value is distinct, to show that %10 is read as one number and not as %1 followed by 0.
const std::vector<std::u16string> ten{u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8", u"9", u"ten"};

TEST(PlaceholderFormat, ReplacesWellFormedPlaceholdersOnly)
{
    kvr::resetTranslation();
    // Numbers count from 1 and need a bar and a closing bracket after them; anything else is
    // copied unchanged, including a number without an argument or one too large to represent. A
    // new opening bracket restarts the search: in "[%1|a[%1|b]" the part "[%1|a" stays as text and
    // the rest becomes a.xml, which gives "[%1|aa.xml".
    const FormatCase cases[] = {
        FormatCase{u"The settings filename '[%1|settings filename]' already exists.", one,
                   u"The settings filename 'a.xml' already exists."},
        FormatCase{u"[%2|x]", one, u"[%2|x]"}, FormatCase{u"[%0|x]", one, u"[%0|x]"},
        FormatCase{u"[%|x]", one, u"[%|x]"}, FormatCase{u"[% 1|x]", one, u"[% 1|x]"},
        FormatCase{u"[%1]", one, u"[%1]"}, FormatCase{u"[%1x]", one, u"[%1x]"}, FormatCase{u"[x]", one, u"[x]"},
        FormatCase{u"[%10|x]", ten, u"ten"}, FormatCase{u"[%10|x]", one, u"[%10|x]"},
        FormatCase{u"[%99999999999999999999|x]", ten, u"[%99999999999999999999|x]"},
        FormatCase{u"[%1|a|b]", one, u"[%1|a|b]"}, FormatCase{u"[%1|a[%1|b]", one, u"[%1|aa.xml"},
        FormatCase{u"[[%1|x]", one, u"[a.xml"}, FormatCase{u"[%1|x", one, u"[%1|x"},
        FormatCase{u"a ] b % c", one, u"a ] b % c"}, FormatCase{u"[%1|]", one, u"a.xml"},
        FormatCase{u"[%1|50% of it]", one, u"a.xml"}, FormatCase{u"no brackets", {}, u"no brackets"},
        FormatCase{u"[%1|x][%1|y]", one, u"a.xmla.xml"},
        FormatCase{u"[%1|x]", {u"\uE000dev"}, u"dev"}};
    for (const auto& c : cases)
        EXPECT_EQ(LogArguments(c.arguments).format(c.text), c.expected) << std::u16string(c.text).size();
}

TEST(LogText, IntegerArgumentsAreInsertedUntranslated)
{
    kvr::resetTranslation();
    // Only the string argument may pick this up. The integer 5 gives the same characters but stays
    // as it is.
    kvr::addTranslation(u"5", u"fünf");
    static constexpr kvr::MessageEntry message{1, u"[%1|a] [%2|b] [%3|c]", nullptr};
    kvr::LogText text(&message, 5, -5, std::u16string(u"5"));
    ASSERT_NE(text.arguments(), nullptr);
    EXPECT_EQ(text.arguments()->format(message.text), u"5 -5 fünf");
    kvr::resetTranslation();
}

} // namespace
