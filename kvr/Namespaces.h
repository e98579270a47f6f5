#pragma once
// The namespace records of the framework's message catalogues. The module number of a
// namespace is also the high half of its class UIDs and its factory id.

#include "kvr/Catalogue.h"

namespace kvr::ns {

inline constexpr MessageNamespaceEntry NS_kvr{1, "NS_kvr"};
inline constexpr MessageNamespaceEntry NS_kvr_base{2, "NS_kvr_base"};
inline constexpr MessageNamespaceEntry NS_kvr_math{5, "NS_kvr_math"};
inline constexpr MessageNamespaceEntry NS_kvr_geom{7, "NS_kvr_geom"};
inline constexpr MessageNamespaceEntry NS_kvr_mch_cmm{8, "NS_kvr_mch_cmm"};
inline constexpr MessageNamespaceEntry NS_kvr_ui_qt{10, "NS_kvr_ui_qt"};
inline constexpr MessageNamespaceEntry NS_kvr_dev{18, "NS_kvr_dev"};
inline constexpr MessageNamespaceEntry NS_kvr_dev_calib{29, "NS_kvr_dev_calib"};
inline constexpr MessageNamespaceEntry NS_kvr_ui_qt_base{35, "NS_kvr_ui_qt_base"};
inline constexpr MessageNamespaceEntry NS_kvr_util{36, "NS_kvr_util"};
inline constexpr MessageNamespaceEntry NS_kvr_xml{37, "NS_kvr_xml"};
inline constexpr MessageNamespaceEntry NS_kvr_os{48, "NS_kvr_os"};
inline constexpr MessageNamespaceEntry NS_kvr_app{50, "NS_kvr_app"};
inline constexpr MessageNamespaceEntry NS_kvr_app_install{52, "NS_kvr_app_install"};
inline constexpr MessageNamespaceEntry NS_kvr_app_installer{95, "NS_kvr_app_installer"};
inline constexpr MessageNamespaceEntry NS_kvr_os_win32_com{109, "NS_kvr_os_win32_com"};

} // namespace kvr::ns
