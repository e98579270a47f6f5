// The geometric settings records: filling and reading, parameters, shared summaries,
// nested records, and the maths library's factory and transition table.

#include "kvr/math/GeometrySettings.h"

#include "kvr/StringConverter.h"
#include "kvr/base/Messages.h"
#include "kvr/base/custom/CustomizableParameter.h"
#include "kvr/base/param/ParameterCreationOptions.h"
#include "kvr/base/param/ParameterSet.h"
#include "kvr/base/custom/SummaryFormat.h"
#include "kvr/base/unit/Quantity.h"
#include "kvr/base/version/TransitionTables.h"
#include "kvr/math/MathModule.h"
#include "kvr/math/Messages.h"

#include "support/ClosedRegistry.h"
#include "support/CustomizableChangeLog.h"
#include "support/ParameterRows.h"
#include "support/Raises.h"
#include "support/Originators.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using namespace kvr::base;
using namespace kvr::math;
using kvr::test::ParameterRow;
using kvr::test::parameterRows;

using kvr::test::silent;
// Positions have no practical limits, so their rows are expected to run over the whole finite
// range, from -largest to largest.
constexpr double largest = std::numeric_limits<double>::max();

// Follows records from filling to reading. Positions go through set, directions are built key by
// key, and displacements are split into a direction and a length and joined again by get.
TEST(GeometrySettings, RecordsAreFilledOnceSilently)
{
    auto position = makeSmartPointer<Position3DCtm>();
    kvr::test::CustomizableChangeLog log;
    // The log has to listen before set is called, otherwise the empty log below would prove
    // nothing about set being silent.
    log.listen(*position, "position", true);
    position->set(1, 2, 3);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_TRUE(position->isModified());
    EXPECT_EQ(position->get(), Vector3DBase(1, 2, 3));
    for (std::uint32_t index = 0; index < 3; ++index)
        EXPECT_EQ(position->getQuantityId(index), QuantityLength);
    // A filled position refuses a second set. Only the fact that some message is raised is
    // checked, and the next line makes sure the refused values did not get in partly.
    EXPECT_NE(testsupport::raisedMessageId([&] { position->set(4, 5, 6); }), 0);
    EXPECT_EQ(position->get(), Vector3DBase(1, 2, 3));

    auto direction = makeSmartPointer<Direction3DCtm>();
    direction->addDouble(u"x", 0.0, silent);
    direction->addDouble(u"y", 0.0, silent);
    direction->addDouble(u"z", 2.0, silent);
    // get scales the stored components to length one: (0, 0, 2) has length 2 and is read as (0, 0,
    // 1).
    EXPECT_EQ(Vector3DBase(direction->get()), Vector3DBase(0, 0, 1));
    EXPECT_EQ(direction->getQuantityId(2), 0);
    // Three zeros can be stored, but they have no direction. The failure therefore comes when the
    // record is read, not when it is filled.
    auto zero = makeSmartPointer<Direction3DCtm>();
    for (const char16_t* key : {u"x", u"y", u"z"})
        zero->addDouble(key, 0.0, silent);
    EXPECT_TRUE(testsupport::raises([&] { zero->get(); }, kvr::math::cat::MSG_CanNotBeNormalized));

    struct Case {
        Vector3DBase vector;
        Vector3DBase direction;
        double length;
    };
    // (0, 0, -5) splits into (0, 0, -1) and 5, because the length is never negative and the sign
    // stays in the direction. The zero vector has no direction of its own, so it takes the x axis
    // with length 0, which still multiplies back to zero. For (3, 4, 0) the length is the root of
    // 9 + 16, that is 5, and the direction is (0.6, 0.8, 0).
    for (const Case& c : {Case{{0, 0, -5}, {0, 0, -1}, 5}, Case{{0, 0, 0}, {1, 0, 0}, 0}, Case{{3, 4, 0}, {0.6, 0.8, 0}, 5}}) {
        auto displacement = makeSmartPointer<Displacement3DCtm>();
        displacement->set(c.vector);
        EXPECT_TRUE(displacement->isModified());
        const Direction3D stored = displacement->getDirection()->get();
        // The components come from divisions such as 3 / 5, which binary fractions cannot hold
        // exactly, so they get a tolerance, while the length is compared exactly.
        EXPECT_NEAR(stored.x, c.direction.x, 1e-15);
        EXPECT_NEAR(stored.y, c.direction.y, 1e-15);
        EXPECT_NEAR(stored.z, c.direction.z, 1e-15);
        EXPECT_EQ(displacement->getDouble(std::u16string_view(u"Length")), c.length);
        // Index 1 is the length, as the direction comes first in a displacement. Its quantity is
        // the positive length, unlike the plain length of position coordinates.
        EXPECT_EQ(displacement->getQuantityId(1), QuantityPositiveLength);
        // Reading multiplies direction and length again, 0.6 * 5 for the first component of (3, 4,
        // 0), so the result may differ from the input by rounding.
        const Vector3DBase back = displacement->get();
        EXPECT_NEAR(back.x, c.vector.x, 1e-12);
        EXPECT_NEAR(back.y, c.vector.y, 1e-12);
        EXPECT_NEAR(back.z, c.vector.z, 1e-12);
    }
}

