// The base of the point distributions: its three members with the spacing clamp, the
// summaries of a point count, the parameters whose editability follows the type, the
// announcement of a type change and the checks of a filled distribution.

#include "kvr/mch/cmm/Distribution.h"

#include "kvr/StringConverter.h"
#include "kvr/base/Messages.h"
#include "kvr/base/custom/SummaryFormat.h"
#include "kvr/base/param/ParameterCreationOptions.h"
#include "kvr/base/param/ParameterSet.h"
#include "kvr/base/unit/Quantity.h"
#include "kvr/base/data/Double.h"
#include "kvr/base/data/Int.h"

#include "support/CustomizableChangeLog.h"
#include "support/ParameterRows.h"
#include "support/Raises.h"
#include "support/Originators.h"
#include "support/TextSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace kvr::base;
using kvr::mch::cmm::Distribution;
using kvr::test::ParameterRow;
using kvr::test::parameterRows;
using testsupport::raises;

using kvr::test::silent;
// The originator handed over with the tests' own changes. It differs from the distribution's
// identifier, which lets the announcement test tell the caller's change from the distribution's
// own message.
const kvr::Iid user = kvr::Iid::null();

using kvr::test::utf8;

// A distribution as a kind makes it: a count member of its own, then the base's members.
SmartPointer<Distribution> filled(std::uint32_t type, double spacing = 1.0)
{
    // The count has to be added first: the base appends its margin, type and spacing behind
    // whatever is already there, and the tests rely on "Number" at index 0 and "Spacing" at index
    // 3.
    auto distribution = makeSmartPointer<Distribution>();
    distribution->addUInt(u"Number", 4, silent);
    distribution->addDistributionMembers(0.0, type, spacing);
    return distribution;
}

TEST(Distribution, MembersFollowTheKindsOwnAndTheSpacingIsClamped)
{
    // Pairs of the spacing given and the spacing stored. Values outside 0.1 to 1000 move to the
    // nearer bound, so 0.05 becomes 0.1 and 5000 becomes 1000; the bounds themselves and 2.0 pass
    // unchanged.
    const std::vector<std::pair<double, double>> cases = {
        {0.05, 0.1}, {0.1, 0.1}, {2.0, 2.0}, {1000.0, 1000.0}, {5000.0, 1000.0}};
    for (const auto& [given, stored] : cases) {
        SCOPED_TRACE(given);
        const SmartPointer<Distribution> distribution = filled(0, given);
        ASSERT_EQ(distribution->getSize(), 4u);
        EXPECT_EQ(utf8(distribution->getId(0)), "Number");
        EXPECT_EQ(utf8(distribution->getId(1)), "NoTouchMargin");
        EXPECT_EQ(utf8(distribution->getId(2)), "Type");
        EXPECT_EQ(utf8(distribution->getId(3)), "Spacing");
        EXPECT_EQ(distribution->getDouble(std::u16string_view(u"Spacing")), stored);
        EXPECT_EQ(distribution->getValue(3)->getQuantityId(), QuantityPositiveLength);
        EXPECT_EQ(distribution->getValue(1)->getQuantityId(), QuantityPositiveLength);
        EXPECT_TRUE(distribution->isModified());
    }

    // Later sets are not clamped: the parameters carry the bounds.
    const SmartPointer<Distribution> distribution = filled(0);
    distribution->setPositiveLengthIfChanged(u"Spacing", 5000.0, user);
    EXPECT_EQ(distribution->getDouble(std::u16string_view(u"Spacing")), 5000.0);
}

