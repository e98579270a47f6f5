#pragma once
// The process-wide switches of the component layer. Shortcuts are written by our own
// code, so there is no component runtime to start: what remains is the bookkeeping
// the callers rely on (initialised once, security set at most once).

namespace kvr::os::win32::com {

// Sets the initialised flag once per process (under a lock) and registers
// `uninitializeCom` with the process's exit functions.
void initializeCom();
void uninitializeCom();
bool isComInitialized();

// True; only the first call (unless a shell link was made before) counts as setting
// the security, later calls return at once.
bool initializeComSecurity();
void markComSecurityInitialized();
bool isComSecurityInitialized();

} // namespace kvr::os::win32::com
