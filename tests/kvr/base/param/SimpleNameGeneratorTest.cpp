// Unique element names: stems and starting numbers of proposals, the watched arrays
// (letter case, dead arrays, unnamed elements), and the stored prefix.

#include "kvr/base/param/SimpleNameGenerator.h"

#include "kvr/StringConverter.h"
#include "kvr/base/data/Array.h"
#include "support/BaseCatalogue.h"
#include "kvr/base/Messages.h"

#include "support/Raises.h"
#include "support/Originators.h"

#include <gtest/gtest.h>

namespace {

using namespace kvr::base;

using kvr::test::silent;

// Builds an array whose elements matter by identifier alone; the value 0 is a filler. Callers must
// keep the returned pointer, because watching an array does not keep it alive.
SmartPointer<Array> arrayNamed(std::initializer_list<std::u16string> ids)
{
    auto array = makeSmartPointer<Array>();
    for (const std::u16string& id : ids)
        array->addInt(id, 0, silent);
    return array;
}

// One row of the proposal table. Mode 2 starts counting at the number found in the proposal, mode
// 0 drops that number and starts at 1, and the other modes tried here give an empty name.
struct Proposal {
    std::u16string prefix;
    std::u16string proposal;
    std::int32_t mode;
    std::u16string expected;
};

TEST(SimpleNameGenerator, ProposalsGiveStemAndStartingNumber)
{
    // A space goes between stem and number when the proposal has no digits to cut off: Probe gives
    // Probe 1, but Probe5 in mode 0 gives Probe1. With a prefix as the stem no space is added, so
    // Item and 42 give Item42. Leading zeros are lost, since 007 is read as the number 7.
    const Proposal cases[] = {
        {u"", u"Probe3", 2, u"Probe3"},
        {u"", u"Probe", 2, u"Probe 1"},
        {u"", u"Probe ", 2, u"Probe 1"},
        {u"", u"Probe", 0, u"Probe 1"},
        {u"", u"Probe5", 0, u"Probe1"},
        {u"", u"Probe007", 2, u"Probe7"},
        // Too many digits for a number: they stay part of the stem.
        {u"", u"Probe99999999999", 2, u"Probe99999999999 1"},
        {u"", u"Probe 99999999999", 2, u"Probe 99999999999 1"},
        {u"Item", u"42", 2, u"Item42"},
        {u"Item", u"42", 0, u"Item1"},
        {u"Item", u"", 0, u"Item1"},
        {u"Item", u"", 2, u"Item1"},
        {u"", u"", 2, u"1"},
        {u"", u"7", 2, u"7"},
        {u"", u"Probe3", 1, u""},
        {u"", u"Probe3", 3, u""},
        {u"", u"Probe3", -1, u""},
    };
    for (const Proposal& c : cases) {
        // A fresh generator watches no array, so the result shows the starting number itself,
        // without any counting past used names.
        SimpleNameGenerator generator;
        generator.setPrefix(c.prefix);
        EXPECT_EQ(generator.generateName(c.proposal, c.mode), c.expected)
            << "proposal " << kvr::StringConverter::toUtf8(c.proposal) << " mode " << c.mode;
    }
}

TEST(SimpleNameGenerator, CountsPastNamesOfEveryWatchedArrayIgnoringCase)
{
    const auto first = arrayNamed({u"probe 1", u"Other"});
    const auto second = arrayNamed({u"PROBE 2"});
    SimpleNameGenerator generator;
    generator.addWatchedArray(*first);
    generator.addWatchedArray(*second);
    // Watching the same array twice must do no harm.
    generator.addWatchedArray(*first);

    // Counting starts at 1, which is taken by probe 1, then 2 is taken by PROBE 2, so 3 is the
    // first free number. Starting from Probe 2 leads to the same name.
    EXPECT_EQ(generator.generateName(u"Probe", 2), u"Probe 3");
    EXPECT_EQ(generator.generateName(u"Probe 2", 2), u"Probe 3");
    EXPECT_EQ(generator.generateName(u"Other", 0), u"Other 1");
    EXPECT_EQ(generator.generateName(u"Probe", 1), u"");

    // The second argument asks for an exact match. PROBE 1 is stored as probe 1, so it is found
    // when case is ignored and missed when it is not.
    EXPECT_TRUE(generator.isNameUsed(u"PROBE 1", false));
    EXPECT_FALSE(generator.isNameUsed(u"PROBE 1", true));
    EXPECT_TRUE(generator.isNameUsed(u"PROBE 2", true));
    EXPECT_FALSE(generator.isNameUsed(u"Probe 3", false));
}

TEST(SimpleNameGenerator, DestroyedArraysNoLongerCount)
{
    auto alive = arrayNamed({u"Probe 1"});
    auto dying = arrayNamed({u"Probe 2"});
    SimpleNameGenerator generator;
    // The array that dies is added first, so the look-up has to get past it to reach the living
    // one.
    generator.addWatchedArray(*dying);
    generator.addWatchedArray(*alive);
    EXPECT_EQ(generator.generateName(u"Probe", 0), u"Probe 3");

    // Drops the last pointer to the array. The generator must notice this and not touch the dead
    // array; the number 2 then becomes free again.
    dying.release();
    EXPECT_EQ(generator.generateName(u"Probe", 0), u"Probe 2");
    EXPECT_TRUE(generator.isNameUsed(u"Probe 1", true));
    alive.release();
    EXPECT_FALSE(generator.isNameUsed(u"Probe 1", false));
    EXPECT_EQ(generator.generateName(u"Probe", 0), u"Probe 1");
}

TEST(SimpleNameGenerator, AnUnnamedElementMakesTheLookUpFail)
{
    auto array = arrayNamed({});
    // Adds an element without an identifier. Looking up a name regardless of case needs the
    // identifier of the element and fails on it.
    array->addInt(1, silent);
    SimpleNameGenerator generator;
    generator.addWatchedArray(*array);
    EXPECT_TRUE(
        testsupport::raises([&] { generator.generateName(u"Probe", 0); }, kvr::base::cat::MSG_ElementHasNoIdentifier));
    // The exact look-up asks for the identifier only.
    EXPECT_FALSE(generator.isNameUsed(u"Probe", true));
}

TEST(SimpleNameGenerator, StoresOnlyItsPrefixAndCopiesWatchNothing)
{
    const auto watched = arrayNamed({u"Probe 1"});
    SimpleNameGenerator generator;
    generator.setPrefix(u"Sensor");
    generator.addWatchedArray(*watched);

    const SmartPointer<Array> stored = generator.toArray();
    ASSERT_EQ(stored->getSize(), 1u);
    EXPECT_EQ(stored->getWString(u"Prefix"), u"Sensor");
    EXPECT_EQ(stored->getTypeUid(), SimpleNameGenerator::uid);

    // Creates the object from its uid alone, the way stored objects are restored, so the class has
    // to be registered and must start with an empty prefix.
    const std::unique_ptr<kvr::Identifiable> made = createObject(SimpleNameGenerator::uid);
    ASSERT_NE(made, nullptr);
    auto& read = dynamic_cast<SimpleNameGenerator&>(*made);
    EXPECT_EQ(read.getPrefix(), u"");
    read.fromArray(*stored, false);
    // The prefix serves as the stem when the proposal brings none of its own. Probe below has one,
    // so Sensor is left out there.
    EXPECT_EQ(read.generateName(u"", 0), u"Sensor1");
    EXPECT_EQ(read.generateName(u"Probe", 0), u"Probe 1");

    const SmartPointer<Storable> copy = generator.duplicate();
    auto& copied = dynamic_cast<SimpleNameGenerator&>(*copy);
    EXPECT_EQ(copied.getPrefix(), u"Sensor");
    // The copy has the prefix but watches nothing and so finds Probe 1 free. The original still
    // sees it in the watched array and moves on to 2.
    EXPECT_EQ(copied.generateName(u"Probe", 0), u"Probe 1");
    EXPECT_EQ(generator.generateName(u"Probe", 0), u"Probe 2");

    // The key is matched with its letter case: prefix does not count as Prefix, and a missing key
    // is an error, not an empty prefix.
    EXPECT_TRUE(testsupport::raises([&] { read.fromArray(*arrayNamed({u"prefix"}), false); },
                                    kvr::base::cat::MSG_ItemNotFound));
    EXPECT_TRUE(read.isOfType(Storable::uid));
    EXPECT_EQ(read.getTypeName(), u"SimpleNameGenerator");
}

} // namespace
