/*
 * Checks lines of transitions: groups of reads and writes at one version that a limited kind
 * closes as the base. The first tests build single lines and call checkIntegrity, which takes a
 * function that counts registered branches, and then query the version, the written types and
 * whether one line repeats another. The fixture at the end collects several lines by version and
 * checks each Relimited line against an older original, looking up the transitions of a type
 * through a callback. Lines refer to the records added to them, so the records are kept in
 * containers that do not move them.
 */
#include "kvr/base/version/VersionTransitionLine.h"

#include "kvr/base/Messages.h"

#include "support/Raises.h"

#include <gtest/gtest.h>

#include <deque>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace kvr::base;
using kvr::Vrm;
using testsupport::raisedBy;
using testsupport::raises;
using TransitionKind = VersionTransitionKind;

constexpr std::int32_t lineA = 0x30001;
constexpr std::int32_t lineB = 0x30002;
constexpr std::int32_t C = 0x30003;
constexpr std::int32_t D = 0x30004;

// The branch of a version is made of its first two numbers: 1.3.6-5 belongs to branch key 0x103
// and 1.4.0-85 to 0x104.
const Vrm lineVrm{1, 3, 6, 5};
const Vrm refVrm{1, 4, 0, 85};

// Short form of a record for the tables below. Without further values it lies at lineVrm and
// refers to no original, which nullVrm stands for.
struct Member {
    TransitionKind kind;
    std::int32_t uid;
    std::int32_t sub;
    Vrm vrm = lineVrm;
    Vrm vrmOfOriginal = nullVrm;
};

// Records live as long as the fixture, as the libraries' tables do.
class Records {
public:
    const VersionTransition& make(const Member& m)
    {
        // A record with an original is given its own sub number as that of the original too;
        // without one the number is 0. A test that needs two different sub numbers has to build
        // the record itself.
        return records_.emplace_back(m.kind, m.uid, m.vrm, m.sub, nullptr, m.vrmOfOriginal,
                                     m.vrmOfOriginal == nullVrm ? 0 : m.sub);
    }
    VersionTransitionLine& line(const std::vector<Member>& members)
    {
        // The members are added in the order given, which matters for the dump and when two of
        // them could be the base.
        VersionTransitionLine& made = lines_.emplace_back();
        for (const Member& m : members)
            made.add(make(m));
        return made;
    }
    const std::deque<VersionTransition>& all() const { return records_; }

private:
    // Appending to a deque leaves references to its elements valid. With a vector, the next make()
    // could invalidate records that earlier lines already refer to.
    std::deque<VersionTransition> records_;
    std::deque<VersionTransitionLine> lines_;
};

// Counts the registered branch keys between two keys, both included.
VersionTransitionLine::BranchCounter branches(std::set<BranchKey> registered)
{
    // The set is captured by value because the returned function outlives the parameter. With
    // 0x103, 0x104 and 0x105 registered, the range from 0x103 to 0x105 counts 3.
    return [registered](BranchKey low, BranchKey high) {
        return static_cast<int>(std::count_if(registered.begin(), registered.end(),
                                              [&](BranchKey key) { return low <= key && key <= high; }));
    };
}

