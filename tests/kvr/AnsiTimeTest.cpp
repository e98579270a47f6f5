/*
 * Exercises AnsiTime through local calendar fields, arithmetic in days and minutes, and text
 * output. The fixture swaps the process time zone for a fixed rule before a test body runs and
 * puts the old one back afterwards, so the expected hours hold on any machine. Results marked as
 * developer text go through kvr::tr before they are compared with plain literals.
 */
#include "kvr/AnsiTime.h"
#include "kvr/Exception.h"
#include "kvr/Translation.h"
#include "kvr/Messages.h"

#include "support/Raises.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <ctime>

namespace {

using kvr::AnsiTime;

// Central European time, fixed by a POSIX rule so that no time-zone database is needed.
class AnsiTimeInFixedZone : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The old value is copied into a string, because the pointer from getenv may no longer be
        // valid after setenv.
        const char* tz = std::getenv("TZ");
        saved_ = tz ? std::optional<std::string>(tz) : std::nullopt;
        // POSIX counts offsets west of Greenwich, so CET-1 means UTC+1. Summer time runs from the
        // last Sunday of March to the last Sunday of October.
        setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
        tzset();
    }
    void TearDown() override
    {
        // An unset TZ and an empty one mean different things, hence the optional.
        if (saved_)
            setenv("TZ", saved_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

    static AnsiTime local(int year, int month, int day, int hour, int minute, int second)
    {
        AnsiTime t(0);
        t.set(hour, minute, second, year, month, day);
        return t;
    }

private:
    std::optional<std::string> saved_;
};

TEST_F(AnsiTimeInFixedZone, InvalidTimeTexts)
{
    // -1 marks an invalid time: field getters raise, while the text functions return fixed texts.
    AnsiTime t(-1);
    EXPECT_FALSE(t.isValid());
    EXPECT_TRUE(testsupport::raises([&] { t.getYear(); }, kvr::cat::MSG_DateNotValid));
    const auto month = testsupport::raisedBy([&] { t.getMonth(); });
    ASSERT_TRUE(month);
    EXPECT_EQ(month->getReason(), u"The date is not valid.");
    EXPECT_EQ(t.toIsoWString(), u"Invalid time");
    EXPECT_EQ(t.toDisplayWString(), u"Invalid time");
    EXPECT_EQ(t.formatRaw(u"%Y"), u"---");
}

TEST_F(AnsiTimeInFixedZone, EpochInLocalTime)
{
    AnsiTime t(0);
    EXPECT_TRUE(t.isValid());
    // Midnight UTC is one o'clock in the fixed zone.
    EXPECT_EQ(kvr::tr(t.toIsoWString()), u"1970-01-01T01:00:00");
    EXPECT_EQ(t.toIsoWString().front(), kvr::developerTextMarker);
    EXPECT_EQ(kvr::tr(t.toDisplayWString()), u"01/01/70 01:00:00");
}

TEST_F(AnsiTimeInFixedZone, CalendarArithmetic)
{
    AnsiTime t = local(2013, 1, 31, 12, 0, 0);
    t.addDays(1);
    EXPECT_EQ(t.getMonth(), 2);
    EXPECT_EQ(t.getDay(), 1);

    AnsiTime midnight = local(2013, 3, 1, 0, 0, 0);
    midnight.addMinutes(-1);
    EXPECT_EQ(midnight.getDay(), 28);
    EXPECT_EQ(midnight.getMonth(), 2);
    EXPECT_EQ(midnight.getHour(), 23);
    EXPECT_EQ(midnight.getMinute(), 59);

    // Across the change to summer time a day is 23 hours long.
    AnsiTime beforeSwitch = local(2013, 3, 30, 12, 0, 0);
    AnsiTime afterSwitch = beforeSwitch;
    afterSwitch.addDays(1);
    EXPECT_EQ(afterSwitch.getHour(), 12);
    // Noon on 30 March is 11:00 UTC and noon on 31 March is 10:00 UTC, so addDays keeps the wall
    // clock and does not add 86400 seconds.
    EXPECT_EQ(beforeSwitch.secondsTo(afterSwitch), 23 * 3600);

    AnsiTime t2 = local(2013, 5, 7, 14, 3, 9);
    EXPECT_EQ(kvr::tr(t2.toIsoWString()), u"2013-05-07T14:03:09");
    EXPECT_EQ(kvr::tr(t2.toDateWString()), u"05/07/13");
    EXPECT_EQ(kvr::tr(t2.toTimeWString()), u"14:03:09");
    EXPECT_EQ(kvr::tr(t2.format(u"%d.%m.%Y")), u"07.05.2013");
}

TEST_F(AnsiTimeInFixedZone, TimesAfter2038)
{
    AnsiTime t = local(2040, 6, 1, 8, 30, 0);
    EXPECT_GT(t.getTime(), 2147483647LL);
    EXPECT_EQ(t.getYear(), 2040);
    EXPECT_EQ(kvr::tr(t.toIsoWString()), u"2040-06-01T08:30:00");
}

TEST_F(AnsiTimeInFixedZone, CacheBelongsToItsObject)
{
    AnsiTime a(86400);
    // Reading a field fills the cache; copying or assigning leaves the target without one.
    EXPECT_EQ(a.getDay(), 2);
    EXPECT_TRUE(a.hasCalendarCache());
    AnsiTime b(a);
    EXPECT_FALSE(b.hasCalendarCache());
    a = AnsiTime(0);
    EXPECT_FALSE(a.hasCalendarCache());
    EXPECT_EQ(a.getDay(), 1);
    a.addDays(3);
    EXPECT_EQ(a.getDay(), 4);
    // Here a is at 259200 and b at 86400.
    EXPECT_LT(a.compare(b), 0 + 3 * 86400);
    // An invalid start gives 0, not the difference 259201.
    EXPECT_EQ(AnsiTime(-1).secondsTo(a), 0);
    a.setInvalid();
    EXPECT_EQ(a.getTime(), -1);
}

} // namespace