// Records read from a damaged document may hold an infinite or NaN component: reading
// the direction fails with the length message as its cause, and a displacement made
// from such a vector keeps the default direction.
TEST(GeometrySettings, NonFiniteDirectionsFailToRead)
{
    const double inf = std::numeric_limits<double>::infinity();
    for (const double bad : {std::numeric_limits<double>::quiet_NaN(), inf, -inf}) {
        for (const char16_t* key : {u"x", u"y", u"z"}) {
            SCOPED_TRACE(testing::Message() << bad << " in " << kvr::StringConverter::toUtf8(key));
            auto displacement = makeSmartPointer<Displacement3DCtm>();
            displacement->set(Vector3DBase(1, 2, 3));
            // The record starts out valid and is then damaged inside its nested direction, since
            // going through set would give the default direction instead of the bad value.
            displacement->getDirection()->setDouble(std::u16string_view(key), bad, silent);
            // The last argument is the cause expected beneath the first message: computing the
            // length fails first, and normalizing reports that.
            EXPECT_TRUE(testsupport::raises([&] { displacement->getDirection()->get(); },
                                            kvr::math::cat::MSG_CanNotBeNormalized,
                                            kvr::math::cat::MSG_CanNotSetLength));
            // The displacement reads its direction to build the vector, so the same message and
            // cause must come through unchanged.
            EXPECT_TRUE(testsupport::raises([&] { displacement->get(); }, kvr::math::cat::MSG_CanNotBeNormalized,
                                            kvr::math::cat::MSG_CanNotSetLength));

            // Only the component named by the key is replaced. For the key y and NaN the vector
            // becomes (1, NaN, 3).
            Vector3DBase vector(1, 2, 3);
            (key[0] == u'x' ? vector.x : key[0] == u'y' ? vector.y : vector.z) = bad;
            auto made = makeSmartPointer<Displacement3DCtm>();
            // The result is dropped on purpose: whether set raises is left open here, and only the
            // direction it leaves behind is checked.
            testsupport::raisedBy([&] { made->set(vector); });
            EXPECT_EQ(Vector3DBase(made->getDirection()->get()), Vector3DBase(1, 0, 0));
        }
    }
}

// A pose of the position and the three axes.
SmartPointer<Pose3DCtm> makePose()
{
    auto orientation = makeSmartPointer<Orientation3DCtm>();
    orientation->addArray(u"xa", Direction3DCtm::create(Axes::x), silent);
    orientation->addArray(u"ya", Direction3DCtm::create(Axes::y), silent);
    orientation->addArray(u"za", Direction3DCtm::create(Axes::z), silent);
    auto position = makeSmartPointer<Position3DCtm>();
    position->set(1, 2, 3);
    auto pose = makeSmartPointer<Pose3DCtm>();
    // The position is added before the rotation, the same order in which the parameter rows of a
    // pose list them.
    pose->addArray(u"pos", position, silent);
    pose->addArray(u"rot", orientation, silent);
    return pose;
}

