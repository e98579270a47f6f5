/*
 * Builds the payload archive's password as bytes from a text setting compiled into the program.
 */
#include "kvr/app/install/InstallLibrary.h"

#include "kvr/app/install/ArchivePasswordSetting_p.h"

#include <string_view>

namespace kvr::app::install {

std::vector<std::uint8_t> getArchivePassword()
{
    std::vector<std::uint8_t> password;
    // sizeof counts the terminating zero, which the view leaves out.
    password.reserve(sizeof detail::archivePasswordSetting - 1);
    for (const char c : std::string_view(detail::archivePasswordSetting))
        password.push_back(static_cast<std::uint8_t>(c & 0x7F));
    return password;
}

} // namespace kvr::app::install