TEST(VersionTransitionLine, IntegrityRules)
{
    struct Case {
        const char* what;
        std::vector<Member> members;
        // Id of the expected message, or 0 if the line must pass.
        int message;
    };
    const Vrm other{1, 3, 6, 6};
    // Without a base only reads pass, and they must share one version. With a base the sub numbers
    // run from 1 without a gap and the base has the highest: 1, 2, 3 passes, while 1, 2, 4 and 2,
    // 3 both give 157. Each type occurs once, the base's own type included. In a reference line
    // every member is itself a reference and names the same original version as the base.
    const std::vector<Case> cases{
        {"one Read", {{TransitionKind::Read, lineA, 1}}, 0},
        {"Reads of two types", {{TransitionKind::Read, lineA, 1}, {TransitionKind::Read, lineB, 2}}, 0},
        {"Read and ReadRef",
         {{TransitionKind::Read, lineA, 1}, {TransitionKind::ReadRef, lineB, 2, lineVrm, {1, 3, 4}}},
         0},
        {"a Write without base", {{TransitionKind::Write, lineA, 1}}, 160},
        {"a Read after a Write without base",
         {{TransitionKind::Read, lineA, 1}, {TransitionKind::Write, lineB, 2}},
         160},
        {"Reads of two versions", {{TransitionKind::Read, lineA, 1}, {TransitionKind::Read, lineB, 2, other}}, 169},
        {"limited line",
         {{TransitionKind::Read, lineA, 1}, {TransitionKind::Write, lineB, 2}, {TransitionKind::Limited, C, 3}},
         0},
        {"relimited line", {{TransitionKind::Write, lineB, 1}, {TransitionKind::Relimited, C, 2}}, 0},
        {"base below the highest sub",
         {{TransitionKind::Read, lineA, 1}, {TransitionKind::Limited, C, 2}, {TransitionKind::Write, lineB, 3}},
         172},
        {"subs with a gap",
         {{TransitionKind::Read, lineA, 1}, {TransitionKind::Write, lineB, 2}, {TransitionKind::Limited, C, 4}},
         157},
        {"subs not from 1", {{TransitionKind::Read, lineA, 2}, {TransitionKind::Limited, C, 3}}, 157},
        {"only a base", {{TransitionKind::Limited, C, 1}}, 156},
        {"one type twice",
         {{TransitionKind::Read, lineA, 1}, {TransitionKind::Write, lineA, 2}, {TransitionKind::Limited, C, 3}},
         170},
        {"the base's type as member", {{TransitionKind::Read, C, 1}, {TransitionKind::Limited, C, 2}}, 170},
        {"one sub twice",
         {{TransitionKind::Read, lineA, 1}, {TransitionKind::Write, lineB, 1}, {TransitionKind::Limited, C, 2}},
         158},
        {"member of another version", {{TransitionKind::Read, lineA, 1, other}, {TransitionKind::Limited, C, 2}}, 169},
        {"base of another version", {{TransitionKind::Read, lineA, 1}, {TransitionKind::Limited, C, 2, other}}, 169},
        {"a Transition as member", {{TransitionKind::Transition, lineA, 1}, {TransitionKind::Limited, C, 2}}, 171},
        {"a ReadRef in a plain line",
         {{TransitionKind::ReadRef, lineA, 1, lineVrm, {1, 3, 4}}, {TransitionKind::Limited, C, 2}},
         171},
        {"two Limited: the last is the base",
         {{TransitionKind::Limited, lineA, 1}, {TransitionKind::Limited, C, 2}},
         171},
        {"reference line",
         {{TransitionKind::ReadRef, lineA, 1, refVrm, lineVrm},
          {TransitionKind::WriteRef, lineB, 2, refVrm, lineVrm},
          {TransitionKind::LimitedRef, C, 3, refVrm, lineVrm}},
         0},
        {"a reference member of another line",
         {{TransitionKind::ReadRef, lineA, 1, refVrm, lineVrm},
          {TransitionKind::WriteRef, lineB, 2, refVrm, {1, 3, 6, 7}},
          {TransitionKind::LimitedRef, C, 3, refVrm, lineVrm}},
         177},
        {"a plain member in a reference line",
         {{TransitionKind::Read, lineA, 1, refVrm}, {TransitionKind::LimitedRef, C, 2, refVrm, lineVrm}},
         176},
    };
    for (const Case& c : cases) {
        Records records;
        const VersionTransitionLine& line = records.line(c.members);
        // None of these records is linked to an original, so the comparison with the previous
        // branch plays no part here.
        const auto e = raisedBy([&] { line.checkIntegrity(branches({0x103, 0x104})); });
        if (c.message == 0) {
            EXPECT_FALSE(e) << c.what;
            continue;
        }
        ASSERT_TRUE(e) << c.what;
        EXPECT_EQ(e->getMessageEntry()->id, c.message) << c.what;
        // The null message matches any entry, as the id was compared just before; this line checks
        // where the exception was raised.
        EXPECT_TRUE(e->matches(nullptr, &cat::FNC_checkIntegrity, &cat::CLS_VersionTransitionLine, nullptr, 0, 0))
            << c.what;
    }
}