// Compares the complete parameter rows of each record class, so a changed label, flag, quantity or
// limit shows up here.
TEST(GeometrySettings, ParameterRangesAndDefaults)
{
    // Editing is asked for in every case. Directions and orientations still yield rows that are
    // not editable, so that restriction comes from the records and not from these options.
    const ParameterCreationOptions editable(true, true);
    struct Case {
        const char* name;
        SmartPointer<Customizable> record;
        std::vector<ParameterRow> rows;
    };
    auto position = makeSmartPointer<Position3DCtm>();
    position->set(0, 0, 0);
    auto displacement = makeSmartPointer<Displacement3DCtm>();
    displacement->set({1, 0, 0});
    // The last two columns are the limits. The column before them is not the stored value: the
    // direction along z holds 1 in z, yet its row says 0. The 2D position is left empty and still
    // yields both rows, so the rows do not depend on components being present.
    const std::vector<Case> cases = {
        {"Position3DCtm", position,
         {{"x", "\xee\x80\x80" "X", true, true, QuantityLength, 0, -largest, largest},
          {"y", "\xee\x80\x80" "Y", true, true, QuantityLength, 0, -largest, largest},
          {"z", "\xee\x80\x80" "Z", true, true, QuantityLength, 0, -largest, largest}}},
        {"Position2DCtm", makeSmartPointer<Position2DCtm>(),
         {{"x", "\xee\x80\x80" "X", true, true, QuantityLength, 0, -largest, largest},
          {"y", "\xee\x80\x80" "Y", true, true, QuantityLength, 0, -largest, largest}}},
        {"Direction3DCtm, never editable", Direction3DCtm::create(Axes::z),
         {{"x", "\xee\x80\x80" "X", false, true, 0, 0, -1, 1}, {"y", "\xee\x80\x80" "Y", false, true, 0, 0, -1, 1}, {"z", "\xee\x80\x80" "Z", false, true, 0, 0, -1, 1}}},
        {"Orientation3DCtm, never editable", makePose()->getRotation(),
         {{"xa", "X Axis", false, true, 0, 0, 0, 0}, {"ya", "Y Axis", false, true, 0, 0, 0, 0},
          {"za", "Z Axis", false, true, 0, 0, 0, 0}}},
        {"Pose3DCtm", makePose(), {{"pos", "Position", true, true, 0, 0, 0, 0}, {"rot", "Rotation", true, true, 0, 0, 0, 0}}},
        {"Displacement3DCtm", displacement,
         {{"Direction", "Direction", true, true, 0, 0, 0, 0},
          {"Length", "Length", true, true, QuantityPositiveLength, 1, 0, 1000000}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a fresh set, as rows left from an earlier record would break the
        // comparison.
        ParameterSet set;
        c.record->createParameterSet(editable, set, silent);
        EXPECT_EQ(parameterRows(set), c.rows);
    }

    // Directions and orientations show their details and do not follow their children.
    ParameterSet pose;
    makePose()->createParameterSet(editable, pose, silent);
    // Parameter 1 is the rotation, after the position at 0. The assertion stops the test before a
    // failed cast is dereferenced.
    const auto* rotation = dynamic_cast<CustomizableParameter*>(pose.getParameter(1u).get());
    ASSERT_NE(rotation, nullptr);
    EXPECT_EQ(rotation->getDetailOption(), 1);
    EXPECT_FALSE(rotation->getEditableFollowsChildren());
}

TEST(GeometrySettings, SummaryFormatsAreSharedPerClass)
{
    auto first = makeSmartPointer<Position3DCtm>();
    auto second = makeSmartPointer<Position3DCtm>();
    // The pointers are compared, not the contents: both records must hand out the same object.
    EXPECT_EQ(first->getSummary().get(), second->getSummary().get());
    const SmartPointer<SummaryFormat> position = first->getSummary();
    // Argument 4 stands twice, between the arguments 1, 2 and 3, so six places in the text need
    // only five arguments.
    EXPECT_EQ(kvr::StringConverter::toUtf8(position->getFormatText()), "\xee\x80\x80(%1%4%2%4%3)%5");
    ASSERT_EQ(position->getArgumentCount(), 5u);
    ASSERT_NE(position->findGroup(1), nullptr);
    EXPECT_EQ(position->findGroup(1)->getUnitMode(), 1);

    // Sharing must not depend on how a record was made, so an empty direction is compared with one
    // from create.
    EXPECT_EQ(Direction3DCtm().getSummary().get(), Direction3DCtm::create(Axes::x)->getSummary().get());
    EXPECT_EQ(Direction3DCtm().getSummary()->getArgumentCount(), 4u);
    EXPECT_EQ(kvr::StringConverter::toUtf8(Displacement3DCtm().getSummary()->getFormatText()), "\xee\x80\x80%1 %2");
    EXPECT_FALSE(Pose3DCtm().getSummary());
}

TEST(GeometrySettings, NestedRecordsOfAnotherClassMakeTheDataUnusable)
{
    auto pose = makePose();
    // The key is freed first so that the direction can take the place of the position. Adding it
    // succeeds, and the wrong class is noticed only when getPosition reads it.
    pose->remove(u"pos", silent);
    pose->addArray(u"pos", Direction3DCtm::create(Axes::x), silent);
    const auto failure = testsupport::raisedBy([&] { pose->getPosition(); });
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->getMessageEntry(), &kvr::base::cat::MSG_IncompatibleTypes);
    // An empty pose has no rotation at all, which is reported as a missing item and not as a wrong
    // type.
    EXPECT_TRUE(testsupport::raises([] { Pose3DCtm().getRotation(); }, kvr::base::cat::MSG_ItemNotFound));
    // The axes are numbered 0 to 2, so 3 is the first index outside.
    EXPECT_THROW(makePose()->getRotation()->getAxis(3), kvr::FatalException);

    // Copies keep their class; the two bases copy as plain records.
    for (const SmartPointer<Array>& record : std::vector<SmartPointer<Array>>{
             makePose(), makePose()->getPosition(), makePose()->getRotation(), Direction3DCtm::create(Axes::y)}) {
        EXPECT_EQ(record->cloneWithReferences(false, false)->getUid(), record->getUid());
    }
}

TEST(MathModule, TheFactoryMakesExactlyItsRecords)
{
    const std::map<kvr::Uid, std::string> expected = {
        {0x50001, "Position2DCtm"},    {0x50002, "Direction3DCtm"}, {0x50003, "Position3DCtm"},
        {0x50004, "Orientation3DCtm"}, {0x50005, "Pose3DCtm"},      {0x50006, "Displacement3DCtm"},
        {0x50008, "DoubleVectorCtm"},
    };
    // The range starts 16 below the first record and runs well past the last one, so an additional
    // record is noticed as well as a missing one. It also covers 0x50007, which lies between two
    // records and must give null.
    for (kvr::Uid uid = 0x4FFF0; uid <= 0x50100; ++uid) {
        const std::unique_ptr<kvr::Identifiable> object = createObject(uid);
        const auto row = expected.find(uid);
        if (row == expected.end()) {
            EXPECT_EQ(object, nullptr) << std::hex << uid;
            continue;
        }
        ASSERT_NE(object, nullptr) << std::hex << uid;
        EXPECT_EQ(object->getUid(), uid);
        EXPECT_EQ(kvr::StringConverter::toUtf8(object->getTypeName()), row->second);
        // The factory hands out empty records. That matters for positions, because set fills them
        // only once.
        EXPECT_EQ(dynamic_cast<Array&>(*object).getSize(), 0u);
    }
    // A record must also answer to the uid of its base class, not just to its own.
    EXPECT_TRUE(createObject(0x50003)->isOfType(Vector3DCtm::uid));
    EXPECT_TRUE(createObject(0x50001)->isOfType(Vector2DCtm::uid));
}

TEST(MathModule, InitializingTwiceRegistersOnceAndTheTableCloses)
{
    initializeModule();
    initializeModule();
    const std::span<const VersionTransition> table = getMathTransitions();
    EXPECT_EQ(table.size(), 17u);
    int registrations = 0;
    // Tables are recognised by the address of their first row, and each match adds 1. A second
    // registration of the same table would give 2.
    for (const TransitionTable& registered : getRegisteredTransitionTables())
        registrations += registered.data() == table.data();
    EXPECT_EQ(registrations, 1);
    // The global factory has to know the records once the module is initialized, and it returns
    // null for the unused uid 0x50007.
    EXPECT_EQ(kvr::GlobalObjectFactory::make(0x50005, true)->getUid(), 0x50005u);
    EXPECT_EQ(kvr::GlobalObjectFactory::make(0x50007), nullptr);
    // The constructor does the checking, so building the registry without an exception is the
    // whole test.
    EXPECT_NO_THROW(kvr::test::ClosedRegistry registry(table));

    std::vector<kvr::Vrm> positions;
    for (const VersionTransition& transition : table) {
        EXPECT_FALSE(transition.hasFunction());
        if (transition._uid == Position3DCtm::uid)
            positions.push_back(transition._vrm);
    }
    // The order counts too: the versions are collected in table order and must ascend.
    EXPECT_EQ(positions, (std::vector<kvr::Vrm>{{0, 81, 0, 0}, {1, 3, 0, 47}, {1, 3, 0, 214}, {1, 4, 0, 137}, {1, 6, 0, 249}}));
}

} // namespace
