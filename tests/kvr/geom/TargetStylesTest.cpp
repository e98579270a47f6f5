// The drawing styles of measurement targets: defaults, parameters, the forwarding of
// changes inside a style element, and the spacing clamp.

#include "kvr/geom/TargetStyles.h"

#include "kvr/StringConverter.h"
#include "kvr/base/custom/PSetParameter.h"
#include "kvr/base/param/ParameterCreationOptions.h"
#include "kvr/base/param/ParameterSet.h"
#include "kvr/base/custom/SummaryFormat.h"
#include "kvr/base/numberparam/UCharParameter.h"
#include "kvr/base/settings/ColorParameter.h"

#include "support/CustomizableChangeLog.h"
#include "support/Originators.h"
#include "support/TextSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace kvr::base;
using namespace kvr::geom::trg;

using kvr::test::silent;

using kvr::test::utf8;

// One entry of a style flattened to plain values. The defaulted comparison lets whole vectors of
// entries be compared in one EXPECT_EQ.
struct Element {
    std::string key;
    std::int32_t color;
    int width;
    bool operator==(const Element&) const = default;
};

std::vector<Element> elementsOf(const Array& style)
{
    std::vector<Element> elements;
    for (std::uint32_t index = 0; index < style.getSize(); ++index) {
        const SmartPointer<Array> element = style.getArray(index);
        // No expected entry has the color -1, so an element without a color shows up as a
        // mismatch.
        std::int32_t color = -1;
        element->getLong(u"Color", color, -1);
        elements.push_back({utf8(style.getId(index)), color, element->getUChar(u"Width")});
    }
    return elements;
}

