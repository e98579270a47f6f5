// The clearance movement of the touch settings: its defaults, the distance offered only
// while a movement is chosen, and the change of kind 2 when the choice switches
// between "None" and a movement.

#include "kvr/mch/cmm/ClearanceSettings.h"

#include "kvr/StringConverter.h"
#include "kvr/base/Messages.h"
#include "kvr/base/custom/SummaryFormat.h"
#include "kvr/base/numberparam/UIntParameter.h"
#include "kvr/base/param/ParameterCreationOptions.h"
#include "kvr/base/param/ParameterSet.h"
#include "kvr/base/unit/Quantity.h"
#include "kvr/base/unit/UnitManager.h"

#include "support/CustomizableChangeLog.h"
#include "support/ParameterRows.h"
#include "support/Raises.h"
#include "support/Originators.h"
#include "support/TextSupport.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

using namespace kvr::base;
using kvr::mch::cmm::ClearanceSettings;
using kvr::test::ParameterRow;
using kvr::test::parameterRows;
using testsupport::raises;

using kvr::test::silent;

using kvr::test::utf8;

// Hands each caller its own object, so a test can change selections without affecting another.
// setDefaults may run once per object: it adds the two elements, and a second run is refused
// because the identifiers are already there.
SmartPointer<ClearanceSettings> defaults()
{
    auto settings = makeSmartPointer<ClearanceSettings>();
    settings->setDefaults();
    return settings;
}

TEST(ClearanceSettings, DefaultsAreSilentAndCopied)
{
    auto settings = makeSmartPointer<ClearanceSettings>();
    kvr::test::CustomizableChangeLog log;
    log.listen(*settings, "clearance", true);
    // Two elements are added here, yet the log stays empty while the object does count as
    // modified. That mark matters later: a record that lacks it announces no changes at all.
    settings->setDefaults();
    EXPECT_TRUE(log.lines().empty());
    EXPECT_TRUE(settings->isModified());
    ASSERT_EQ(settings->getSize(), 2u);
    EXPECT_EQ(utf8(settings->getId(0)), "Selection");
    EXPECT_EQ(settings->getSelection(), 0u);
    EXPECT_EQ(utf8(settings->getId(1)), "Distance");
    EXPECT_EQ(settings->getDouble(1), 5.0);
    EXPECT_EQ(settings->getQuantityId(1), QuantityPositiveLength);

    // 3 differs from the default 0, so finding 3 in the copy shows that the value was carried over
    // and not set up again by defaults.
    settings->setUInt(u"Selection", 3, silent);
    const SmartPointer<Array> copy = settings->cloneWithReferences(false, false);
    // The clone comes back as a plain Array pointer, so the uid, the type name and the cast are
    // what prove that it kept the derived class.
    ASSERT_EQ(copy->getUid(), ClearanceSettings::uid);
    EXPECT_EQ(utf8(copy->getTypeName()), "ClearanceSettings");
    EXPECT_TRUE(copy->isOfType(Structured::uid));
    EXPECT_EQ(dynamic_cast<ClearanceSettings&>(*copy).getSelection(), 3u);

    // An object without defaults has no "Selection" element. getSelection raises then and does not
    // fall back to 0, so a caller cannot mistake an unfilled record for "None".
    EXPECT_TRUE(raises([] { ClearanceSettings().getSelection(); }, cat::MSG_ItemNotFound));
    EXPECT_TRUE(raises([] { defaults()->setDefaults(); }, cat::MSG_UnableToAdd, &cat::MSG_ElementAlreadyExists));
}

TEST(ClearanceSettings, DistanceIsOfferedOnlyWithAMovement)
{
    // The distance has no narrower upper limit than the largest finite double, which the expected
    // row carries as its last value.
    const double largest = std::numeric_limits<double>::max();
    struct Case {
        std::uint32_t selection;
        std::vector<ParameterRow> rows;
    };
    const ParameterRow selection{"Selection", "Selection", true, false, 0, 0, 0, 0};
    const ParameterRow distance{"Distance", "Distance", true, false, QuantityPositiveLength, 0.0, 0.0, largest};
    // Only 0 hides the distance. 5 lies past the five listed choices (0 to 4) and still gets both
    // rows, so the condition is "not 0" and not "one of the listed movements".
    for (const Case& c : {Case{0, {selection}}, Case{1, {selection, distance}}, Case{2, {selection, distance}},
                          Case{4, {selection, distance}}, Case{5, {selection, distance}}}) {
        SCOPED_TRACE(c.selection);
        // A new object for each case keeps the selection of the previous round out of the rows.
        auto settings = defaults();
        settings->setUInt(u"Selection", c.selection, silent);
        ParameterSet set;
        settings->createParameterSet(ParameterCreationOptions(true, false), set, silent);
        EXPECT_EQ(parameterRows(set), c.rows);
        // Every offered parameter has the same description, the single private-use character
        // U+E000. The summary format starts with that character too.
        for (std::uint32_t index = 0; index < set.getParameterCount(); ++index)
            EXPECT_EQ(set.getParameter(index)->getDescription(), u"\uE000");
    }

    ParameterSet set;
    defaults()->createParameterSet(ParameterCreationOptions(true, true), set, silent);
    // The selection is the first parameter offered. The pointer cast gives null for any other
    // parameter class, and the assertion then stops the test before the pointer is used.
    const auto* parameter = dynamic_cast<const UIntParameter*>(set.getParameter(0).get());
    ASSERT_NE(parameter, nullptr);
    // Minimum and maximum are both 0 although the choices run from 0 to 4: the choices are
    // described by the value list, not by the range.
    EXPECT_EQ(parameter->getMinimum(), 0u);
    EXPECT_EQ(parameter->getMaximum(), 0u);
    const SmartPointer<Array> list = parameter->getValueList();
    ASSERT_TRUE(list);
    std::vector<std::string> texts;
    // Each entry's value equals its position, and its identifier is the text. Position 2 therefore
    // means "Return to Start" as selection 2, and moving a text would change what a stored number
    // stands for.
    for (std::uint32_t index = 0; index < list->getSize(); ++index) {
        EXPECT_EQ(list->getUInt(index), index);
        texts.push_back(utf8(list->getId(index)));
    }
    EXPECT_EQ(texts,
              (std::vector<std::string>{"None", "Start and End", "Return to Start", "Start only", "End only"}));
}

