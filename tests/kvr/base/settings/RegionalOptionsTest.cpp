/*
 * Checks how the regional fields keep each other consistent: choosing a country fills in its
 * fields, and changing a field selects the country that matches, or 0 for custom. The ISO date
 * order is a special case that fixes further fields and raises a change of kind 2. The fixture
 * starts from the German row and records who raised those changes. Further tests cover the preset
 * lookup, the summary and the texts of the codes.
 */
#include "kvr/base/custom/CustomizableChange.h"
#include "kvr/base/settings/RegionalOptions.h"
#include "kvr/base/custom/SummaryFormat.h"
#include "kvr/Translation.h"

#include <gtest/gtest.h>

#include <vector>

using namespace kvr;
using namespace kvr::base;

namespace {

using Row = RegionalOptions::Row;

// Values stand in the order of getFieldKeys(), with the region number first; a row means nothing
// without that order.
constexpr Row germany{49, 2, 2, 2, 0, 1, 1, 1};

class RegionalOptionsTest : public ::testing::Test {
protected:
    // Fills the fields before the listener is attached, so the list of originators holds nothing
    // from the setup.
    void SetUp() override
    {
        const auto& keys = RegionalOptions::getFieldKeys();
        for (std::size_t field = 0; field < keys.size(); ++field)
            options->addInt(keys[field], germany[field], Iid::silent());
        options->markChanged();
        options->addListener(this, &RegionalOptionsTest::onChange);
    }
    // The listener points at this fixture, so it has to be removed before the fixture is
    // destroyed.
    void TearDown() override { options->removeListener(this, &RegionalOptionsTest::onChange); }

    bool onChange(CustomizableChange& change)
    {
        if (change.getKind() == 2)
            kindTwoOriginators.push_back(change.getOriginator());
        return true;
    }

    Row fields() const
    {
        Row row{};
        const auto& keys = RegionalOptions::getFieldKeys();
        for (std::size_t field = 0; field < keys.size(); ++field)
            row[field] = options->getInt(std::u16string_view(keys[field]));
        return row;
    }
    // Changes carry the user id, which lets a test tell them from changes the options make under
    // their own id.
    void set(const char16_t* key, std::int32_t value) { options->setInt(std::u16string_view(key), value, user); }

