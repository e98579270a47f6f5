#pragma once
// The keyword text form of the correction tables: tokens separated by one TAB, lines
// ended by CR LF, numbers written by the writer's encoder and read with '.' as decimal
// point, whatever the process locale.

#include "kvr/AnsiTime.h"
#include "kvr/StringConverter.h"
#include "kvr/base/stream/TextReader.h"
#include "kvr/base/stream/Writer.h"
#include "kvr/base/data/ValueConverter.h"

#include <cstdint>
#include <string>

namespace kvr::dev::calib::detail {

inline constexpr char16_t tab = u'\t';
inline constexpr char16_t tabText[] = u"\t";
inline constexpr char16_t lineEnd[] = u"\r\n";

inline double toDouble(const std::u16string& token) { return StringConverter::wstringToDouble(token, false, u'.'); }

// The next line; "End of file reached." once the text has ended (not the empty line that
// a text ending in a line end would yield once more).
inline std::u16string readLine(base::TextReader& reader)
{
    reader.isAtEnd();
    return reader.readLine();
}

inline void writeLine(base::TextWriter& writer, const std::u16string& text)
{
    writer.write(text);
    writer.write(lineEnd);
}

// A time's line: the keyword, the time's seconds, which must fit 32 bits, and the time as
// text. Both are taken on construction, so that a time that cannot be written fails
// before anything of its line is.
struct TimeLine {
    TimeLine(const char16_t* keyword, const AnsiTime& time)
        : keyword(keyword), seconds(base::ValueConverter::int64ToInt32(time.getTime(), false)),
          text(time.formatRaw(u"%Y-%m-%dT%H:%M:%S"))
    {}
    void write(base::Writer& writer) const { writer << keyword << tabText << seconds << tabText << text << lineEnd; }

    const char16_t* keyword;
    std::int32_t seconds;
    std::u16string text;
};

} // namespace kvr::dev::calib::detail
