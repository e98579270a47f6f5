// Probe records and their lists: copies of a list share no record with the source, and
// the network's error texts are developer texts in their fixed order.

#include "kvr/dev/instr/dpr/DigProbe.h"
#include "kvr/dev/instr/dpr/DigProbeErrors.h"

#include "kvr/base/Messages.h"
#include "kvr/Exception.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace kvr::dev::instr::dpr;
using kvr::base::makeSmartPointer;
using kvr::base::SmartPointer;

// A record whose members all differ from a default one's, derived from `seed`.
SmartPointer<DigProbe> probe(int seed)
{
    // Equal seeds give equal members in a new record, so a test can call probe(1) again to get its
    // expected values. With seed 3, integer4 is -7, text5 ends in D and text20 in 3. Seeds 0 to 9
    // keep that last character a digit.
    auto record = makeSmartPointer<DigProbe>();
    record->integer1 = seed + 1;
    record->integer2 = seed + 2;
    record->integer3 = seed + 3;
    record->integer4 = -seed - 4;
    record->text5 = u"probe " + std::u16string(1, char16_t(u'A' + seed));
    record->real6 = seed + 0.6;
    record->flag7 = true;
    // Set for even seeds only: 0 and 2 give true, 1 and 3 give false.
    record->flag8 = seed % 2 == 0;
    record->flag9 = true;
    record->integer10 = seed + 10;
    record->integer11 = seed + 11;
    record->real12 = seed + 0.12;
    record->real13 = -seed - 0.13;
    record->integer14 = seed + 14;
    record->integer15 = seed + 15;
    record->flag16 = true;
    record->integer17 = seed + 17;
    record->integer18 = seed + 18;
    record->integer19 = seed + 19;
    record->text20 = u"module \u00e9" + std::u16string(1, char16_t(u'0' + seed));
    // 300 characters are far beyond the small buffer of a std::u16string, so a copy needs heap
    // storage of its own. Even seeds repeat x, odd seeds y.
    record->text21 = std::u16string(300, char16_t(u'x' + seed % 2));
    record->integer22 = seed + 22;
    record->flag23 = true;
    return record;
}

// Compares the 23 members that probe() sets and leaves out the reference count, which may differ
// between a record and its copy. A member added to the record must be added here and in probe(),
// or a copy that loses it still passes. Reals are compared exactly, since copying must not round.
bool sameMembers(const DigProbe& a, const DigProbe& b)
{
    return a.integer1 == b.integer1 && a.integer2 == b.integer2 && a.integer3 == b.integer3 &&
           a.integer4 == b.integer4 && a.text5 == b.text5 && a.real6 == b.real6 && a.flag7 == b.flag7 &&
           a.flag8 == b.flag8 && a.flag9 == b.flag9 && a.integer10 == b.integer10 && a.integer11 == b.integer11 &&
           a.real12 == b.real12 && a.real13 == b.real13 && a.integer14 == b.integer14 &&
           a.integer15 == b.integer15 && a.flag16 == b.flag16 && a.integer17 == b.integer17 &&
           a.integer18 == b.integer18 && a.integer19 == b.integer19 && a.text20 == b.text20 &&
           a.text21 == b.text21 && a.integer22 == b.integer22 && a.flag23 == b.flag23;
}

TEST(DigProbe, CopyHasEveryMemberAndAFreshBody)
{
    const SmartPointer<DigProbe> source = probe(3);
    const DigProbe copy(*source);
    EXPECT_TRUE(sameMembers(copy, *source));
    // Shows that the comparison can fail at all, which gives the check above its meaning.
    EXPECT_FALSE(sameMembers(DigProbe(), *source));
    // No smart pointer holds this copy on the stack. A count taken over from the source would show
    // up here as 1.
    EXPECT_EQ(copy.getReferenceCount(), 0u);
    EXPECT_FALSE(copy.wasReferenced());
    EXPECT_EQ(source->getReferenceCount(), 1u);
}

