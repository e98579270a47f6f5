#pragma once
// A parser's report of a warning or an error: its message and where it happened.

#include <cstdint>
#include <string>

namespace kvr::xml {

class ParseInfo {
public:
    ParseInfo() = default;
    ParseInfo(std::u16string message, std::int32_t column, std::int32_t line, std::u16string publicId,
              std::u16string systemId)
        : message(std::move(message)), column(column), line(line), publicId(std::move(publicId)),
          systemId(std::move(systemId))
    {
    }
    virtual ~ParseInfo() = default;

    // One line ("\n"-ended) per field that is known; "There is no information
    // available.\n" when none is.
    std::u16string toWString() const;

    std::u16string message;
    // Negative when the parser gives none.
    std::int32_t column = -1;
    std::int32_t line = -1;
    std::u16string publicId;
    std::u16string systemId;
};

} // namespace kvr::xml
