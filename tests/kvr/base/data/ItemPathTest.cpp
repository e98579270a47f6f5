/*
 * Checks how a path of names is shared between copies, read from text, written back, ordered and
 * changed. Helpers turn names into bracketed text for comparison and build paths name by name,
 * which also covers lists that text cannot express. Three tests walk a table of cases and report
 * the index of the failing row. The last test lets several threads copy one path at the same time
 * and change their copies.
 */
#include "kvr/base/data/ItemPath.h"

#include "kvr/Exception.h"
#include "kvr/StringConverter.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

using kvr::base::ItemPath;

std::vector<std::u16string> namesOf(const ItemPath& path)
{
    return {path.getNames().begin(), path.getNames().end()};
}

// Brackets keep empty names visible in a failure: the names a and "" show as "[a][]", which
// differs from "[a]".
std::string show(const std::vector<std::u16string>& names)
{
    std::string text;
    for (const auto& name : names)
        text.append("[").append(kvr::StringConverter::toUtf8(name)).append("]");
    return text;
}

ItemPath pathOf(const std::vector<std::u16string>& names, const std::u16string& separator = u".")
{
    // Empty text gives one empty name, so without clear() the names a and b would be written as
    // ".a.b". Clearing keeps the separator, and append() takes each name whole, even if the
    // separator occurs in it.
    ItemPath path(u"", separator);
    path.clear();
    for (const auto& name : names)
        path.append(name);
    return path;
}

TEST(ItemPath, CopiesShareTheirNamesUntilOneOfThemChanges)
{
    ItemPath first(u"a.b");
    ItemPath copy(first);
    EXPECT_TRUE(first.isShared());
    // Equal addresses prove that one list serves both paths. The append then gives copy its own
    // list, which ends the sharing on both sides.
    EXPECT_EQ(&first.getNames(), &copy.getNames());
    copy.append(u"c");
    EXPECT_FALSE(first.isShared());
    EXPECT_FALSE(copy.isShared());
    EXPECT_EQ(first.toWString(), u"a.b");
    EXPECT_EQ(copy.toWString(), u"a.b.c");

    ItemPath assigned;
    assigned = copy;
    // Assigning a path to itself must not lose its names. Prepending then gives root.a.b.c and
    // dropping two names leaves b.c, while copy, which shared the list until then, stays a.b.c.
    assigned = assigned;
    assigned.prepend(u"root");
    assigned.removeFirst(2);
    EXPECT_EQ(copy.toWString(), u"a.b.c");
    EXPECT_EQ(assigned.toWString(), u"b.c");
}

