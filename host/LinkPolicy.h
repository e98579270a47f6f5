#pragma once
// Which symbolic links the resolution of a path follows. A type alone, so that the OS
// layer's callers name the same policy without reaching the host's functions.

namespace host {

// Which symbolic links the resolution of a path follows, on the way and at the object.
enum class LinkPolicy {
    // The administrator's own paths: every link on the way; a link at the object is
    // left to the operation, which follows it or acts on the link itself.
    Follow,
    // A path that outside input names: a link is followed only when it and its folder
    // belong to the user the process runs as (or to root) and no one else may write
    // that folder. Any other link fails the resolution on the way, and is refused at
    // the object.
    TrustedOnly,
    // No link at all, on the way or at the object. Forced below the shared folder,
    // whatever the caller asks.
    None,
};

} // namespace host
