// The step-gauge enumerations in both directions, the texts they refuse, the value lists
// of their parameters and the brand record.

#include "kvr/Messages.h"
#include "kvr/Translation.h"
#include "kvr/dev/calib/CalibModule.h"
#include "kvr/dev/calib/stepgauge/StepGaugeEnums.h"

#include "support/Raises.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

namespace kvr::dev::calib {
namespace {

using base::Array;
using base::SmartPointer;
using testsupport::raises;

// The position of a text in the list is the numeric value of its enumerator, so the values must
// run from 0 without gaps and the texts must be given in the order of declaration.
template <class Enumeration>
void expectInternalTexts(const std::vector<const char16_t*>& texts)
{
    using Enum = typename Enumeration::Enum;
    // Comparing the counts first makes a newly added enumerator fail here until its text is
    // listed, where the loop alone would pass over it.
    ASSERT_EQ(EnumTypeInfo<Enum>::getValues().size(), texts.size());
    for (std::size_t value = 0; value < texts.size(); ++value) {
        const auto e = static_cast<Enum>(value);
        EXPECT_EQ(Enumeration::toInternalWString(e), texts[value]) << value;
        EXPECT_EQ(Enumeration::fromInternalWString(texts[value]), e) << value;
    }
}

TEST(StepGaugeEnums, EveryValueGoesToItsInternalTextAndBack)
{
    expectInternalTexts<StepGaugeBrand>({u"Custom", u"Koba", u"Select"});
    expectInternalTexts<StepGaugeMeasurementDirection>({u"XX", u"YY", u"ZZ", u"XY1", u"XY2", u"XZ1", u"XZ2", u"YZ1",
                                                        u"YZ2", u"XYZ1", u"XYZ2", u"XYZ3", u"XYZ4"});
    expectInternalTexts<StepGaugeMeasurementCategory>(
        {u"BaseLine", u"Normal", u"Verification", u"Alignment", u"Diagnostic"});
}

TEST(StepGaugeEnums, DisplayTextsAndCaseVariantsAreNoInternalTexts)
{
    // The refused texts are near misses: a display text with its blank, a lower-case form, the
    // display spelling Baseline where BaseLine is stored, an upper-case brand and an empty text.
    // Matching is therefore exact, and empty input does not fall back to a default brand.
    const std::vector<std::function<void()>> refused = {
        [] { StepGaugeMeasurementDirection::fromInternalWString(u"XYZ 3"); },
        [] { StepGaugeMeasurementDirection::fromInternalWString(u"xx"); },
        [] { StepGaugeMeasurementCategory::fromInternalWString(u"Baseline"); },
        [] { StepGaugeBrand::fromInternalWString(u"KOBA"); },
        [] { StepGaugeBrand::fromInternalWString(u""); },
    };
    for (std::size_t i = 0; i < refused.size(); ++i)
        EXPECT_TRUE(raises(refused[i], kvr::cat::MSG_NoEnumForInternalString)) << i;

    // The three brands have the values 0 to 2, so 3 is the first one out of range. In the same way
    // the 13 directions end at 12, and 13 is used below.
    EXPECT_TRUE(raises([] { StepGaugeBrand::toInternalWString(static_cast<StepGaugeBrand::Enum>(3)); },
                       kvr::cat::MSG_NoInternalStringForEnum));
    EXPECT_TRUE(raises(
        [] { StepGaugeMeasurementDirection::toDisplayWString(static_cast<StepGaugeMeasurementDirection::Enum>(13)); },
        kvr::cat::MSG_NoDisplayStringForEnum));
}

TEST(StepGaugeEnums, BrandNamesAndDirectionsAreShownUntranslated)
{
    setTranslation(u"Deutsch", u"de");
    addTranslation(u"Custom", u"Benutzerdefiniert");
    // Koba is given a translation on purpose. That it still comes out as Koba shows that its
    // display text is marked against translation, and not merely that no entry was found.
    addTranslation(u"Koba", u"Kobold");
    // The key is the display text Baseline, since tr looks up what toDisplayWString returns and
    // not the internal BaseLine.
    addTranslation(u"Baseline", u"Basislinie");
    EXPECT_EQ(tr(StepGaugeBrand::toDisplayWString(StepGaugeBrand::Custom)), u"Benutzerdefiniert");
    EXPECT_EQ(tr(StepGaugeBrand::toDisplayWString(StepGaugeBrand::Koba)), u"Koba");
    EXPECT_EQ(tr(StepGaugeBrand::toDisplayWString(StepGaugeBrand::Select)), u"Select");
    EXPECT_EQ(tr(StepGaugeMeasurementDirection::toDisplayWString(StepGaugeMeasurementDirection::XYZ3)), u"XYZ 3");
    EXPECT_EQ(tr(StepGaugeMeasurementCategory::toDisplayWString(StepGaugeMeasurementCategory::BaseLine)),
              u"Basislinie");
    // The translation table is shared by the whole process, so entries left in it would change the
    // texts that later tests see.
    resetTranslation();
}

// Identifier and value of every element, in order.
std::vector<std::pair<std::u16string, std::u16string>> textChoices(const Array& list)
{
    std::vector<std::pair<std::u16string, std::u16string>> choices;
    for (std::uint32_t i = 0; i < list.getSize(); ++i)
        choices.emplace_back(list.getId(i), list.getWString(i));
    return choices;
}

TEST(StepGaugeEnums, ValueListsOfferTheDisplayTextsAndStoreTheInternalOnes)
{
    const auto directions = textChoices(*directionValueList());
    ASSERT_EQ(directions.size(), 13u);
    // An element's identifier is what the user picks and its value is what gets stored. Direction
    // identifiers carry the developer-text mark, while the category identifiers below are plain
    // and can be translated.
    EXPECT_EQ(directions[0], std::make_pair(markDeveloperText(u"XX"), std::u16string(u"XX")));
    EXPECT_EQ(directions[12], std::make_pair(markDeveloperText(u"XYZ 4"), std::u16string(u"XYZ4")));

    const auto categories = textChoices(*categoryValueList());
    using Choice = std::pair<std::u16string, std::u16string>;
    EXPECT_EQ(categories, (std::vector<Choice>{{u"Baseline", u"BaseLine"},
                                               {u"Normal", u"Normal"},
                                               {u"Verification", u"Verification"},
                                               {u"Alignment", u"Alignment"},
                                               {u"Diagnostic", u"Diagnostic"}}));

    EXPECT_EQ(textChoices(*deviceValueList()), (std::vector<Choice>{{u"Video", u"Video"}, {u"Touch", u"Touch"}}));

    const SmartPointer<Array> steps = verificationStepsValueList();
    ASSERT_EQ(steps->getSize(), 5u);
    for (std::uint32_t i = 0; i < 5; ++i) {
        // The character arithmetic gives one digit, for example '0' + 3 = '3', which holds only
        // while the step counts stay below 10.
        EXPECT_EQ(steps->getId(i), markDeveloperText(std::u16string(1, static_cast<char16_t>(u'0' + i))));
        // The steps are stored as unsigned numbers and not as text, which is why textChoices is
        // not used for this list.
        EXPECT_EQ(steps->getUInt(i), i);
    }
}

// Two threads take every list, change their own and take the lists again: neither
// sees the other's changes nor its own in a later list.
TEST(StepGaugeEnums, EveryCallerHasAListOfItsOwnOnAnyThread)
{
    using Make = SmartPointer<Array> (*)();
    const Make makers[] = {directionValueList, categoryValueList, verificationStepsValueList, deviceValueList};
    // Runs parallel to makers: entry i is the size that the list from makers[i] must have.
    const std::uint32_t sizes[] = {13, 5, 5, 2};
    // Holds both threads back until they have been started, so that their first calls, where a
    // list shared between callers would be set up, are likely to overlap.
    std::atomic<bool> go{false};
    std::vector<SmartPointer<Array>> taken[2];
    // Each thread writes only the entry with its own index, here and in taken, so neither needs a
    // lock.
    bool untouched[2] = {true, true};
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t)
        threads.emplace_back([&, t] {
            while (!go)
                std::this_thread::yield();
            for (int round = 0; round < 200; ++round) {
                for (std::size_t i = 0; i < std::size(makers); ++i) {
                    const SmartPointer<Array> list = makers[i]();
                    untouched[t] = untouched[t] && list->getSize() == sizes[i];
                    // One element is added and one removed, so the size ends where it began. It is
                    // the search for "mine" after the threads have finished that shows whether a
                    // change reached a later list.
                    list->addWString(u"mine", u"changed", Iid::silent());
                    list->remove(0u, Iid::silent());
                    // Keeping the lists of the first round alive makes the address comparison
                    // below meaningful, because a released list could hand its address to the next
                    // one. They are pushed in the order of makers, so index i matches.
                    if (round == 0)
                        taken[t].push_back(list);
                }
            }
        });
    go = true;
    // Both threads must have ended before untouched and taken are read, as nothing else orders
    // those reads after the writes.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_TRUE(untouched[0]);
    EXPECT_TRUE(untouched[1]);
    for (std::size_t i = 0; i < std::size(makers); ++i) {
        EXPECT_NE(taken[0][i].get(), taken[1][i].get());
        EXPECT_EQ(makers[i]()->getSize(), sizes[i]);
        EXPECT_FALSE(makers[i]()->contains(u"mine"));
    }
}

TEST(StepGaugeBrandCtm, KeepsTheElementsItWasStoredWith)
{
    const auto made = createObject(StepGaugeBrandCtm::uid);
    auto* brand = dynamic_cast<StepGaugeBrandCtm*>(made.get());
    ASSERT_NE(brand, nullptr);
    EXPECT_EQ(brand->getSize(), 0u);
    EXPECT_EQ(brand->getTypeName(), u"StepGaugeBrandCtm");

    SmartPointer<StepGaugeBrandCtm> stored(new StepGaugeBrandCtm);
    stored->addWString(u"XX", u"kept", Iid::silent());
    // The clone has to keep the derived class as well as the elements; the cast below would give
    // null for a plain Array.
    const SmartPointer<Array> copy = stored->cloneWithReferences(false, true);
    ASSERT_NE(dynamic_cast<StepGaugeBrandCtm*>(copy.get()), nullptr);
    EXPECT_EQ(copy->getWString(u"XX"), u"kept");
}

} // namespace
} // namespace kvr::dev::calib