TEST(ItemPath, SplitsTextAtTheSeparator)
{
    struct Case {
        std::u16string text;
        std::u16string separator;
        std::vector<std::u16string> names;
    };
    // In "aaabx" the separator aab starts at the second character, so the search has to try again
    // there after failing at the first; the names are a and x. Two separators in a row enclose an
    // empty name, an empty separator splits nothing, and U+E001 becomes the separator inside a
    // name.
    const Case cases[] = {
        {u"a.b.c", u".", {u"a", u"b", u"c"}},
        {u"", u".", {u""}},
        {u"a.", u".", {u"a", u""}},
        {u"a..b", u".", {u"a", u"", u"b"}},
        {u"x\uE001y.z", u".", {u"x.y", u"z"}},
        {u"a:b::c", u"::", {u"a:b", u"c"}},
        {u"a::::b", u"::", {u"a", u"", u"b"}},
        {u"aaabx", u"aab", {u"a", u"x"}},
        {u"a.b", u"", {u"a.b"}},
        {u"A/b", u"/", {u"A", u"b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("case " + std::to_string(&c - &cases[0]));
        const ItemPath path(c.text, c.separator);
        EXPECT_EQ(show(namesOf(path)), show(c.names)) << show({c.text, c.separator});
        EXPECT_EQ(path.getSeparator(), c.separator);
    }
}

TEST(ItemPath, WritesTheSeparatorInsideANameAsTheEscapeAndReadsItBack)
{
    struct Case {
        std::vector<std::u16string> names;
        std::u16string separator;
        std::u16string text;
    };
    // One U+E001 stands for the whole separator, so p::q is written with a single escape, while
    // the lone colon in a:b stays as it is under "::".
    const Case cases[] = {
        {{u"a", u"b", u"c"}, u".", u"a.b.c"},
        {{u"x.y"}, u".", u"x\uE001y"},
        {{u"..", u"v"}, u".", u"\uE001\uE001.v"},
        {{u"a:b", u"c"}, u"::", u"a:b::c"},
        {{u"p::q", u""}, u"::", u"p\uE001q::"},
        {{u"", u""}, u".", u"."},
        {{u""}, u".", u""},
        {{}, u".", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("case " + std::to_string(&c - &cases[0]));
        const ItemPath path = pathOf(c.names, c.separator);
        EXPECT_EQ(path.toWString(), c.text) << show(c.names);
        // A path without names and a path with one empty name both write as empty text, which
        // reads back as one empty name, so the round trip leaves the first of them out.
        if (!c.names.empty()) {
            EXPECT_EQ(show(namesOf(ItemPath(path.toWString(), c.separator))), show(c.names));
        }
    }
}

TEST(ItemPath, OrdersNamesWithoutCaseThenBySeparatorThenByLength)
{
    struct Case {
        ItemPath a;
        ItemPath b;
        int sign;
    };
    // The separator is compared as soon as the first names are equal: a.b comes before a/a because
    // "." sorts before "/", although b sorts after a. With b.x against a/x the first name has
    // already decided, and two paths without names are equal whatever their separators.
    const Case cases[] = {
        {ItemPath(u"A.b"), ItemPath(u"a.B"), 0},
        {ItemPath(u"a.b"), ItemPath(u"a.b.c"), -1},
        {ItemPath(u"a", u"."), ItemPath(u"a", u"/"), -1},
        {ItemPath(u"a.b", u"."), ItemPath(u"a/a", u"/"), -1},
        {ItemPath(u"b"), ItemPath(u"a.z"), 1},
        {ItemPath(u"b.x", u"."), ItemPath(u"a/x", u"/"), 1},
        {pathOf({}, u"."), pathOf({}, u"/"), 0},
        {pathOf({}), ItemPath(u""), -1}, // no names before one empty name
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const int sign = c.sign;
        const int forward = c.a.compare(c.b);
        const int backward = c.b.compare(c.a);
        // Reduces the result to -1, 0 or 1, since just its sign is promised here. The backward
        // call must give the opposite sign, or a map could not rely on the order.
        EXPECT_EQ((forward > 0) - (forward < 0), sign) << i;
        EXPECT_EQ((backward > 0) - (backward < 0), -sign) << i;
        EXPECT_EQ(c.a < c.b, sign < 0) << i;
        EXPECT_EQ(c.a != c.b, sign != 0) << i;
        EXPECT_EQ(c.a == c.b, sign == 0) << i;
    }

    std::map<ItemPath, int> keys;
    keys[ItemPath(u"Data.Value")] = 1;
    // Same key as the line before, as case does not count, so the value 1 is replaced by 2 and
    // three entries remain. The shorter path data sorts first.
    keys[ItemPath(u"data.value")] = 2;
    keys[ItemPath(u"data")] = 3;
    keys[ItemPath(u"data.value.x")] = 4;
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys.begin()->second, 3);
    EXPECT_EQ(keys[ItemPath(u"DATA.VALUE")], 2);
}

TEST(ItemPath, StartsWithComparesNamesExactlyAndIgnoresSeparators)
{
    const ItemPath path(u"a.b.c");
    EXPECT_TRUE(path.startsWith(ItemPath(u"a.b")));
    EXPECT_TRUE(path.startsWith(ItemPath(u"a/b", u"/")));
    EXPECT_TRUE(path.startsWith(path));
    EXPECT_TRUE(path.startsWith(pathOf({})));
    // Case matters here, unlike in compare(), where a.B and a.b would be equal.
    EXPECT_FALSE(path.startsWith(ItemPath(u"a.B")));
    EXPECT_FALSE(path.startsWith(ItemPath(u"a.b.c.d")));
}

TEST(ItemPath, ChangesNamesAtBothEnds)
{
    ItemPath path(u"b/c", u"/");
    path.prepend(u"a");
    path.append(ItemPath(u"d.e"));
    EXPECT_EQ(path.toWString(), u"a/b/c/d/e");
    // Appending the path to itself reads the list that is growing; the five names must appear
    // exactly twice.
    path.append(path);
    EXPECT_EQ(path.getCount(), 10u);
    EXPECT_EQ(path.takeLast(), u"e");
    EXPECT_EQ(path.at(0), u"a");
    EXPECT_EQ(path.at(8), u"d");
    // Nine names are left after takeLast(): a b c d e a b c d. Dropping seven leaves c and d; a
    // count beyond the end simply empties the path.
    path.removeFirst(7);
    EXPECT_EQ(path.toWString(), u"c/d");
    path.removeFirst(100);
    EXPECT_TRUE(path.isEmpty());
    EXPECT_EQ(path.getSeparator(), u"/");
    path.append(u"x");
    path.clear();
    EXPECT_TRUE(path.isEmpty());
    EXPECT_EQ(path.getSeparator(), u"/");
}

TEST(ItemPath, RefusesToReachOutsideItsNames)
{
    ItemPath path(u"only");
    EXPECT_THROW((void)path.at(1), kvr::FatalException);
    EXPECT_EQ(path.takeLast(), u"only");
    EXPECT_THROW((void)path.takeLast(), kvr::FatalException);
    EXPECT_THROW((void)path.at(0), kvr::FatalException);
}

TEST(ItemPath, CopiesInOtherThreadsChangeWithoutDisturbingEachOther)
{
    const ItemPath shared(u"root.branch");
    std::vector<std::thread> threads;
    // Sized before the threads start, so that each of them writes its own slot and the vector is
    // not reallocated meanwhile.
    std::vector<std::u16string> results(8);
    for (std::size_t t = 0; t < results.size(); ++t) {
        threads.emplace_back([&shared, &results, t] {
            for (int i = 0; i < 200; ++i) {
                // Both copies begin on the list of the shared path, so the threads take and
                // release the same list concurrently. Thread 3 ends with "root.branch.3|branch".
                ItemPath copy(shared);
                ItemPath second(copy);
                copy.append(kvr::StringConverter::intToWString(static_cast<int>(t)));
                second.removeFirst(1);
                if (i == 199)
                    results[t] = copy.toWString() + u"|" + second.toWString();
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    for (std::size_t t = 0; t < results.size(); ++t)
        EXPECT_EQ(results[t], u"root.branch." + kvr::StringConverter::intToWString(static_cast<int>(t)) + u"|branch");
    EXPECT_EQ(shared.toWString(), u"root.branch");
    // With the threads joined their copies are gone, so a list still counted as shared would mean
    // that a release was lost.
    EXPECT_FALSE(shared.isShared());
}

} // namespace
