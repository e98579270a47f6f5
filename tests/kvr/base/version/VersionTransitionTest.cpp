/*
 * Checks single transition records without any registry: what a record of a given kind says about
 * itself, how a reference holds on to its original, and how a record prints. The kinds are walked
 * as plain numbers, including two outside the enumeration. A reference carries the version and sub
 * of its original from construction, but the pointer to it arrives separately through setOriginal,
 * and the dump shows both.
 */
#include "kvr/base/version/VersionTransition.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace kvr::base;
using TransitionKind = VersionTransitionKind;

// Its presence in a record is what counts; the tests ask whether there is a function, not what it
// does.
void convertNothing(VersionTransitionContext&) {}

TEST(VersionTransition, KindsAndWhatTheirRecordsAnswer)
{
    struct Row {
        int value;
        std::u16string name;
        bool reference;
        bool line;
        bool convertsWithoutFunction;
        int original; // the plain kind a reference must refer to, -1 for none
    };
    // Numbers outside the enumeration, 13 and -1, must give "Unknown" and answer no to the
    // questions about references and lines. Of the references, those to Transition and Limited
    // convert without a function of their own; those to Birth, Read and Write do not. Rebirth,
    // Retransition and Relimited have no reference kind.
    const std::vector<Row> rows{
        {0, u"Birth", false, false, false, -1},
        {1, u"Rebirth", false, false, false, -1},
        {2, u"Transition", false, false, false, -1},
        {3, u"Retransition", false, false, false, -1},
        {4, u"Limited", false, true, false, -1},
        {5, u"Relimited", false, true, false, -1},
        {6, u"Read", false, true, false, -1},
        {7, u"Write", false, true, false, -1},
        {8, u"Birth (ref)", true, false, false, 0},
        {9, u"Transition (ref)", true, false, true, 2},
        {10, u"Limited (ref)", true, true, true, 4},
        {11, u"Read (ref)", true, true, false, 6},
        {12, u"Write (ref)", true, true, false, 7},
        {13, u"Unknown", false, false, false, -1},
        {-1, u"Unknown", false, false, false, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value);
        const auto kind = static_cast<TransitionKind>(row.value);
        // Two records that differ just in the function, so that a difference in hasFunction or
        // isConverting can come from nothing else.
        const VersionTransition record(kind, 0x20001, {1, 3, 6, 5}, 1);
        const VersionTransition withFunction(kind, 0x20001, {1, 3, 6, 5}, 1, &convertNothing);
        EXPECT_EQ(record.getTypeName(), row.name);
        EXPECT_EQ(record.isReference(), row.reference);
        EXPECT_EQ(isLineKind(kind), row.line);
        EXPECT_FALSE(record.hasFunction());
        EXPECT_TRUE(withFunction.hasFunction());
        EXPECT_EQ(record.isConverting(), row.convertsWithoutFunction);
        // A function makes a record converting whatever its kind, even for Birth and for the
        // unknown numbers.
        EXPECT_TRUE(withFunction.isConverting());
        // Tries the row against each kind as original. A Transition (ref), for instance, must
        // accept number 2 and refuse the others, and a plain kind must refuse them all.
        for (int originalKind = 0; originalKind < versionTransitionKindCount; ++originalKind) {
            // The record names no version of an original, so the answer here turns on the kinds.
            const VersionTransition original(static_cast<TransitionKind>(originalKind), 0x20001, {1, 3, 4}, 1);
            EXPECT_EQ(record.matchesOriginal(original), originalKind == row.original) << "original " << originalKind;
        }
    }
}

TEST(VersionTransition, ReferenceKeepsItsOriginalsDataVersionAndLink)
{
    // The subs differ, 2 for the original and 3 for the reference, so a mix-up of the two would
    // show in the checks below.
    const VersionTransition original(TransitionKind::Transition, 0x20001, {1, 3, 6, 5}, 2, &convertNothing);
    VersionTransition reference(TransitionKind::TransitionRef, 0x20001, {1, 4, 0, 85}, 3, nullptr, {1, 3, 6, 5}, 2);
    EXPECT_EQ(reference.getDataVersion(), DataVersion({1, 4, 0, 85}, 3));
    EXPECT_EQ(reference._vrmOfOriginal, kvr::Vrm(1, 3, 6, 5));
    EXPECT_EQ(reference._subOfOriginal, 2);
    // Naming the original's version does not link it. The pointer stays null until setOriginal,
    // and in the registry tests it is set once registration is closed.
    EXPECT_EQ(reference.getOriginal(), nullptr);
    reference.setOriginal(&original);
    EXPECT_EQ(reference.getOriginal(), &original);
}

TEST(VersionTransition, DumpShowsFourLinesAndThreeMoreForReferences)
{
    // The UID has its top bit set and needs the cast to fit the signed parameter. It must still
    // print as eight hex digits without a sign. The version given in three parts prints without a
    // dash.
    const VersionTransition birth(TransitionKind::Birth, static_cast<std::int32_t>(0x8001000A), {0, 81, 0}, 7);
    EXPECT_EQ(birth.dump(), u"  _type     = Birth\r\n"
                            u"  _uid      = 0x8001000A\r\n"
                            u"  _vrm      = 0.81.0\r\n"
                            u"  _sub      = 7\r\n");

    const VersionTransition read(TransitionKind::Read, 0x20004, {1, 3, 6, 5}, 1);
    const VersionTransition otherRead(TransitionKind::Read, 0x20005, {1, 3, 6, 5}, 2);
    VersionTransition readRef(TransitionKind::ReadRef, 0x20004, {1, 4, 0, 85}, 1, nullptr, {1, 3, 6, 5}, 1);
    // Ends right before the identity, the one part of the text that cannot be written down in
    // advance.
    const std::u16string head = u"  _type     = Read (ref)\r\n"
                                u"  _uid      = 0x00020004\r\n"
                                u"  _vrm      = 1.4.0-85\r\n"
                                u"  _sub      = 1\r\n"
                                u"  _vrmOfOriginal = 1.3.6-5\r\n"
                                u"  _subOfOriginal = 1\r\n"
                                u"  _original      = ";
    EXPECT_EQ(readRef.dump(), head + u"00000000\r\n") << "an unlinked original shows zeros";

    readRef.setOriginal(&read);
    const std::u16string linked = readRef.dump();
    // The ten characters past the head are eight identity digits and the line end.
    ASSERT_EQ(linked.size(), head.size() + 10);
    EXPECT_EQ(linked.substr(0, head.size()), head);
    const std::u16string identity = linked.substr(head.size(), 8);
    EXPECT_NE(identity, u"00000000");
    EXPECT_EQ(readRef.dump(), linked) << "one record keeps its identity";

    // Linking again replaces the earlier original, and the dump must follow the new one.
    readRef.setOriginal(&otherRead);
    EXPECT_NE(readRef.dump().substr(head.size(), 8), identity) << "distinct records show distinct identities";
}

} // namespace
