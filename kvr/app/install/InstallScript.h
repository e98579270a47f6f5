#pragma once
// The install script, read from the entry "__info__" of the archive appended to the
// installer: the module installed, the default installation directory, the agreement,
// the payload files and shortcuts, the window caption and whether the settings of
// earlier installations may be taken over.

#include "kvr/app/install/InstallFile.h"
#include "kvr/app/install/InstallLink.h"
#include "kvr/base/pointer/SmartPointer.h"

namespace kvr::app::install {

class InstallScript : public base::Storable {
public:
    static constexpr Uid uid = 0x340004;

    // Module 0, empty texts and paths, no records.
    InstallScript();
    ~InstallScript() override;

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || Storable::isOfType(u); }
    std::u16string getTypeName() const override { return u"InstallScript"; }
    // Scripts are never copied: no duplicate.
    base::SmartPointer<base::Storable> duplicate() const override;

    std::int32_t getModuleId() const { return moduleId_; }
    // A template with directory variables; empty for the module's default directory.
    const os::WindowsPath& getDirectory() const { return directory_; }
    // Empty when the installer shows no agreement.
    const std::u16string& getAgreement() const { return agreement_; }
    bool hasAgreement() const { return !agreement_.empty(); }
    std::u16string getCaption() const { return caption_; }
    bool isUpgradeEnabled() const { return enableUpgradeVornScenarios_; }

    // The records as read: every element holds an InstallFile, respectively an
    // InstallLink. Of two files with the same source the first counts.
    base::SmartPointer<base::Array> getFiles() const;
    base::SmartPointer<base::Array> getLinks() const;
    std::uint32_t getFileCount() const;
    std::uint32_t getLinkCount() const;
    base::SmartPointer<InstallFile> getFile(std::uint32_t index) const;
    base::SmartPointer<InstallLink> getLink(std::uint32_t index) const;

    // Adds the destination counts of every link to the counters.
    void countShortcutDestinations(int& programs, int& desktop, int& startMenu, int& other) const;
    // Some link has a destination.
    bool hasShortcuts() const;

    // "moduleId", "agreement", "directory", "files", "links", "caption",
    // "enableUpgradeVornScenarios"; the records as stored objects.
    void addToArray(base::Array& array) const override;
    // The same keys, each required. The record arrays are kept as they are, after every
    // element was checked to hold a record of the right class. A failure leaves the
    // script unchanged.
    void fromArray(const base::Array& array, bool notify) override;

private:
    std::int32_t moduleId_ = 0;
    os::WindowsPath directory_;
    std::u16string agreement_;
    std::u16string caption_;
    base::SmartPointer<base::Array> files_;
    base::SmartPointer<base::Array> links_;
    bool enableUpgradeVornScenarios_ = false;
};

} // namespace kvr::app::install