TEST(Distribution, SummaryOfAPointCount)
{
    struct Case {
        std::uint32_t type;
        std::uint32_t count;
        const char* text; // null: no summary
    };
    const std::vector<Case> cases = {
        {0, 0, "\uE0000 Points"}, {0, 1, "1 Point"}, {0, 2, "\uE0002 Points"},
        {0, 5, "\uE0005 Points"}, {7, 5, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + std::to_string(c.count));
        const SmartPointer<SummaryFormat> summary = filled(c.type)->getPointsSummary(c.count);
        if (!c.text) {
            EXPECT_FALSE(summary);
            continue;
        }
        ASSERT_TRUE(summary);
        EXPECT_EQ(utf8(summary->getFormatText()), c.text);
        // The count is already written into the text, so no argument is left to fill in; the
        // spacing summary below works the other way round, with "%1" and one argument.
        EXPECT_EQ(summary->getArgumentCount(), 0u);
    }

    // The spacing type shows the spacing, whatever the count, through one shared format.
    const SmartPointer<SummaryFormat> spacing = filled(1)->getPointsSummary(3);
    ASSERT_TRUE(spacing);
    EXPECT_EQ(utf8(spacing->getFormatText()), "%1");
    ASSERT_EQ(spacing->getArgumentCount(), 1u);
    // The cast to a reference throws if the argument is of another class, which ends the test as a
    // failure.
    const auto& argument = dynamic_cast<const SummaryFormatParameter&>(spacing->getArgument(0));
    EXPECT_EQ(utf8(argument.getKey()), "Spacing");
    EXPECT_EQ(argument.getGroupId(), 0);
    // Another distribution, with spacing 7.0 and count 0, returns the very same object. This works
    // because the format holds only the key "Spacing" and not a value; a format holding the value
    // could not be shared.
    EXPECT_EQ(filled(1, 7.0)->getPointsSummary(0).get(), spacing.get());

    // A distribution without its members has no type to read, so the summary raises an error
    // instead of falling back to a default.
    EXPECT_TRUE(raises([] { Distribution().getPointsSummary(1); }, kvr::base::cat::MSG_ItemNotFound));
}

TEST(Distribution, SpacingIsOpenOnlyForTheSpacingType)
{
    for (const bool editable : {true, false}) {
        // Type 2 is not among the offered choices and stands for any unexpected value: the spacing
        // stays closed for it, as for type 0.
        for (const std::uint32_t type : {0u, 1u, 2u}) {
            SCOPED_TRACE(std::to_string(type) + (editable ? " editable" : " read-only"));
            ParameterSet set;
            filled(type)->createParameterSet(ParameterCreationOptions(editable, true), set, silent);
            const bool open = type == 1;
            // Only the spacing row depends on the type. With type 0 both its flags are false even
            // when the set is editable; with type 1 in a read-only set they are false and true.
            EXPECT_EQ(
                parameterRows(set),
                (std::vector<ParameterRow>{
                    {"NoTouchMargin", "No-Touch Margin", editable, true, QuantityPositiveLength, 0.0, 0.0, 1000.0},
                    {"Type", "Type", editable, true, 0, 0, 0, 0},
                    {"Spacing", "Spacing", editable && open, open, QuantityPositiveLength, 1.0, 0.1, 1000.0},
                }));
        }
    }

    ParameterSet set;
    filled(0)->createParameterSet(ParameterCreationOptions(true, true), set, silent);
    const SmartPointer<Array> choices = set.getParameter(1)->getValueList();
    ASSERT_TRUE(choices);
    ASSERT_EQ(choices->getSize(), 2u);
    EXPECT_EQ(utf8(choices->getId(0)), "Number of Points");
    EXPECT_EQ(choices->getUInt(0), 0u);
    EXPECT_EQ(utf8(choices->getId(1)), "Spacing");
    EXPECT_EQ(choices->getUInt(1), 1u);
    // The pointers are compared: the parameter refers to the one list that getTypeValueList()
    // hands out, not to a copy, so changing the list through one parameter would show in the
    // others.
    EXPECT_EQ(choices.get(), Distribution::getTypeValueList().get());
    // The margin's description is shown as it is, untranslated.
    EXPECT_EQ(utf8(set.getParameter(0)->getDescription()),
              "\xee\x80\x80Reduces the size of the touch target for generating the touch points.");
}