    SmartPointer<RegionalOptions> options = makeSmartPointer<RegionalOptions>();
    std::vector<Iid> kindTwoOriginators;
    const Iid user{5, 5};
};

TEST_F(RegionalOptionsTest, ChoosingACountryFillsInItsFields)
{
    struct Case {
        std::int32_t region;
        Row expected;
    };
    // The cases share one object and build on each other: 0 and 77 must keep the fields that 31
    // has set. Region -1 sets the others to -1, except the sixth, which stays 1.
    const Case cases[] = {
        {33, {33, 2, 1, 2, 0, 1, 1, 1}},
        {1, {1, 3, 1, 1, 0, 1, 0, 0}},
        {-1, {-1, -1, -1, -1, -1, 1, -1, -1}},
        {31, {31, 2, 0, 3, 0, 1, 1, 1}},
        // Custom and unknown numbers change nothing else.
        {0, {0, 2, 0, 3, 0, 1, 1, 1}},
        {77, {77, 2, 0, 3, 0, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        set(RegionalOptions::regionNumberKey, c.region);
        EXPECT_EQ(fields(), c.expected) << c.region;
    }
}

TEST_F(RegionalOptionsTest, AFieldChangeSelectsTheMatchingCountryOrCustom)
{
    set(RegionalOptions::decimalSeparatorKey, 0);
    // With the decimal separator at 0 no country matches, so the region falls to 0. Setting it
    // back to 1 completes the German row, and 49 returns.
    EXPECT_EQ(fields(), (Row{0, 2, 2, 2, 0, 1, 0, 1}));
    set(RegionalOptions::decimalSeparatorKey, 1);
    EXPECT_EQ(fields(), germany);
    EXPECT_TRUE(kindTwoOriginators.empty());
}

TEST_F(RegionalOptionsTest, IsoDateOrderFixesItsFields)
{
    set(RegionalOptions::dateFormatKey, 0);
    // Choosing date order 0 takes the third field from 2 to 0 and the sixth from 1 to 0. The fifth
    // is already 0, and the region becomes custom.
    EXPECT_EQ(fields(), (Row{0, 0, 0, 2, 0, 0, 1, 1}));
    EXPECT_EQ(kindTwoOriginators, std::vector<Iid>{options->getIid()});

    kindTwoOriginators.clear();
    set(RegionalOptions::timeSeparatorKey, 1);
    // A time separator of 1 contradicts ISO 8601, so the date order moves from 0 to 1. The other
    // fields keep their ISO values.
    EXPECT_EQ(fields(), (Row{0, 1, 0, 2, 1, 0, 1, 1}));
    // Once before the date order leaves ISO 8601, once after.
    EXPECT_EQ(kindTwoOriginators, (std::vector<Iid>{options->getIid(), options->getIid()}));
}

TEST_F(RegionalOptionsTest, RulesRunForSilentChangesToo)
{
    options->setInt(std::u16string_view(RegionalOptions::regionNumberKey), 1, Iid::silent());
    EXPECT_EQ(fields(), (Row{1, 3, 1, 1, 0, 1, 0, 0}));
}

TEST(RegionalOptionsPresetTest, FindAndMatch)
{
    // Returns a position in the preset table, not a region number: 49 is at position 2. The custom
    // number 0 has no preset and gives -1.
    EXPECT_EQ(RegionalOptions::findPreset(-1), 0);
    EXPECT_EQ(RegionalOptions::findPreset(49), 2);
    EXPECT_EQ(RegionalOptions::findPreset(0), -1);

    RegionalOptions options;
    const auto& keys = RegionalOptions::getFieldKeys();
    // The region is 0 here, while the preset at position 0 has region -1. It must still match, so
    // the region itself takes no part in the comparison.
    const Row fromOs{0, -1, -1, -1, -1, 1, -1, -1};
    for (std::size_t field = 0; field < keys.size(); ++field)
        options.addInt(keys[field], fromOs[field], Iid::silent());
    EXPECT_EQ(options.matchPreset(), 0);
}

// Every caller gets a format of its own: what one adds, no other sees.
TEST(RegionalOptionsPresetTest, SummaryFormatShowsTheLocaleAndIsTheCallersOwn)
{
    RegionalOptions first;
    RegionalOptions second;
    const SmartPointer<SummaryFormat> format = first.getSummary();
    // Adds to a second format from the same object; the first one must still have a single
    // argument below.
    first.getSummary()->addListSeparator(u", ");
    EXPECT_NE(second.getSummary(), format);
    EXPECT_EQ(format->getFormatText(), markDeveloperText(u"%1"));
    ASSERT_EQ(format->getArgumentCount(), 1u);
    EXPECT_EQ(static_cast<const SummaryFormatParameter&>(format->getArgument(0)).getKey(), u"RegionNumber");
}

TEST(RegionalOptionsPresetTest, CodeTexts)
{
    EXPECT_EQ(RegionalOptions::getCodeText(RegionalOptions::regionNumberKey, 49), u"Germany");
    EXPECT_EQ(RegionalOptions::getCodeText(RegionalOptions::dateSeparatorKey, 0), markDeveloperText(u"-"));
    EXPECT_EQ(RegionalOptions::getCodeText(RegionalOptions::dateTimeSeparatorKey, 0), markDeveloperText(u"T"));
    EXPECT_EQ(RegionalOptions::getCodeText(RegionalOptions::dateTimeSeparatorKey, 1), u"space");
    EXPECT_EQ(RegionalOptions::getCodeText(RegionalOptions::listSeparatorKey, -1), u"Take from OS");
    // This field has no "Take from OS" choice, so -1 is an unknown code and gives an empty text,
    // like time format 9 below.
    EXPECT_EQ(RegionalOptions::getCodeText(RegionalOptions::dateTimeSeparatorKey, -1), markDeveloperText(u""));
    EXPECT_EQ(RegionalOptions::getCodeText(RegionalOptions::timeFormatKey, 9), markDeveloperText(u""));
}

} // namespace
