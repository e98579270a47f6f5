#pragma once
// The keyword text form of the correction tables: tokens separated by one TAB, lines
// ended by CR LF, numbers written by the writer's encoder and read with '.' as decimal
// point, whatever the process locale.

#include "kvr/StringConverter.h"
#include "kvr/base/stream/TextReader.h"
#include "kvr/base/stream/Writer.h"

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

} // namespace kvr::dev::calib::detail
