#pragma once
// One payload file of the install script: the entry of the appended archive and the
// destination template it is installed at.

#include "kvr/app/install/InstallTargets.h"
#include "kvr/os/WindowsPath.h"

namespace kvr::app::install {

class InstallFile : public InstallTargets {
public:
    static constexpr Uid uid = 0x340002;
    // The attributes value that makes the installed file read-only; the description
    // reader stores writableAttributes for every other file.
    static constexpr std::int32_t readOnlyAttributes = 2;
    static constexpr std::int32_t writableAttributes = 8;

    InstallFile() = default;

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || InstallTargets::isOfType(u); }
    std::u16string getTypeName() const override { return u"InstallFile"; }
    // Records are never copied: no duplicate.
    base::SmartPointer<base::Storable> duplicate() const override;

    // The entry's path in the archive, "\" between folder and file names.
    const os::WindowsPath& getSource() const { return source_; }
    // A path template with directory variables, the file name included.
    std::u16string getDestination() const { return destination_; }
    std::int32_t getAttributes() const { return attributes_; }
    bool isReadOnly() const { return attributes_ == readOnlyAttributes; }

    // "source" (the path text), "destination", "attributes" (Int).
    void addToArray(base::Array& array) const override;
    // The same keys, each required.
    void fromArray(const base::Array& array, bool notify) override;
    // "source", "destination" and "attributes" as texts, all required; attributes
    // holding the letter "r" make the file read-only.
    void readDescription(const base::Array& array) override;

private:
    os::WindowsPath source_;
    std::u16string destination_;
    std::int32_t attributes_ = 0;
};

} // namespace kvr::app::install
