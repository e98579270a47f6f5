#pragma once
// Time stamps in seconds since 1970-01-01 00:00:00 UTC, with local calendar fields.

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

namespace kvr {

// Held as a 64-bit count in memory, so that times after 2038 work; a negative
// value marks an invalid time. Texts never depend on the process locale: the
// date and time patterns are those of the "C" locale.
class AnsiTime {
public:
    // The current time.
    AnsiTime();
    explicit AnsiTime(std::int64_t seconds) : time_(seconds) {}
    // Copies only the seconds; the calendar cache is never shared.
    AnsiTime(const AnsiTime& other) : time_(other.time_) {}
    AnsiTime& operator=(const AnsiTime& other);

    bool isValid() const { return time_ >= 0; }
    void setInvalid();
    void setTime(std::int64_t seconds);
    std::int64_t getTime() const { return time_; }
    // Negative, 0 or positive as this time is before, equal to or after the other.
    std::int64_t compare(const AnsiTime& other) const { return time_ - other.time_; }
    // Seconds from this time to the other; 0 unless both are valid.
    std::int64_t secondsTo(const AnsiTime& other) const;

    // Builds the local calendar fields; raises "The date is not valid." for an invalid time.
    void split() const;
    bool hasCalendarCache() const { return parts_.has_value(); }

    int getYear() const;
    int getMonth() const; // 1..12
    int getDay() const;   // 1..31
    int getHour() const;
    int getMinute() const;
    int getSecond() const;

    void addDays(int days);
    void addMinutes(int minutes);
    void set(int hour, int minute, int second, int year, int month, int day);

    // strftime pattern applied to the local time; "---" for an invalid time.
    std::u16string formatRaw(const std::u16string& pattern) const;
    // The pattern is translated first; the result is marked as not to be translated,
    // or "Invalid time".
    std::u16string format(const std::u16string& pattern) const;
    std::u16string toDateWString() const;
    std::u16string toTimeWString() const;
    std::u16string toIsoWString() const;
    std::u16string toDisplayWString() const;

private:
    void normalizeFrom(std::tm fields);

    std::int64_t time_;
    mutable std::optional<std::tm> parts_;
};

} // namespace kvr
