/*
 * Keeps a time as seconds and derives local calendar fields from it on demand. split() fills the
 * cache that the getters and the formatting methods read, and setTime() empties it, so the two
 * never disagree. Calendar changes copy the cached fields, alter them and let normalizeFrom() turn
 * them back into seconds. Field access and calendar changes throw for an invalid time, whereas the
 * text methods return a fixed placeholder.
 */
#include "kvr/AnsiTime.h"

#include "kvr/Exception.h"
#include "kvr/Messages.h"
#include "kvr/StringConverter.h"
#include "kvr/Translation.h"

#include <array>
#include <locale.h>

namespace kvr {
namespace {

constexpr char16_t invalidTimeText[] = u"Invalid time";

locale_t cLocale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t{});
    return locale;
}

// strftime in the "C" locale; the pattern and the result are UTF-8 on the way through.
std::u16string formatTm(const std::u16string& pattern, const std::tm& fields)
{
    if (pattern.empty())
        return {};
    const std::string narrowPattern = StringConverter::toUtf8(pattern);
    std::array<char, 1024> buffer{};
    // strftime_l returns 0 when the result and its terminator do not fit the buffer; the text is
    // then empty and the buffer's content is not used.
    const std::size_t length = strftime_l(buffer.data(), buffer.size(), narrowPattern.c_str(), &fields, cLocale());
    return StringConverter::fromUtf8(std::string_view(buffer.data(), length));
}

} // namespace

AnsiTime::AnsiTime() : time_(static_cast<std::int64_t>(std::time(nullptr))) {}

AnsiTime& AnsiTime::operator=(const AnsiTime& other)
{
    time_ = other.time_;
    parts_.reset();
    return *this;
}

void AnsiTime::setInvalid() { setTime(-1); }

void AnsiTime::setTime(std::int64_t seconds)
{
    time_ = seconds;
    parts_.reset();
}

std::int64_t AnsiTime::secondsTo(const AnsiTime& other) const
{
    return isValid() && other.isValid() ? other.time_ - time_ : 0;
}

void AnsiTime::split() const
{
    if (parts_)
        return;
    std::tm fields{};
    const std::time_t t = static_cast<std::time_t>(time_);
    if (time_ < 0 || !localtime_r(&t, &fields))
        throw Exception(LogTextBase(&cat::MSG_DateNotValid), KVR_SITE(cat::FNC_split, cat::CLS_AnsiTime));
    fields.tm_isdst = -1;
    parts_ = fields;
}

// The comma runs split() before parts_ is read. tm_year counts from 1900 and tm_mon from 0, so
// March 2024 is stored as 124 and 2.
int AnsiTime::getYear() const { return split(), parts_->tm_year + 1900; }
int AnsiTime::getMonth() const { return split(), parts_->tm_mon + 1; }
int AnsiTime::getDay() const { return split(), parts_->tm_mday; }
int AnsiTime::getHour() const { return split(), parts_->tm_hour; }
int AnsiTime::getMinute() const { return split(), parts_->tm_min; }
int AnsiTime::getSecond() const { return split(), parts_->tm_sec; }

void AnsiTime::normalizeFrom(std::tm fields)
{
    // -1 lets mktime decide whether daylight saving time applies to the new date, so addDays
    // normally keeps the hour of the day across a clock change.
    fields.tm_isdst = -1;
    const std::time_t t = std::mktime(&fields);
    // A date before the epoch gives a negative count, which isValid() also treats as invalid.
    setTime(t == static_cast<std::time_t>(-1) ? -1 : static_cast<std::int64_t>(t));
}

void AnsiTime::addDays(int days)
{
    split();
    std::tm fields = *parts_;
    // The day may leave its month: 31 January plus 1 is day 32, which mktime turns into 1
    // February. Negative counts move back.
    fields.tm_mday += days;
    normalizeFrom(fields);
}

void AnsiTime::addMinutes(int minutes)
{
    split();
    std::tm fields = *parts_;
    fields.tm_min += minutes;
    normalizeFrom(fields);
}

void AnsiTime::set(int hour, int minute, int second, int year, int month, int day)
{
    split();
    std::tm fields = *parts_;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    normalizeFrom(fields);
}

std::u16string AnsiTime::formatRaw(const std::u16string& pattern) const
{
    if (!isValid())
        return u"---";
    split();
    return formatTm(pattern, *parts_);
}

std::u16string AnsiTime::format(const std::u16string& pattern) const
{
    if (!isValid())
        return invalidTimeText;
    return markDeveloperText(formatRaw(tr(pattern)));
}

std::u16string AnsiTime::toDateWString() const
{
    if (!isValid())
        return invalidTimeText;
    split();
    return markDeveloperText(formatTm(u"%x", *parts_));
}

std::u16string AnsiTime::toTimeWString() const
{
    if (!isValid())
        return invalidTimeText;
    split();
    return markDeveloperText(formatTm(u"%X", *parts_));
}

std::u16string AnsiTime::toIsoWString() const
{
    // The mark keeps the pattern from being translated. The result is local time without a zone
    // offset, such as 2024-03-05T07:08:09.
    return format(markDeveloperText(u"%Y-%m-%dT%H:%M:%S"));
}

std::u16string AnsiTime::toDisplayWString() const
{
    if (!isValid())
        return invalidTimeText;
    // Both parts arrive marked, so each passes through tr() before they are joined and marked as
    // one text, such as 03/05/24 07:08:09.
    return markDeveloperText(tr(toDateWString()) + u" " + tr(toTimeWString()));
}

} // namespace kvr
