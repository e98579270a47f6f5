// The one source of each kvr_pch_<n> target (cmake/KvrTargets.cmake): compiling it
// builds the precompiled header that the targets of one header list and flag set share.
