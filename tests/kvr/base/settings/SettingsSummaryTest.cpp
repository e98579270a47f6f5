/*
 * Checks the summary formats that settings objects build: the pattern text with its numbered
 * placeholders, and the keys of the parameters that fill them, in order. parameterKeys reduces a
 * format to a plain list of keys so that a test can compare it whole, and makeAgreement fills a
 * settings object with the fields its summary needs. The tests also pin down who shares a format:
 * two cron expressions get separate ones, two license agreements the same one.
 */
#include "kvr/ProductVersion.h"
#include "kvr/SoftwareModule.h"
#include "kvr/Translation.h"
#include "kvr/base/settings/ColorFCtm.h"
#include "kvr/base/settings/CronExpression.h"
#include "kvr/base/settings/LicenseAgreementSettings.h"
#include "kvr/base/custom/SummaryFormat.h"

#include <gtest/gtest.h>

#include <vector>

using namespace kvr;
using namespace kvr::base;

namespace {

std::vector<std::u16string> parameterKeys(const SummaryFormat& format)
{
    std::vector<std::u16string> keys;
    // The cast is unchecked, so only formats whose arguments are all SummaryFormatParameter
    // objects may be passed in.
    for (std::uint32_t index = 0; index < format.getArgumentCount(); ++index)
        keys.push_back(static_cast<const SummaryFormatParameter&>(format.getArgument(index)).getKey());
    return keys;
}

// Every caller gets a format of its own: what one adds, no other sees.
TEST(SettingsSummaryTest, CronExpressionsGiveEveryCallerItsOwnFormat)
{
    CronExpression first;
    CronExpression second;
    const SmartPointer<SummaryFormat> format = first.getSummary();
    // Changes a second format taken from the same object. The one taken before must not show the
    // separator, neither in its text nor in its keys.
    first.getSummary()->addListSeparator(u", ");
    EXPECT_NE(second.getSummary(), format);
    EXPECT_EQ(format->getFormatText(), markDeveloperText(u"%1 %2 %3 %4 %5 %6 %7"));
    EXPECT_EQ(parameterKeys(*format), (std::vector<std::u16string>{u"seconds", u"minutes", u"hours", u"dayOfMonth",
                                                                   u"month", u"dayOfWeek", u"year"}));
}

TEST(SettingsSummaryTest, ColorFCtmListsItsComponents)
{
    ColorFCtm color;
    const SmartPointer<SummaryFormat> format = color.getSummary();
    EXPECT_EQ(format->getFormatText(), markDeveloperText(u"RGBA(%1, %2, %3, %4)"));
    EXPECT_EQ(parameterKeys(*format), (std::vector<std::u16string>{u"red", u"green", u"blue", u"alpha"}));
}

// Only the module and productV vary. The fixed 2 and 0 come back in the expected Vrm(3, 2, 0, 0)
// of the test below, so both places have to change together.
SmartPointer<LicenseAgreementSettings> makeAgreement(std::int32_t moduleId, std::uint8_t version)
{
    auto settings = makeSmartPointer<LicenseAgreementSettings>();
    settings->addBool(u"show", true, Iid::silent());
    settings->addInt(u"productId", moduleId, Iid::silent());
    settings->addUChar(u"productV", version, Iid::silent());
    settings->addUChar(u"productR", 2, Iid::silent());
    settings->addUChar(u"productM", 0, Iid::silent());
    settings->addInt(u"productPhase", DevelopmentPhase::Beta, Iid::silent());
    settings->addInt(u"productReleaseState", ReleaseState::None, Iid::silent());
    settings->markChanged();
    return settings;
}

TEST(SettingsSummaryTest, AgreementsShareTheFormatOfTheFirstProduct)
{
    const auto first = makeAgreement(installerModuleId, 3);
    const auto second = makeAgreement(measuringProductModuleId, 9);
    // The first agreement has to be asked first: the shared text carries the product of the object
    // that created it, here the installer with version 3 and not the measuring product with 9.
    const SmartPointer<SummaryFormat> format = first->getSummary();
    EXPECT_EQ(second->getSummary(), format);
    const ProductVersion product(installerModuleId, Vrm(3, 2, 0, 0), 2008, 2008, DevelopmentPhase::Beta,
                                 ReleaseState::None);
    // Product name and version are part of the text itself; only the show flag stays a
    // placeholder, which is why a single key is left.
    EXPECT_EQ(format->getFormatText(), markDeveloperText(u"%1 (" + tr(getSoftwareModuleLongName(installerModuleId)) +
                                                         u" " + tr(product.toWString(2)) + u")"));
    EXPECT_EQ(parameterKeys(*format), std::vector<std::u16string>{u"show"});
}

} // namespace