TEST(DigProbeVector, CopiesAreDeep)
{
    DigProbeVector source;
    for (int seed = 0; seed < 3; ++seed)
        source.append(probe(seed));

    // An ASSERT in the lambda leaves only the lambda, so the test goes on after a size mismatch. A
    // count of 1 means that the copied list is the only owner of its record.
    const auto checkCopy = [&](const DigProbeVector& copy) {
        ASSERT_EQ(copy.size(), source.size());
        for (std::size_t i = 0; i < source.size(); ++i) {
            EXPECT_NE(copy[i].get(), source[i].get()) << i;
            EXPECT_TRUE(sameMembers(*copy[i], *source[i])) << i;
            EXPECT_EQ(copy[i]->getReferenceCount(), 1u) << i;
        }
    };

    DigProbeVector copy(source);
    checkCopy(copy);
    DigProbeVector assigned;
    // The target starts with one record, so an assignment that appended instead of replacing would
    // end with four records, not three.
    assigned.append(probe(7));
    assigned = source;
    checkCopy(assigned);

    // A change through a copy stays there.
    copy[1]->text5 = u"changed";
    copy[1]->real12 = -1.0;
    assigned[2]->flag23 = false;
    // The expected values, "probe B" and 1.12, come from a freshly built record that no list has
    // touched.
    EXPECT_EQ(source[1]->text5, probe(1)->text5);
    EXPECT_EQ(source[1]->real12, probe(1)->real12);
    EXPECT_TRUE(source[2]->flag23);

    // The source's records outlive the copies, and the copies the source.
    const SmartPointer<DigProbe> kept = copy[0];
    // At this point kept shares the first record with the list, so clearing the list drops the
    // count from 2 to 1 and the record lives on.
    copy.clear();
    assigned = DigProbeVector();
    EXPECT_TRUE(sameMembers(*kept, *source[0]));
    source.clear();
    EXPECT_EQ(kept->getReferenceCount(), 1u);
}

TEST(DigProbeVector, EmptyListsAndEmptyItems)
{
    const DigProbeVector empty;
    const DigProbeVector copy(empty);
    EXPECT_TRUE(copy.empty());
    DigProbeVector assigned;
    assigned.append(probe(1));
    assigned = empty;
    EXPECT_TRUE(assigned.empty());

    // Self-assignment keeps the records.
    DigProbeVector list;
    list.append(probe(2));
    const DigProbe* record = list[0].get();
    DigProbeVector& alias = list;
    // A list that cleared itself before copying would end up empty here. The pointer comparison
    // below also rules out that the record was replaced by an equal clone.
    list = alias;
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].get(), record);

    // ADD_FAILURE is reached only if append() returns instead of throwing. The address of the
    // message entry tells which error was raised, and the size check afterwards shows that the
    // failed call added nothing.
    try {
        list.append(SmartPointer<DigProbe>());
        ADD_FAILURE() << "an empty record was appended";
    } catch (const kvr::FatalException& error) {
        EXPECT_EQ(error.getMessageEntry(), &kvr::base::cat::MSG_SmartPointerBodyInvalid);
    }
    EXPECT_EQ(list.size(), 1u);
}

TEST(DigProbeErrors, DeveloperTextsInTheirOrder)
{
    // The texts stand here without their leading marker. Vector equality compares length and
    // position, so a text that is moved, added or dropped fails the test; "Time out", for example,
    // must stay at index 6.
    const std::vector<std::u16string> expected{
        u"No error",
        u"Solartron Driver not installed",
        u"Card time out",
        u"I/F write to, PC interface error",
        u"I/F read to, PC interface error",
        u"Network number out of range",
        u"Time out",
        u"Parity error",
        u"Broadcast address not allowed",
        u"Broadcast address [00] expected",
        u"Reading holdoff, Orbit Module has not updated reading yet",
        u"Under range",
        u"Over range",
        u"Unknown error",
        u"Not connected to Orbit Network",
        u"Unrecognised network controller",
        u"Incorrect RS232 baud rate",
        u"Incorrect Orbit speed",
        u"Missing module acknowledgement",
        u"Network number out of bounds",
        u"Module number out of bounds",
        u"Incorrect 'Id' string length",
        u"Incorrect 'ModuleType' string length",
        u"Incorrect 'Version' string length",
        u"Module address already allocated"};
    std::vector<std::u16string> actual;
    for (std::u16string_view text : errorTexts) {
        // Checked first, because front() on an empty view is undefined and substr(1) would throw.
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(text.front(), u'\uE000');
        actual.emplace_back(text.substr(1));
    }
    EXPECT_EQ(actual, expected);
    // Ties the named constants to the two ends of the table.
    EXPECT_EQ(errorNoError, errorTexts.front());
    EXPECT_EQ(errorAddressAllocated, errorTexts.back());
}

} // namespace
