#pragma once
// The folders that the framework's programs share, and the archive layer's settings and
// shared constants. The secrets below are build settings (CMake cache entries
// KVR_ARCHIVE_KEY_MATERIAL, KVR_ARCHIVE_DERIVATION_VALUE and KVR_LOG_FILE_PASSWORD); every
// program that reads or writes the same archives must be built with the same values. They
// are read only through these functions and never logged.

#include "kvr/Namespaces.h"
#include "kvr/ProductVersion.h"
#include "kvr/base/permission/Permission.h"
#include "kvr/os/WindowsPath.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kvr::util {

// The user's documents folder; the folder need not exist. Raises when the system does not
// know the folder, so that nothing is ever placed at a drive root by mistake.
kvr::os::WindowsPath getDocumentsDirectory();

// The common application data folder joined with the module's folder name: the product's
// translated long display name for module 2, the maker's folder name for every other
// module. Does not create the folder. Raises when the system does not know the common
// application data folder. May be called from any thread.
kvr::os::WindowsPath getCommonDataDirectory(std::uint16_t moduleId);

// One byte per character of the text: the low 7 bits of the character.
std::vector<std::uint8_t> toAsciiBytes(const std::u16string& text);

// The maker's folder name of the common data directory.
const kvr::os::WindowsPath& makerFolderName();
// The product version of module 0, version 0.0.0.0, every other field 0.
const ProductVersion& emptyProductVersion();
// The path of the archive manifest entry.
const kvr::os::WindowsPath& manifestEntryPath();

// The key material from which the passwords of encrypted archives are derived.
const std::vector<std::uint8_t>& archiveKeyMaterial();
// The 32-bit value that the password derivation of encrypted archives mixes in.
std::uint32_t archiveDerivationValue();
// The password of saved log files.
const std::vector<std::uint8_t>& logFilePassword();

// The file-recovery permissions of the util library.
inline constexpr std::uint16_t permissionModuleUtil = static_cast<std::uint16_t>(ns::NS_kvr_util.moduleNumber);
inline constexpr std::uint16_t permissionGroupFileRecovery = 1;

namespace permission {

KVR_PERMISSION(RecoverFileTypeAmpUse, permissionModuleUtil, permissionGroupFileRecovery, 1,
               u"Recover File Type Amp Use");
KVR_PERMISSION(RecoverFileTypeAmpView, permissionModuleUtil, permissionGroupFileRecovery, 2,
               u"Recover File Type Amp View");
KVR_PERMISSION(RecoverFileTypeCalibUse, permissionModuleUtil, permissionGroupFileRecovery, 3,
               u"Recover File Type Calib Use");
KVR_PERMISSION(RecoverFileTypeCalibView, permissionModuleUtil, permissionGroupFileRecovery, 4,
               u"Recover File Type Calib View");
KVR_PERMISSION(RecoverFileTypeCmmUse, permissionModuleUtil, permissionGroupFileRecovery, 5,
               u"Recover File Type Cmm Use");
KVR_PERMISSION(RecoverFileTypeCmmView, permissionModuleUtil, permissionGroupFileRecovery, 6,
               u"Recover File Type Cmm View");

} // namespace permission

// The six file-recovery permissions, in number order.
inline constexpr const kvr::base::MetaPermission* fileRecoveryPermissions[] = {
    &permission::RecoverFileTypeAmpUse,  &permission::RecoverFileTypeAmpView,
    &permission::RecoverFileTypeCalibUse, &permission::RecoverFileTypeCalibView,
    &permission::RecoverFileTypeCmmUse,  &permission::RecoverFileTypeCmmView,
};

} // namespace kvr::util
