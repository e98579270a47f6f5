// Wide-string templates: names expanded from a values array.

#include "kvr/base/log/WStringTemplate.h"

#include "kvr/base/data/Array.h"
#include "kvr/StringConverter.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using namespace kvr::base;

SmartPointer<Array> values(const std::vector<std::pair<std::u16string, std::u16string>>& variables)
{
    auto array = makeSmartPointer<Array>();
    // Set before the first add, so that a list may name the same variable twice.
    array->allowDuplicateIds();
    for (const auto& [name, value] : variables)
        array->addWString(name, value, kvr::Iid::silent());
    return array;
}

TEST(WStringTemplate, ExpandsNamesPassByPass)
{
    const std::vector<std::pair<std::u16string, std::u16string>> folders = {
        {u"$${WINDOWS}", u"C:\\W"}, {u"$${PROGRAM_FILES}", u"C:\\P"}};
    // Each value contains the other name, so expansion never settles by itself.
    const std::vector<std::pair<std::u16string, std::u16string>> crossed = {{u"<A>", u"a<B>"}, {u"<B>", u"b<A>"}};
    // Each value contains the next name, so "<1>" needs three passes: "1<2>", "12<3>", "123".
    const std::vector<std::pair<std::u16string, std::u16string>> chain = {
        {u"<1>", u"1<2>"}, {u"<2>", u"2<3>"}, {u"<3>", u"3"}};
    struct Case {
        const char* what;
        std::vector<std::pair<std::u16string, std::u16string>> variables;
        std::u16string text;
        std::uint32_t maxPasses;
        std::u16string expected;
    };
    // A limit of 0 means as many passes as needed, up to the bound. With the two crossed variables
    // that is three: "<A>" becomes "a<B>", "ab<A>" and finally "aba<B>". In "ABC" the names AB and
    // BC overlap, and the one that comes first in the array takes its characters, which gives "1C"
    // or "A2".
    const Case cases[] = {
        {"one name", folders, u"$${WINDOWS}\\x", 1, u"C:\\W\\x"},
        {"several names and repeats", folders, u"$${PROGRAM_FILES};$${WINDOWS};$${WINDOWS}", 1,
         u"C:\\P;C:\\W;C:\\W"},
        {"no name, one pass", folders, u"nothing here", 1, u"nothing here"},
        {"no name, unlimited", folders, u"nothing here", 0, u"nothing here"},
        {"no variables", {}, u"$${WINDOWS}", 0, u"$${WINDOWS}"},
        {"values are not scanned in their pass", crossed, u"<A>", 1, u"a<B>"},
        {"a second pass expands one level more", crossed, u"<A>", 2, u"ab<A>"},
        {"unlimited passes end at a nesting", chain, u"<1>", 0, u"123"},
        {"limited passes stop inside it", chain, u"<1>", 2, u"12<3>"},
        // A cycle never ends by itself: one pass more than there are variables.
        {"a cycle stops at the bound", crossed, u"<A>", 0, u"aba<B>"},
        {"the first marker in the text", folders, u"@#$%0@#$%$${WINDOWS}", 1, u"@#$%0@#$%C:\\W"},
        {"both markers in the text", folders, u"@#$%%$\uE002&^$${WINDOWS}", 1, u"@#$%%$\uE002&^C:\\W"},
        {"the earlier of overlapping names wins", {{u"AB", u"1"}, {u"BC", u"2"}}, u"ABC", 1, u"1C"},
        {"in array order", {{u"BC", u"2"}, {u"AB", u"1"}}, u"ABC", 1, u"A2"},
        {"a name found is not matched again", {{u"$${A}", u"x"}, {u"%0", u"y"}, {u"{A}", u"z"}}, u"$${A}%0", 1,
         u"xy"},
        {"names are case-sensitive", folders, u"$${windows}", 1, u"$${windows}"},
        {"an empty name is no variable", {{u"", u"E"}, {u"a", u"b"}}, u"aa", 0, u"bb"},
    };
    for (const Case& c : cases) {
        WStringTemplate expander;
        // The expander is new for each case, so no variables carry over from the row before.
        expander.setValues(values(c.variables));
        EXPECT_EQ(expander.expand(c.text, c.maxPasses), c.expected) << c.what;
    }
}

TEST(WStringTemplate, SharesItsValuesArray)
{
    WStringTemplate expander;
    // Before any values are set there is an empty array, not null.
    EXPECT_EQ(expander.getValues()->getSize(), 0u);
    const SmartPointer<Array> shared = values({{u"%X%", u"1"}});
    expander.setValues(shared);
    // Added after setValues() and still expanded, because the expander keeps the caller's array
    // and not a copy.
    shared->addWString(u"%Y%", u"2", kvr::Iid::silent());
    shared->addInt(3, kvr::Iid::silent()); // no identifier: no variable
    // The two names give "1" and "2"; the final "3" is plain text that passes through unchanged.
    EXPECT_EQ(expander.expand(u"%X%%Y%3", 1), u"123");
}

} // namespace
