/*
 * Packs the components into one number and pads it to six digits, so blue alone gives #0000FF.
 */
#include "kvr/base/settings/Color.h"

#include "kvr/StringConverter.h"

namespace kvr::base {

std::u16string Color::toHexText() const
{
    return StringConverter::formatString(u"#%1", StringConverter::uintToHexWString(
                                                     static_cast<std::uint32_t>(toNumber()), true, 6));
}

} // namespace kvr::base
