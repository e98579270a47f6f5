#pragma once
// The libraries the installer reads its script and earlier settings with, registered in
// the order their stored classes and data-version tables build on each other.

namespace kvr::app::installer {

// The install library, base, the OS library's stored classes, devices, calibration,
// maths and CMM, in this order. Leaves the transition registry open: the caller closes
// it with the check it needs. Call once per process.
void registerLibraries();

} // namespace kvr::app::installer
