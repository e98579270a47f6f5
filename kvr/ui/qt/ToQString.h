#pragma once
// The framework's wide strings as Qt strings (the same UTF-16 code units).

#include <QString>

#include <string>

namespace kvr::ui::qt {

inline QString toQString(const std::u16string& text)
{
    return QString::fromStdU16String(text);
}

} // namespace kvr::ui::qt
