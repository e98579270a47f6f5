#pragma once
// The keyword text form of the math values: tokens separated by one TAB, lines ended
// by CR LF, numbers written by the writer's encoder and read with '.' as decimal point.

#include "kvr/StringConverter.h"
#include "kvr/base/stream/TextReader.h"
#include "kvr/base/stream/Writer.h"

#include <string>

namespace kvr::math::detail {

inline constexpr char16_t tab = u'\t';
inline constexpr char16_t lineEnd[] = u"\r\n";

inline double toDouble(const std::u16string& token) { return StringConverter::wstringToDouble(token, false, u'.'); }

// The next line; "End of file reached." when the text has ended, instead of the
// empty line that a text ending in a line end yields once more.
inline std::u16string readLine(base::TextReader& reader)
{
    reader.isAtEnd();
    return reader.readLine();
}

// Writes the tokens of one line; end() closes it.
class KeywordLine {
public:
    explicit KeywordLine(base::TextWriter& writer) : writer_(writer) {}

    template <class T>
    KeywordLine& operator<<(const T& token)
    {
        if (!first_)
            writer_.write(tabText);
        first_ = false;
        writer_.write(token);
        return *this;
    }
    void end() { writer_.write(lineEnd); }

private:
    static constexpr char16_t tabText[] = u"\t";
    base::TextWriter& writer_;
    bool first_ = true;
};

} // namespace kvr::math::detail