TEST(Distribution, ATypeChangeIsAnnouncedOnceTheDistributionIsFilled)
{
    // Read from stored data: the members are there, the modified flag is not.
    auto stored = makeSmartPointer<Distribution>();
    stored->addUInt(u"Number", 4, silent);
    stored->setPositiveLength(u"NoTouchMargin", 0.0, silent);
    stored->addUInt(u"Type", 0, silent);
    stored->setPositiveLength(u"Spacing", 1.0, silent);
    kvr::test::CustomizableChangeLog log;
    log.listen(*stored, "d");
    stored->setUInt(std::u16string_view(u"Type"), 1, user);
    EXPECT_TRUE(log.lines().empty());

    const SmartPointer<Distribution> distribution = filled(0);
    // Both distributions now report to the same log, told apart by the prefixes "d" and "f".
    log.listen(*distribution, "f");
    distribution->setUInt(std::u16string_view(u"Type"), 1, user);
    // One set gives two lines: first the change of the member itself, then a message from the
    // distribution as a whole.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"f Type 0", "f - 2"}));
    // The second message carries the distribution's own identifier instead of `user`, so a
    // listener can see that it did not come from the caller.
    EXPECT_EQ(log.originators().back(), distribution->getIid());

    log.clear();
    distribution->setPositiveLengthIfChanged(u"Spacing", 3.0, user);
    // A new spacing gives only the member's own line, since the further message is tied to the
    // type.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"f Spacing 0"}));

    // Nothing while a writer holds the lock.
    log.clear();
    ASSERT_TRUE(distribution->beginModification());
    // The type goes from 1 back to 0, a real change, so the empty log cannot come from setting an
    // equal value. The log is read after endModification(), which shows that nothing is delivered
    // late either.
    distribution->setUInt(std::u16string_view(u"Type"), 0, user);
    distribution->endModification(true);
    EXPECT_TRUE(log.lines().empty());
}

TEST(Distribution, AFilledDistributionKeepsTypesAndQuantities)
{
    const SmartPointer<Distribution> distribution = filled(0);
    EXPECT_TRUE(raises(
        [&] {
            // The value is a Double like the stored one and differs only in its quantity, length
            // instead of positive length; that alone is enough for a refusal.
            distribution->setValue(std::u16string_view(u"Spacing"), std::make_unique<Double>(2.0, QuantityLength),
                                   user);
        },
        kvr::base::cat::MSG_QuantitiesDoNotMatch));
    // The type is stored unsigned, so a signed Int is refused even though the value 1 would fit.
    EXPECT_TRUE(raises([&] { distribution->setValue(std::u16string_view(u"Type"), std::make_unique<Int>(1), user); },
                       kvr::base::cat::MSG_TypesDoNotMatch));
    // A refused set leaves the old values in place.
    EXPECT_EQ(distribution->getDouble(std::u16string_view(u"Spacing")), 1.0);
    EXPECT_EQ(distribution->getType(), 0u);
}

TEST(Distribution, ACloneIsADistributionOfItsOwn)
{
    // Type 1 and spacing 4.0 differ from the values the other tests mostly start from, so a copy
    // that lost them would be noticed.
    const SmartPointer<Distribution> distribution = filled(1, 4.0);
    const SmartPointer<Array> copy = distribution->cloneWithReferences(false, false);
    ASSERT_EQ(copy->getUid(), Distribution::uid);
    auto& cloned = dynamic_cast<Distribution&>(*copy);
    EXPECT_EQ(cloned.getType(), 1u);
    EXPECT_EQ(copy->compare(*distribution, false, true, ArrayCompareMode::ByPositionAndIdentifier), 0);
    // Only the copy is changed; the original keeps 4.0, which shows that the two do not share
    // their value objects.
    cloned.setPositiveLengthIfChanged(u"Spacing", 8.0, silent);
    EXPECT_EQ(distribution->getDouble(std::u16string_view(u"Spacing")), 4.0);
    EXPECT_TRUE(distribution->isOfType(Structured::uid));
}

} // namespace
