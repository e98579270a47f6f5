#pragma once
// The framework's wide strings as Qt strings (the same UTF-16 code units).

#include <QString>

#include <string>

namespace kvr::ui::qt {

// An empty text gives the null QString, as the GUI library's defaults are.
inline QString toQString(const std::u16string& text)
{
    return text.empty() ? QString() : QString::fromStdU16String(text);
}

} // namespace kvr::ui::qt
