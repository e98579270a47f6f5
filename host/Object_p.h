#pragma once
// The object a resolved path names, held open (O_PATH) so that its mode, times,
// extended attributes and access lists are read and written on that very object,
// whatever happens to its name meanwhile. Calls that take only a path reach it
// through the descriptor's own name in /proc.

#include "host/Paths.h"

#include <fcntl.h>
#include <string>
#include <sys/stat.h>

namespace host::detail {

// The name in /proc of what a descriptor holds open: a path that leads to that very
// object, whatever has become of its own names.
inline std::string descriptorPath(int descriptor) { return "/proc/self/fd/" + std::to_string(descriptor); }
// Where the object a descriptor holds lies now, as the kernel names it; to name it in
// errors only.
std::string heldLocation(int descriptor);
// The entry `name` of an open folder in a sentence: where it lies now, as a Windows
// path in quotes.
std::u16string quotedEntry(const OpenFolder& folder, const std::string& name);

// O_NOFOLLOW where the path's policy follows no link at the object, else 0: for every
// open of the object.
inline int noFollowAtObject(const HostPath& resolved) { return resolved.followsLinks() ? 0 : O_NOFOLLOW; }
// Whether the object, a symbolic link when `isLink`, is one that the path's policy does
// not follow: then the last error names it where it lies (refuseLink).
bool refusesLink(const HostPath& resolved, bool isLink);

class HeldObject {
public:
    HeldObject() = default;
    HeldObject(const HeldObject&) = delete;
    HeldObject& operator=(const HeldObject&) = delete;
    ~HeldObject();

    // Opens what `resolved` names. A symbolic link is followed only where `follow` is
    // set and the path does not lie below the shared folder; a link that is not
    // followed is refused (ErrorCantResolveFilename). False with the last error set.
    bool open(const HostPath& resolved, bool follow);

    int descriptor() const { return descriptor_; }
    // A path that names the held object itself.
    const char* path() const { return objectPath_.c_str(); }
    const struct stat& status() const { return status_; }

private:
    int descriptor_ = -1;
    struct stat status_ {};
    std::string objectPath_;
};

} // namespace host::detail
