/*
 * Holds a path resolved against a provider's base directory in memory and relative to it in stored
 * data. Reading and provider changes both go through setPath, so a relative path read before a
 * provider is installed stays relative until setPathProvider resolves it.
 */
#include "kvr/os/StorableWindowsPath.h"

#include "kvr/base/data/Array.h"

namespace kvr::base {

namespace {
constexpr char16_t pathKey[] = u"path";
}

bool StorableWindowsPath::setPath(const os::WindowsPath& path)
{
    if (provider_ && !path.isEmpty() && !path.isAbsolute()) {
        // Built in a local first: setPathProvider passes path_ itself, so `path` may be the very
        // member assigned below.
        os::WindowsPath resolved = provider_->getBasePath() / path;
        resolved.normalize();
        path_ = resolved;
        return true;
    }
    if (&path != &path_)
        path_ = path;
    return false;
}

bool StorableWindowsPath::setPathProvider(const SmartPointer<PathProvider>& provider)
{
    if (provider.get() != provider_.get())
        provider_ = provider;
    return setPath(path_);
}

int StorableWindowsPath::compare(const Storable& other) const
{
    if (!other.isOfType(uid))
        return Storable::compare(other);
    const int order = path_.compare(downcast<const StorableWindowsPath>(&other)->path_.toWString());
    return order == 0 ? 0 : (order < 0 ? -2 : 2);
}

SmartPointer<Storable> StorableWindowsPath::duplicate() const
{
    return makeSmartPointer<StorableWindowsPath>(*this);
}

void StorableWindowsPath::addToArray(Array& array) const
{
    // A copy is made relative, so the held path stays absolute.
    os::WindowsPath written = path_;
    if (provider_ && path_.isAbsolute())
        written.makeRelative(provider_->getBasePath(), false);
    array.addWString(pathKey, written.toWString(), Iid::silent());
}

void StorableWindowsPath::fromArray(const Array& array, bool)
{
    setPath(os::WindowsPath(array.getWString(pathKey)));
}

} // namespace kvr::base