TEST(TargetStyles, DefaultsAndIdentities)
{
    struct Case {
        SmartPointer<VideoStyle> style;
        const char* typeName;
        std::vector<Element> elements;
    };
    // Colors are packed as first * 65536 + second * 256 + third: 32512 is 127 * 256 and 16711680
    // is 255 * 65536. The order of the elements counts too, with the nominal element before the
    // search area.
    const std::vector<Case> cases = {
        {makeSmartPointer<VideoStyle>(), "VideoStyle", {{"Search area", 32512, 2}}},
        {makeSmartPointer<FocusStyle>(), "FocusStyle", {{"Search area", 32512, 2}}},
        {makeSmartPointer<NominalStyle>(), "NominalStyle", {{"Nominal", 16711680, 3}, {"Search area", 32512, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typeName);
        kvr::test::CustomizableChangeLog log;
        // Listens before setDefaults() so that an announcement would be caught. Setting the
        // defaults must fill the style and mark it modified, yet send no change.
        log.listen(*c.style, "style", true);
        EXPECT_EQ(c.style->getSize(), 0u);
        EXPECT_FALSE(c.style->isModified());
        c.style->setDefaults();
        EXPECT_TRUE(log.lines().empty());
        EXPECT_TRUE(c.style->isModified());
        EXPECT_EQ(elementsOf(*c.style), c.elements);
        EXPECT_EQ(utf8(c.style->getTypeName()), c.typeName);
        EXPECT_TRUE(c.style->isOfType(VideoStyle::uid));
        EXPECT_TRUE(c.style->isOfType(Structured::uid));
    }
    EXPECT_EQ(cases[1].style->getUid(), 0xb0004u);
    EXPECT_EQ(cases[2].style->getUid(), 0xb0002u);
    // The focus and nominal styles both derive from the video style, but neither stands for the
    // other.
    EXPECT_FALSE(cases[1].style->isOfType(NominalStyle::uid));
    // Relies on the loop above having filled the styles with their defaults. The copy comes back
    // as a plain Array pointer, so its uid is what shows that the class was kept.
    for (std::size_t index : {1u, 2u}) {
        SCOPED_TRACE(testing::Message() << "index " << index);
        const SmartPointer<Array> copy = cases[index].style->cloneWithReferences(false, false);
        EXPECT_EQ(copy->getUid(), cases[index].style->getUid());
        EXPECT_EQ(elementsOf(*copy), cases[index].elements);
    }
}

TEST(TargetStyles, OneParameterSetPerElementWithItsSummary)
{
    for (bool editable : {true, false}) {
        SCOPED_TRACE(editable);
        ParameterSet set;
        // The style is a fresh one without elements, and still two parameters are expected: the
        // set follows from the class, not from the current contents.
        NominalStyle().createParameterSet(ParameterCreationOptions(editable, true), set, silent);
        ASSERT_EQ(set.getParameterCount(), 2u);
        // The identifier is the element's key in the style, while the name is the text for
        // display. For the search area they differ in one capital letter, so they must not be
        // interchanged.
        const std::vector<std::pair<const char*, const char*>> expected = {{"Nominal", "Nominal"},
                                                                           {"Search area", "Search Area"}};
        for (std::uint32_t index = 0; index < 2; ++index) {
            const auto* parameter = dynamic_cast<PSetParameter*>(set.getParameter(index).get());
            ASSERT_NE(parameter, nullptr);
            EXPECT_EQ(utf8(parameter->getIdentifier()), expected[index].first);
            EXPECT_EQ(utf8(parameter->getName()), expected[index].second);
            EXPECT_EQ(parameter->isEditable(), editable);
            const SmartPointer<SummaryFormat> summary = parameter->getSummaryFormat(Array());
            // The three bytes are the UTF-8 form of U+E000, which precedes the format. The
            // placeholders take the three arguments in the order 1, 3, 2.
            EXPECT_EQ(utf8(summary->getFormatText()), "\xee\x80\x80%1%3%2");
            ASSERT_EQ(summary->getArgumentCount(), 3u);

            // Holding the nested set in a smart pointer keeps the raw color and width pointers
            // below valid.
            const SmartPointer<const ParameterSet> nested = parameter->getParameterSet();
            ASSERT_EQ(nested->getParameterCount(), 2u);
            const auto* color = dynamic_cast<const ColorParameter*>(nested->getParameter(0u).get());
            ASSERT_NE(color, nullptr);
            EXPECT_EQ(color->isEditable(), editable);
            const auto* width = dynamic_cast<const UCharParameter*>(nested->getParameter(1u).get());
            ASSERT_NE(width, nullptr);
            EXPECT_EQ(width->getMinimum(), 1);
            EXPECT_EQ(width->getMaximum(), 100);
            // Checks both sides of each limit of the range 1 to 100. validate() returns 0 for an
            // accepted text, hence the comparison with 0.
            for (const auto& [text, accepted] : std::vector<std::pair<std::u16string, bool>>{
                     {u"0", false}, {u"1", true}, {u"100", true}, {u"101", false}})
                EXPECT_EQ(width->validate(text) == 0, accepted) << utf8(text);
        }
    }
    ParameterSet focus;
    FocusStyle().createParameterSet(ParameterCreationOptions(true, true), focus, silent);
    EXPECT_EQ(focus.getParameterCount(), 1u);
}

TEST(TargetStyles, AChangeInsideAnElementIsAnnouncedByTheStyle)
{
    struct Case {
        SmartPointer<VideoStyle> style;
        const char16_t* element;
    };
    for (const Case& c : {Case{makeSmartPointer<FocusStyle>(), u"Search area"},
                          Case{makeSmartPointer<NominalStyle>(), u"Nominal"},
                          Case{makeSmartPointer<NominalStyle>(), u"Search area"}}) {
        SCOPED_TRACE(utf8(c.element));
        // Needed for more than the elements: it also marks the style modified, and without that
        // mark the style announces nothing, as the last part of this test shows.
        c.style->setDefaults();
        std::vector<kvr::Iid> originators;
        // A local struct cannot use the automatic variables of the function around it, so the
        // listener collects into a member of its own.
        struct Heard {
            bool onChange(CustomizableChange& change)
            {
                originators.push_back(change.getOriginator());
                return true;
            }
            std::vector<kvr::Iid> originators;
        } heard;
        c.style->addListener(&heard, &Heard::onChange);
        // Index 1 within an element is its width. The change is made on the nested array with a
        // null originator, so the style's own id in the first change heard can only come from the
        // style.
        c.style->getArray(std::u16string_view(c.element))->setUChar(1, 5, kvr::Iid::null());
        ASSERT_FALSE(heard.originators.empty());
        EXPECT_EQ(heard.originators.front(), c.style->getIid()) << "the style's own change comes first";
        // The listener was registered by address and must be removed before heard goes out of
        // scope at the end of the round.
        c.style->removeListener(&heard, &Heard::onChange);
    }

    // A style that never was marked modified sends none of its own.
    auto quiet = makeSmartPointer<FocusStyle>();
    // Fills the style directly instead of through setDefaults(), so it has an element but no
    // modified mark. The numbers are the three color parts and a width of 4.
    addStyleElement(*quiet, VideoStyle::searchAreaKey, 1, 2, 3, 4, silent);
    struct Heard {
        bool onChange(CustomizableChange&)
        {
            ++count;
            return true;
        }
        int count = 0;
    } heard;
    quiet->addListener(&heard, &Heard::onChange);
    quiet->getArray(std::u16string_view(VideoStyle::searchAreaKey))->setUChar(1, 5, kvr::Iid::null());
    quiet->removeListener(&heard, &Heard::onChange);
    EXPECT_EQ(heard.count, 0);
    // The silence does not mean that the edit was lost: the width went from 4 to 5. The color is 1
    // * 65536 + 2 * 256 + 3 = 66051.
    EXPECT_EQ(elementsOf(*quiet), (std::vector<Element>{{"Search area", 66051, 5}}));
}

TEST(TargetStyles, SpacingIsClamped)
{
    // The limits 0.1 and 1000 map to themselves, and a negative spacing becomes the lower limit,
    // not its absolute value. Results can be compared exactly, since each is either the input or a
    // limit.
    for (const auto& [value, clamped] : std::vector<std::pair<double, double>>{
             {0.05, 0.1}, {0.1, 0.1}, {5.0, 5.0}, {1000.0, 1000.0}, {5000.0, 1000.0}, {-1.0, 0.1}}) {
        // clampSpacing() changes its argument in place, so it gets a copy of the constant table
        // value.
        double spacing = value;
        clampSpacing(spacing);
        EXPECT_EQ(spacing, clamped) << value;
    }
}

} // namespace