TEST(ClearanceSettings, SwitchBetweenNoneAndAMovementIsAnnounced)
{
    // Holds the selection to set and the complete log expected from that one set, in order: the
    // element change comes before the change of kind 2.
    struct Step {
        std::uint32_t selection;
        std::vector<std::string> heard;
    };
    // Every direct set is recorded as an element change (kind 0); a switch between
    // "None" and a movement adds kind 2.
    const std::vector<Step> steps{
        {1, {"clearance Selection 0", "clearance - 2"}},
        {3, {"clearance Selection 0"}},
        {0, {"clearance Selection 0", "clearance - 2"}},
        {0, {"clearance Selection 0"}},
        {4, {"clearance Selection 0", "clearance - 2"}},
    };
    auto settings = defaults();
    kvr::test::CustomizableChangeLog log;
    // Listening starts after the defaults are in place, so the log holds nothing but what the
    // steps cause.
    log.listen(*settings, "clearance");
    const kvr::Iid editor = kvr::Iid::null();
    // The steps share one object, so each starts from the selection before it: 0 to 1 crosses, 1
    // to 3 stays among movements, 3 to 0 crosses, 0 to 0 stays, 0 to 4 crosses. Setting 0 over 0
    // is still recorded as an element change.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.selection);
        log.clear();
        settings->setUInt(u"Selection", step.selection, editor);
        EXPECT_EQ(log.lines(), step.heard);
    }
    // The distance and silent sets announce no switch.
    log.clear();
    settings->setDouble(u"Distance", 7.0, *UnitManager::getDefaultUnit(QuantityPositiveLength), editor);
    // This goes from 4 to 0 and would announce a switch with any audible originator. Being silent
    // it leaves no line, and the record stands at "None" for the next part.
    settings->setUInt(u"Selection", 0, silent);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"clearance Distance 0"});

    // Inside a modification bracket the bracket's owner announces.
    settings->beginModification();
    settings->setUInt(u"Selection", 2, editor);
    settings->endModification(true);
    // Drops whatever the bracket, which went from 0 to 2, has logged. What follows checks that a
    // plain set after the bracket, 2 to 0, is announced in the usual two lines again.
    log.clear();
    settings->setUInt(u"Selection", 0, editor);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"clearance Selection 0", "clearance - 2"}));

    // Before the record was ever marked modified nothing is announced.
    auto fresh = makeSmartPointer<ClearanceSettings>();
    // Adds the element by hand in place of setDefaults, so a selection exists to be changed while
    // the record is still unmarked. The change from 0 to 1 below would give two lines on a marked
    // one.
    fresh->addUInt(u"Selection", 0, silent);
    kvr::test::CustomizableChangeLog freshLog;
    freshLog.listen(*fresh, "fresh");
    fresh->setUInt(u"Selection", 1, editor);
    EXPECT_TRUE(freshLog.lines().empty());
}

TEST(ClearanceSettings, SummaryOnlyForTheListedSelections)
{
    auto settings = defaults();
    SmartPointer<SummaryFormat> first;
    // Runs through the listed choices, "None" included: a summary exists even when there is no
    // movement.
    for (std::uint32_t selection = 0; selection <= 4; ++selection) {
        settings->setUInt(u"Selection", selection, silent);
        const SmartPointer<SummaryFormat> summary = settings->getSummary();
        ASSERT_TRUE(summary) << selection;
        // The three escaped bytes are U+E000 in UTF-8, followed by %1.
        EXPECT_EQ(utf8(summary->getFormatText()), "\xee\x80\x80%1");
        if (!first)
            first = summary;
        // Compares addresses, not contents: the selections share one format object, so altering it
        // through one result would show in the others.
        EXPECT_EQ(summary.get(), first.get());
    }
    // 5 is the first value past the list and gets no summary, though the distance is still offered
    // for it. Callers must be ready for a null pointer.
    settings->setUInt(u"Selection", 5, silent);
    EXPECT_FALSE(settings->getSummary());
}

} // namespace
