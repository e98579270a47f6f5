// The run-time move and touch settings: their built-in defaults, the styles each object
// owns, and the text dump of the video move settings.

#include "kvr/mch/cmm/MoveSettings.h"

#include "kvr/StringConverter.h"
#include "kvr/base/Messages.h"
#include "kvr/base/stream/Writer.h"

#include "support/LocaleScope.h"
#include "support/StreamTestSupport.h"
#include "support/TextSupport.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace {

using testsupport::LocaleScope;
using namespace kvr::base;
using namespace kvr::mch::cmm;
using kvr::dev::MovementParameters;

using kvr::test::utf8;

TEST(MoveSettings, BuiltInDefaults)
{
    const auto video = makeSmartPointer<VideoMoveSettings>();
    // These defaults are compared exactly, without a tolerance, so the stored spatium must be the
    // very double that the literal 0.1 gives. The dump test below spells out the same value digit
    // by digit.
    EXPECT_EQ(video->getSpatium(), 0.1);
    EXPECT_FALSE(video->isDirectional());
    EXPECT_EQ(video->getDirection(), kvr::math::Vector3DBase(1, 0, 0));
    EXPECT_EQ(video->getMovementParameters(), MovementParameters(20, 50, 50));
    EXPECT_EQ(utf8(video->getStyle().getId(0)), "Nominal");
    EXPECT_EQ(utf8(video->getStyle().getId(1)), "Search area");
    // The size check closes the list: with the two ids above it rules out a third default element.
    EXPECT_EQ(video->getStyle().getSize(), 2u);

    const auto touch = makeSmartPointer<TouchSettings>();
    EXPECT_EQ(touch->getSafetyDistance(), 2.5);
    EXPECT_EQ(touch->getMaterialDistance(), 2.5);
    EXPECT_FALSE(touch->isPreTouch());
    EXPECT_EQ(touch->getRepetitions(), 1u);
    EXPECT_EQ(touch->getTouchMovement(), MovementParameters(5, 100, 100));
    EXPECT_EQ(touch->getBackOffMovement(), MovementParameters(35, 100, 100));

    const auto focus = makeSmartPointer<FocusMoveSettings>();
    EXPECT_EQ(focus->getRange(), 1.0);
    EXPECT_EQ(focus->getMovementParameters(), MovementParameters(1, 200, 200));
    EXPECT_EQ(focus->getStyle().getSize(), 1u);
    EXPECT_EQ(utf8(focus->getStyle().getId(0)), "Search area");
    // Nothing was edited here, so the style must already count as modified when the settings have
    // just been made.
    EXPECT_TRUE(focus->getStyle().isModified());

    // Compares addresses, not values: the function must hand out one lasting object by reference,
    // and a fresh equal object for each call would fail.
    EXPECT_EQ(&defaultTouchMovement(), &defaultTouchMovement());
}

TEST(MoveSettings, EachObjectOwnsItsStyle)
{
    auto first = makeSmartPointer<VideoMoveSettings>();
    const auto second = makeSmartPointer<VideoMoveSettings>();
    ASSERT_NE(&first->getStyle(), &second->getStyle());
    // A second owner of the style, built from its plain address. This works only because the
    // reference count belongs to the style itself and not to the pointer that first held it.
    const SmartPointer<kvr::geom::trg::NominalStyle> kept(&first->getStyle());
    // Assigning an empty pointer drops the test's only reference to the first settings, so from
    // here on the style lives through kept alone.
    first = SmartPointer<VideoMoveSettings>();
    EXPECT_EQ(second->getStyle().getSize(), 2u);
    // A style still referred to elsewhere outlives its settings.
    EXPECT_EQ(kept->getSize(), 2u);
}

TEST(MoveSettings, VideoDumpIsTheSameInEveryLocale)
{
    // German writes a decimal comma, so a dump that went through the C locale's number formatting
    // would give 0,1 instead of 0.1 in the second turn.
    for (const char* locale : {"C", "de_DE.UTF-8"}) {
        LocaleScope scope(locale);
        // Without this stop a missing German locale would leave the second turn running in the old
        // locale, and it would pass without proving anything.
        ASSERT_TRUE(scope.active()) << locale << " is not installed (scripts/setup generates it)";
        const auto video = makeSmartPointer<VideoMoveSettings>();
        // The style is dumped on its own and spliced into the expected text, so this test fixes
        // what stands around the style and not the layout of the style's own dump.
        WStringWriter styleDump;
        video->getStyle().dump(styleDump);
        WStringWriter dump;
        video->print(dump);
        // A double is written with up to 40 significant digits, whatever the locale.
        EXPECT_EQ(utf8(dump.getWString()), "VideoMoveSettings <START>:\r\n"
                                           "  spatium: 0.1000000000000000055511151231257827021182\r\n"
                                           "  directional: false\r\n"
                                           "  direction: (1.000 0.000 0.000)\r\n"
                                           "  style: " +
                                               utf8(styleDump.getWString()) +
                                               "\r\n"
                                               "  movement parameters: MovementParameters:\r\n"
                                               "  velocity: 20.\r\n"
                                               "  acceleration: 50.\r\n"
                                               "  deceleration: 50.\r\n"
                                               "\r\n"
                                               "VideoMoveSettings <END>:\r\n")
            << locale;
        // The style's part is its own element dump, with both default elements.
        EXPECT_NE(utf8(styleDump.getWString()).find("Search area"), std::string::npos);
    }
}

TEST(MoveSettings, DumpIntoAWriterWithoutAStreamIsAProgrammingError)
{
    // Making a writer without a stream is allowed and stands outside the expectation; only the
    // printing has to fail.
    TextWriter writer(nullptr);
    EXPECT_FATAL(VideoMoveSettings().print(writer));
}

} // namespace
