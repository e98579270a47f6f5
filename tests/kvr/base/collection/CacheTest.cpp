/*
 * Checks a cache of limited capacity that drops its least recently used entry and deletes a value
 * only if it was handed over as owned. Tracked values write their names to a list when destroyed,
 * so the tests can see both which value went and in what order.
 */
#include "support/Raises.h"

#include "kvr/base/Messages.h"
#include "kvr/base/collection/Cache.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using kvr::base::Cache;

namespace {

// A value that reports its deletion.
struct Tracked {
    // Keeps a reference to the list, so the list has to be declared before the cache that owns the
    // values.
    Tracked(std::vector<std::u16string>& deleted, std::u16string name) : deleted(deleted), name(std::move(name)) {}
    ~Tracked() { deleted.push_back(name); }
    std::vector<std::u16string>& deleted;
    std::u16string name;
};

TEST(Cache, CapacityBelowTwoIsAnInvalidArgument)
{
    for (std::size_t capacity : {0u, 1u}) {
        SCOPED_TRACE(capacity);
        EXPECT_TRUE(testsupport::raises([&] { Cache<std::u16string, int> cache(capacity); },
                                        kvr::base::cat::MSG_InvalidArgument));
    }
    EXPECT_EQ(testsupport::raisedMessageId([] { Cache<std::u16string, int> cache(2); }), 0);
}

TEST(Cache, EvictsTheLeastRecentlyUsedEntryAndDeletesOnlyOwnedValues)
{
    std::vector<std::u16string> deleted;
    int notOwned = 7;
    {
        Cache<std::u16string, Tracked> cache(2);
        cache.put(u"a", new Tracked(deleted, u"a"), true);
        cache.put(u"b", new Tracked(deleted, u"b"), true);
        ASSERT_NE(cache.get(u"a"), nullptr); // "b" is now the least recently used
        cache.put(u"c", new Tracked(deleted, u"c"), true);
        EXPECT_EQ(deleted, std::vector<std::u16string>{u"b"});
        EXPECT_EQ(cache.get(u"b"), nullptr);
        EXPECT_EQ(cache.get(u"a")->name, u"a");
        EXPECT_EQ(cache.get(u"c")->name, u"c");
        // Lookups count, insertions do not: "a" twice and "c" once are the hits, the evicted "b"
        // is the miss.
        EXPECT_EQ(cache.getHits(), 3u);
        EXPECT_EQ(cache.getMisses(), 1u);
        EXPECT_EQ(cache.size(), 2u);

        Cache<std::u16string, int> plain(2);
        plain.put(u"x", &notOwned, false);
        plain.put(u"y", new int(1), true);
        plain.put(u"z", new int(2), true); // evicts "x" without deleting it
        EXPECT_FALSE(plain.contains(u"x"));
    }
    EXPECT_EQ(notOwned, 7);
    EXPECT_EQ(deleted, (std::vector<std::u16string>{u"b", u"c", u"a"})); // front to back
}

TEST(Cache, PuttingAHeldKeyReplacesItsValueAndMakesItMostRecent)
{
    std::vector<std::u16string> deleted;
    Cache<std::u16string, Tracked> cache(2);
    Tracked* first = new Tracked(deleted, u"first");
    // Deleting the old value on every replacement would leave the cache with a dangling pointer in
    // the next call, where old and new are the same object.
    cache.put(u"k", first, true);
    cache.put(u"k", first, true); // the same object is kept, not deleted
    EXPECT_TRUE(deleted.empty());
    cache.put(u"other", new Tracked(deleted, u"other"), true);
    // Also moves "k" ahead of "other", which is why the next insertion evicts "other".
    cache.put(u"k", new Tracked(deleted, u"second"), true);
    EXPECT_EQ(deleted, std::vector<std::u16string>{u"first"});
    cache.put(u"new", new Tracked(deleted, u"new"), true); // "other" is the oldest now
    EXPECT_EQ(deleted, (std::vector<std::u16string>{u"first", u"other"}));
    EXPECT_EQ(cache.get(u"k")->name, u"second");
}

} // namespace