TEST(VersionTransitionLine, FailureCarriesTheDumpOfTheWholeLine)
{
    Records records;
    const VersionTransitionLine& line = records.line(
        {{TransitionKind::Read, lineA, 1}, {TransitionKind::Write, lineB, 2}, {TransitionKind::Limited, C, 4}});
    // Sub 3 is missing between 2 and 4. The failure does not depend on branches, so none are
    // registered.
    const auto e = raisedBy([&] { line.checkIntegrity(branches({})); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->getReason(), u"The order of the sub numbers is discontinuous.");
    std::u16string expected;
    // The container holds the records of this one line in the order they were added, so their
    // dumps joined together are what the line must produce, base included.
    for (const VersionTransition& record : records.all())
        expected += record.dump() + u"\r\n";
    EXPECT_EQ(e->getComment(), expected);
    EXPECT_EQ(line.dump(), expected);
}

TEST(VersionTransitionLine, AReferenceLineMustRepeatTheLineOfThePreviousBranch)
{
    Records records;
    const VersionTransition& original = records.make({TransitionKind::Limited, C, 3});
    VersionTransitionLine& line = records.line(
        {{TransitionKind::ReadRef, lineA, 1, refVrm, lineVrm}, {TransitionKind::WriteRef, lineB, 2, refVrm, lineVrm}});
    // Built by hand because make() returns a constant reference, while setOriginal needs a record
    // that can be changed.
    VersionTransition base(TransitionKind::LimitedRef, C, refVrm, 3, nullptr, lineVrm, 3);
    line.add(base);
    EXPECT_NO_THROW(line.checkIntegrity(branches({}))) << "not linked: nothing to compare";

    // The base is already part of the line when it gets its original. The next check sees the link
    // because the line refers to this record and holds no copy.
    base.setOriginal(&original);
    // From 0x103 to 0x104, both included, two keys are registered, so the branches are neighbours;
    // 0x102 and 0x105 lie outside. With 0x104 alone the count is 1 and the line is refused, since
    // the original's branch is not registered.
    EXPECT_NO_THROW(line.checkIntegrity(branches({0x102, 0x103, 0x104, 0x105})));
    EXPECT_TRUE(
        raises([&] { line.checkIntegrity(branches({0x104})); }, kvr::base::cat::MSG_ReferenceLineNotPreviousBranch));

    // A line of branch 1.5 that refers to branch 1.3.
    const Vrm newer{1, 5, 1, 3};
    // Its own sub number is 2 but that of the original is 3, so a reference line may have fewer
    // members than the line it refers to.
    VersionTransition skippingBase(TransitionKind::LimitedRef, C, newer, 2, nullptr, lineVrm, 3);
    skippingBase.setOriginal(&original);
    VersionTransitionLine& skipping = records.line({{TransitionKind::ReadRef, lineA, 1, newer, lineVrm}});
    skipping.add(skippingBase);
    // Two registered keys from 0x103 to 0x105 make these branches neighbours although their
    // numbers are not consecutive. Once 0x104 is registered the count is 3.
    EXPECT_NO_THROW(skipping.checkIntegrity(branches({0x103, 0x105})));
    EXPECT_TRUE(raises(
        [&] {
            skipping.checkIntegrity(branches({0x103, 0x104, 0x105}));
        },
        kvr::base::cat::MSG_ReferenceLineNotPreviousBranch))
        << "branch 1.4 lies between";
}

TEST(VersionTransitionLine, BaseVersionWrittenTypesAndRelimitation)
{
    Records records;
    const Vrm later{1, 3, 6, 9};
    const VersionTransitionLine& reads =
        records.line({{TransitionKind::Read, lineA, 1}, {TransitionKind::Read, lineB, 2}});
    const VersionTransitionLine& limited = records.line({{TransitionKind::Write, lineA, 1},
                                                         {TransitionKind::Read, D, 2},
                                                         {TransitionKind::Write, lineB, 3},
                                                         {TransitionKind::Limited, C, 4}});
    // Writes the same types as the line above, but in another order and without the read of D.
    // Neither difference matters, because only the set of written types is compared.
    const VersionTransitionLine& relimited = records.line({{TransitionKind::Write, lineB, 1, later},
                                                           {TransitionKind::Write, lineA, 2, later},
                                                           {TransitionKind::Relimited, C, 3, later}});
    const VersionTransitionLine& otherWrites = records.line({{TransitionKind::Write, lineA, 1, later},
                                                             {TransitionKind::Read, lineB, 2, later},
                                                             {TransitionKind::Relimited, C, 3, later}});

    // The version of a line is that of its base, so a line of reads alone has the null version
    // although its members have one.
    EXPECT_EQ(reads.getVrm(), nullVrm);
    EXPECT_EQ(limited.getVrm(), lineVrm);
    EXPECT_FALSE(limited.isRelimited());
    EXPECT_TRUE(relimited.isRelimited());

    std::set<std::int32_t> uids;
    limited.collectWriteUids(false, uids);
    EXPECT_EQ(uids, (std::set<std::int32_t>{lineA, lineB}));
    // The types are added to what the set already holds. The flag adds the type of the base, here
    // C, and D stays out because it is only read.
    limited.collectWriteUids(true, uids);
    EXPECT_EQ(uids, (std::set<std::int32_t>{lineA, lineB, C}));

    EXPECT_TRUE(relimited.isRelimitationOf(limited));
    EXPECT_FALSE(limited.isRelimitationOf(relimited)) << "only a Relimited base repeats";
    EXPECT_FALSE(relimited.isRelimitationOf(reads)) << "a line without base never qualifies";
    EXPECT_FALSE(otherWrites.isRelimitationOf(limited)) << "the written types differ";
    // Compared with itself the kind and the written types agree, so the version alone makes the
    // result false.
    EXPECT_FALSE(relimited.isRelimitationOf(relimited)) << "not newer";
}

// The registry's view: every line at its version, and the transitions of each type.
class RelimitedLines : public testing::Test {
protected:
    // Three versions of one branch in ascending order: the original is usually at the first, a
    // change at the second and the repetition at the third.
    const Vrm first{1, 3, 0, 50};
    const Vrm second{1, 3, 0, 55};
    const Vrm third{1, 3, 0, 60};

    void addLine(const std::vector<Member>& members)
    {
        // The collection sorts records into lines by their version, so members given with the same
        // version end up in one line.
        for (const Member& m : members)
            lines.add(records.make(m));
    }
    // Such a record joins no line. The check can find it only through the lookup in check().
    void addTransition(TransitionKind kind, std::int32_t uid, const Vrm& vrm) { records.make({kind, uid, 1, vrm}); }

    int check()
    {
        // Returns every record of the type, members of lines included, in the order they were
        // made. That is not the order of versions: a change at build 55 is often made after the
        // line at build 60.
        const auto transitionsOfType = [this](std::int32_t uid) {
            std::vector<const VersionTransition*> found;
            for (const VersionTransition& record : records.all()) {
                if (record._uid == uid)
                    found.push_back(&record);
            }
            return found;
        };
        const auto e = raisedBy([&] { lines.check(branches({0x103}), transitionsOfType); });
        if (e) {
            // Two places may raise: the integrity check of a single line, or the comparison
            // between lines, which reports under the registry's closeRegistration.
            EXPECT_TRUE(e->matches(nullptr, &cat::FNC_closeRegistration, &cat::CLS_VersionTransitionRegistry, nullptr, 0, 0)
                        || e->matches(nullptr, &cat::FNC_checkIntegrity, &cat::CLS_VersionTransitionLine, nullptr, 0, 0));
        }
        return e ? e->getMessageEntry()->id : 0;
    }

    // Declared before the lines that refer to them, so the records are destroyed last.
    Records records;
    VersionTransitionLines lines;
};

TEST_F(RelimitedLines, RepeatsTheOriginalWhenNothingChangedItsTypesInBetween)
{
    addLine({{TransitionKind::Write, lineA, 1, first},
             {TransitionKind::Read, D, 2, first},
             {TransitionKind::Limited, C, 3, first}});
    // Repeats only the write of lineA. The read of D in the original need not be repeated.
    addLine({{TransitionKind::Write, lineA, 1, third}, {TransitionKind::Relimited, C, 2, third}});
    addTransition(TransitionKind::Transition, D, second); // D is only read by the line
    EXPECT_EQ(lines.size(), 2u);
    ASSERT_NE(lines.find(third), nullptr);
    EXPECT_TRUE(lines.find(third)->isRelimited());
    EXPECT_EQ(check(), 0);
}

TEST_F(RelimitedLines, WithoutAnOriginalOfTheSameWritePattern)
{
    addLine({{TransitionKind::Write, lineA, 1, first},
             {TransitionKind::Write, lineB, 2, first},
             {TransitionKind::Limited, C, 3, first}});
    // lineB is written in the older line but only read here, so the sets {lineA, lineB} and
    // {lineA} differ and no original is found.
    addLine({{TransitionKind::Write, lineA, 1, third},
             {TransitionKind::Read, lineB, 2, third},
             {TransitionKind::Relimited, C, 3, third}});
    EXPECT_EQ(check(), 168);
    // The lookup returns nothing, which shows that this failure does not depend on any transition
    // in between. Unlike an integrity failure, it carries no dump.
    const auto e = raisedBy(
        [&] { lines.checkRelimitation(third, [](std::int32_t) { return std::vector<const VersionTransition*>{}; }); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->getReason(), u"The original limited line was not found. Does the write pattern match?");
    EXPECT_TRUE(e->getComment().empty());
}

TEST_F(RelimitedLines, AWrittenTypeOrTheBaseChangedInBetween)
{
    for (const std::int32_t changed : {lineA, C}) {
        SCOPED_TRACE(changed);
        // The lines are emptied before their records are replaced, as they would otherwise refer
        // to destroyed ones.
        lines.clear();
        records = Records();
        addLine({{TransitionKind::Write, lineA, 1, first}, {TransitionKind::Limited, C, 2, first}});
        addLine({{TransitionKind::Write, lineA, 1, third}, {TransitionKind::Relimited, C, 2, third}});
        // The change at build 55 lies between the original at 50 and the repetition at 60. It is
        // refused both for the written type and for the type of the base.
        addTransition(TransitionKind::Transition, changed, second);
        EXPECT_EQ(check(), 162);
    }
}

TEST_F(RelimitedLines, TheNearestOlderLineIsTheOriginal)
{
    const Vrm between{1, 3, 0, 52};
    addLine({{TransitionKind::Write, lineA, 1, first}, {TransitionKind::Limited, C, 2, first}});
    addTransition(TransitionKind::Transition, lineA, between);
    addLine({{TransitionKind::Write, lineA, 1, second}, {TransitionKind::Limited, C, 2, second}});
    // This line is nearer to build 60 but has no base, so it cannot be the original and the search
    // goes on to build 55. Had it taken the line at build 50, the change at 52 would have given
    // 162.
    addLine({{TransitionKind::Read, lineB, 1, {1, 3, 0, 57}}, {TransitionKind::Read, D, 2, {1, 3, 0, 57}}});
    addLine({{TransitionKind::Write, lineA, 1, third}, {TransitionKind::Relimited, C, 2, third}});
    EXPECT_EQ(check(), 0) << "the change at 1.3.0-52 lies before the nearer original";
}

TEST_F(RelimitedLines, IntegrityIsCheckedFirst)
{
    addLine({{TransitionKind::Write, lineA, 1, first}, {TransitionKind::Limited, C, 2, first}});
    // Two members share sub 1, which gives 158. The line also writes lineB, which the older line
    // does not, so without the integrity check coming first the result would be 168.
    addLine({{TransitionKind::Write, lineA, 1, third},
             {TransitionKind::Write, lineB, 1, third},
             {TransitionKind::Relimited, C, 2, third}});
    EXPECT_EQ(check(), 158);
}

} // namespace
