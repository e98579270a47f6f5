#pragma once
// A stored file-system path. With a path provider the path is held absolute and
// stored relative to the provider's base directory, so that stored data moves with
// its directory.

#include "kvr/base/data/Storable.h"
#include "kvr/os/PathProvider.h"
#include "kvr/os/WindowsPath.h"

namespace kvr::base {

class StorableWindowsPath : public Storable {
public:
    static constexpr Uid uid = 0x20012;

    // An empty path without provider.
    StorableWindowsPath() = default;
    explicit StorableWindowsPath(const os::WindowsPath& path) { setPath(path); }
    // The path and the provider are shared with the copy.
    StorableWindowsPath(const StorableWindowsPath& other) = default;

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || Storable::isOfType(u); }
    std::u16string getTypeName() const override { return u"StorableWindowsPath"; }

    const os::WindowsPath& getPath() const { return path_; }
    os::WindowsPath& getPath() { return path_; }
    // With a provider, a relative path that is not empty becomes the provider's base
    // directory joined with it and normalised; the answer is then true. Otherwise the
    // path is taken as it is and the answer is false.
    bool setPath(const os::WindowsPath& path);
    // Installs the provider (none for an empty pointer, or for a provider that is
    // being destroyed) and resolves the held path again; answers what setPath answers.
    virtual bool setPathProvider(const SmartPointer<PathProvider>& provider);
    virtual SmartPointer<PathProvider> getPathProvider() const { return provider_; }

    // Another stored path by the case-insensitive order of the texts (0, -2, +2); any
    // other stored object by identity.
    int compare(const Storable& other) const override;
    SmartPointer<Storable> duplicate() const override;
    // One wide-string element "path": relative to the provider's base directory when the
    // path is absolute and a provider is set (a path on another drive stays absolute).
    void addToArray(Array& array) const override;
    // Reads the element "path" and sets it; `notify` is not used.
    void fromArray(const Array& array, bool notify) override;

private:
    // Declared first, destroyed last: the provider reference goes before the path.
    os::WindowsPath path_;
    SmartPointer<PathProvider> provider_;
};

} // namespace kvr::base
