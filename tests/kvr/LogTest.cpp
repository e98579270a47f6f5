/*
 * Checks how Log::write hands items to the installed handler, and covers item filters, debug
 * options and exit functions beside it. The LogDispatch fixture installs a handler that stores
 * each report as text, so a test writes an item and then inspects the list. Ordinary items arrive
 * as they are, while internal errors arrive as the cause of a wrapping item. Handler and debug
 * flags are global, so TearDown puts both back for the tests that follow.
 */
#include "kvr/Exception.h"
#include "kvr/Log.h"
#include "kvr/Messages.h"

#include <gtest/gtest.h>

namespace {

using namespace kvr;

class RecordingHandler : public LogHandler {
public:
    // Log owns the handler, so the reports go to a list owned by the fixture, where the tests can
    // read them. That list must outlive the handler.
    explicit RecordingHandler(std::vector<std::u16string>& reports) : reports_(reports) {}
    // The text is made during the call, so the tests don't depend on how long the item lives.
    void handle(const LogItemBase& item) override { reports_.push_back(item.toWString()); }

private:
    std::vector<std::u16string>& reports_;
};

class LogDispatch : public ::testing::Test {
protected:
    void SetUp() override { Log::setHandler(std::make_unique<RecordingHandler>(reports)); }
    void TearDown() override
    {
        // Must happen before the fixture and its list are destroyed, or Log would keep a handler
        // with a dangling reference.
        Log::setHandler(nullptr);
        // The option test further down expects every flag to be off.
        debug::assertInLogHasStackTrace = false;
    }

    // Has the type that normally leads to wrapping, but the message, function and class of a
    // failed assertion.
    static LogItem assertionItem()
    {
        return LogItem(LogText(&cat::MSG_AssertFailed, std::u16string(u"x > 0")),
                       LogLocation({&cat::FNC_handleFailedAssert, &cat::CLS_Debug}, SourceLocation("debug.cpp", 5)),
                       LogTypeInternalError);
    }

    std::vector<std::u16string> reports;
};

TEST_F(LogDispatch, OrdinaryItemsReachTheHandlerUnchanged)
{
    LogItem error(LogTextBase(&cat::MSG_WrongFormat), KVR_SITE(cat::FNC_write, cat::CLS_Log), LogTypeError);
    Log::write(error);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], error.toWString());
}

TEST_F(LogDispatch, InternalErrorsArriveAsCauseOfAWrapper)
{
    LogItem internal(LogTextBase(&cat::MSG_CanNotConvert), KVR_SITE(cat::FNC_split, cat::CLS_AnsiTime),
                     LogTypeInternalError);
    Log::write(internal);
    ASSERT_EQ(reports.size(), 1u);
    const std::u16string& report = reports[0];
    // rfind with position 0 can match only at the start, so this checks a prefix. The head belongs
    // to the wrapper, which names Log's own write function and not the place that raised the
    // error.
    EXPECT_EQ(report.rfind(u"LogItem\r\n  Number..... 0001.0017\r\n  Reason..... Internal error.\r\n"
                           u"  Function... FNC_write\r\n  Class...... CLS_Log\r\n",
                           0),
              0u);
    EXPECT_NE(report.find(u"  Type....... Internal Error\r\n"), std::u16string::npos);
    // toWString(1) renders the item one level deeper, exactly as it appears as a cause.
    EXPECT_TRUE(report.ends_with(internal.toWString(1)));
}

TEST_F(LogDispatch, AssertionItemsAreWrappedOnlyWithStackTraces)
{
    // With the flag off the report begins with the assertion's own number, so no wrapper was
    // added.
    Log::write(assertionItem());
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].rfind(u"LogItem\r\n  Number..... 0001.0019\r\n  Reason..... Assert failed: x > 0", 0), 0u);

    // With the flag on the assertion is treated like other internal errors. The indented LogItem
    // line shows that it has become a cause.
    debug::assertInLogHasStackTrace = true;
    Log::write(assertionItem());
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_NE(reports[1].find(u"  Function... FNC_write\r\n"), std::u16string::npos);
    EXPECT_NE(reports[1].find(u"\r\n  LogItem\r\n"), std::u16string::npos);
}

TEST(LogWithoutHandler, WritingHasNoEffect)
{
    // No fixture is used here, so the test removes the handler itself.
    Log::setHandler(nullptr);
    LogItem internal(LogTextBase(&cat::MSG_CanNotConvert), KVR_SITE(cat::FNC_split, cat::CLS_AnsiTime),
                     LogTypeInternalError);
    EXPECT_NO_THROW(Log::write(internal));
    EXPECT_EQ(Log::getHandler(), nullptr);
}

TEST(LogItemFilterModes, AllAnyAndOthers)
{
    const LogLocation site({&cat::FNC_write, &cat::CLS_Log}, SourceLocation("f.cpp", 1));
    const LogItem patternA(LogTextBase(nullptr), site, LogTypeError);        // function, class and type
    const LogItem patternB(LogTextBase(&cat::MSG_WrongFormat), site, 0);    // message too
    const LogItem both(LogTextBase(&cat::MSG_WrongFormat), site, LogTypeError);
    const LogItem onlyA(LogTextBase(&cat::MSG_StringEmpty), site, LogTypeError);
    const LogItem neither(LogTextBase(&cat::MSG_StringEmpty), site, LogTypeWarning);

    LogItemFilter all(LogItemFilter::MatchAll);
    // A filter without patterns accepts everything in MatchAll mode and nothing in MatchAny mode.
    EXPECT_TRUE(all.matches(neither));
    all.add(patternA);
    all.add(patternB);
    EXPECT_TRUE(all.matches(both));
    // onlyA fits patternA but has another message than patternB, so MatchAll refuses it and
    // MatchAny accepts it below.
    EXPECT_FALSE(all.matches(onlyA));

    LogItemFilter any(LogItemFilter::MatchAny);
    EXPECT_FALSE(any.matches(both));
    any.add(patternA);
    any.add(patternB);
    EXPECT_TRUE(any.matches(onlyA));
    EXPECT_FALSE(any.matches(neither));

    LogItemFilter copy(any);
    EXPECT_TRUE(copy.matches(onlyA));

    // Mode 3 without patterns refuses the item, unlike an empty MatchAll filter.
    LogItemFilter other(3);
    EXPECT_FALSE(other.matches(both));
}

TEST(DebugOptions, FrameworkOptionsComeFirstAndStartOff)
{
    const auto& options = debugOptions();
    ASSERT_GE(options.size(), 7u);
    // The position is part of the check: the framework options keep fixed places at the front of
    // the list.
    EXPECT_EQ(options[3].description, u"Assert in log has a stack trace");
    // The option points to the flag itself, so switching it through the list changes what
    // Log::write sees.
    EXPECT_EQ(options[3].value, &debug::assertInLogHasStackTrace);
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(options[i].category, u"Debug");
    for (const auto& option : options)
        EXPECT_FALSE(*option.value) << std::string(option.description.begin(), option.description.end());
}

TEST(ExitFunctions, RegistrationKeepsOrderBounds)
{
    registerExitFunction([] {}, -3);
    registerExitFunction([] {}, 7);
    const ExitFunctions registered = exitFunctions();
    // The registry is shared by the whole process and may hold other functions, so only bounds are
    // checked and not exact values.
    EXPECT_LE(registered.lowestOrder, -3);
    EXPECT_GE(registered.highestOrder, 7);
    EXPECT_GE(registered.functions.size(), 2u);
}

} // namespace
