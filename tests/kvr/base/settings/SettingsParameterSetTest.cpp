/*
 * Checks the parameters that the settings classes offer for editing: which ones, in what order,
 * with which flags and limits. Each test lets an object fill a ParameterSet and then reads the set
 * back, mostly through describe(), which reduces every parameter to its identifier and two flags.
 * The flags come from the creation options, but a class may override them, and the regional
 * options also make them depend on their current values.
 */
#include "kvr/base/settings/AnsiTimeCustomizable.h"
#include "kvr/base/settings/ColorCtm.h"
#include "kvr/base/settings/ColorFCtm.h"
#include "kvr/base/settings/CronExpression.h"
#include "kvr/base/numberparam/DoubleParameter.h"
#include "kvr/base/settings/LicenseAgreementSettings.h"
#include "kvr/base/param/ParameterCreationOptions.h"
#include "kvr/base/param/ParameterSet.h"
#include "kvr/base/settings/RegionalOptions.h"
#include "kvr/base/numberparam/UCharParameter.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace kvr;
using namespace kvr::base;

namespace {

struct Described {
    std::u16string identifier;
    bool editable;
    bool visible;
    // Lets whole vectors be compared at once, so a missing, extra or misplaced parameter fails the
    // test too.
    bool operator==(const Described&) const = default;
};

std::vector<Described> describe(const ParameterSet& set)
{
    std::vector<Described> described;
    for (std::uint32_t index = 0; index < set.getParameterCount(); ++index) {
        const SmartPointer<Parameter> parameter = set.getParameter(index);
        described.push_back({parameter->getIdentifier(), parameter->isEditable(), parameter->isVisible()});
    }
    return described;
}

TEST(SettingsParameterSetTest, OneParameterPerElementWithTheOptionsFlags)
{
    struct Case {
        const char* name;
        // Builds a new object on each call, so nothing carries over from the editable round to the
        // read-only one.
        std::function<void(const ParameterCreationOptions&, ParameterSet&)> create;
        std::vector<const char16_t*> identifiers;
        // Classes that never offer their parameters for editing.
        bool hidden;
    };
    const Case cases[] = {
        {"ColorCtm", [](auto& o, auto& s) { ColorCtm().createParameterSet(o, s, Iid::null()); },
         {u"Red", u"Green", u"Blue"}, false},
        {"ColorFCtm", [](auto& o, auto& s) { ColorFCtm().createParameterSet(o, s, Iid::null()); },
         {u"red", u"green", u"blue", u"alpha"}, false},
        {"CronExpression", [](auto& o, auto& s) { CronExpression().createParameterSet(o, s, Iid::null()); },
         {u"seconds", u"minutes", u"hours", u"dayOfMonth", u"month", u"dayOfWeek", u"year"}, false},
        {"AnsiTimeCustomizable",
         [](auto& o, auto& s) { AnsiTimeCustomizable().createParameterSet(o, s, Iid::null()); }, {u"Time"}, true},
    };
    for (const bool editable : {true, false}) {
        for (const Case& c : cases) {
            ParameterSet set;
            c.create(ParameterCreationOptions(editable, true), set);
            std::vector<Described> expected;
            // Visibility is always requested, so only a hidden class turns it off. Editing needs
            // both the option and a class that is not hidden: AnsiTimeCustomizable gives false for
            // both flags in either round.
            for (const char16_t* identifier : c.identifiers)
                expected.push_back({identifier, editable && !c.hidden, !c.hidden});
            EXPECT_EQ(describe(set), expected) << c.name << " editable " << editable;
        }
    }
}

TEST(SettingsParameterSetTest, ComponentRanges)
{
    ParameterSet bytes;
    ColorCtm().createParameterSet(ParameterCreationOptions(true, true), bytes, Iid::null());
    // A parameter of another type makes the cast null, and the assertion ends the test before red
    // is used.
    const auto* red = dynamic_cast<UCharParameter*>(bytes.getParameter(0).get());
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(red->getMinimum(), 0);
    EXPECT_EQ(red->getMaximum(), 255);

    ParameterSet fractions;
    ColorFCtm().createParameterSet(ParameterCreationOptions(true, true), fractions, Iid::null());
    // Index 3 is the fourth component, after red, green and blue. Its range is 0 to 1, where the
    // byte colour above uses 0 to 255.
    const auto* alpha = dynamic_cast<DoubleParameter*>(fractions.getParameter(3).get());
    ASSERT_NE(alpha, nullptr);
    EXPECT_EQ(alpha->getMinimum(), 0.0);
    EXPECT_EQ(alpha->getMaximum(), 1.0);
}

TEST(SettingsParameterSetTest, AgreementOffersOnlyItsHiddenShowSwitch)
{
    ParameterSet set;
    LicenseAgreementSettings().createParameterSet(ParameterCreationOptions(true, true), set, Iid::null());
    // The switch is editable but not visible, unlike the hidden class above, which clears both
    // flags.
    EXPECT_EQ(describe(set), (std::vector<Described>{{u"show", true, false}}));
}

TEST(SettingsParameterSetTest, IsoDateOrderLocksItsFields)
{
    RegionalOptions options;
    // The second value, 0, is the ISO date order; the zeros at indexes 2, 4 and 5 are the values
    // that this order fixes.
    const RegionalOptions::Row iso{0, 0, 0, 2, 0, 0, 1, 1};
    const auto& keys = RegionalOptions::getFieldKeys();
    // The fields must be filled before the parameters are created, because the editable flags
    // depend on them.
    for (std::size_t field = 0; field < keys.size(); ++field)
        options.addInt(keys[field], iso[field], Iid::silent());
    ParameterSet set;
    options.createParameterSet(ParameterCreationOptions(true, true), set, Iid::null());
    std::vector<bool> editable;
    for (std::uint32_t index = 0; index < set.getParameterCount(); ++index)
        editable.push_back(set.getParameter(index)->isEditable());
    // Indexes 2 to 5 are locked. The region and the date order stay editable, so a user can still
    // leave the ISO order, and the last two fields do not depend on it.
    EXPECT_EQ(editable, (std::vector<bool>{true, true, false, false, false, false, true, true}));
    // The value list holds the codes in their order, without "Take from OS".
    const SmartPointer<Array> locales = set.getParameter(0)->getValueList();
    ASSERT_EQ(locales->getSize(), 5u);
    EXPECT_EQ(locales->getId(2), u"Germany");
    // The entry shows the country name as its id and carries the region number as its value, so
    // choosing "Germany" stores 49, not the position 2.
    EXPECT_EQ(locales->getInt(2), 49);
}

} // namespace
