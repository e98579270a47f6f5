#pragma once
// One shortcut of the install script: what it starts, how it looks, and the folders
// it is created in.

#include "kvr/app/install/InstallTargets.h"
#include "kvr/os/WindowsPath.h"

#include <vector>

namespace kvr::app::install {

// Where a shortcut destination lies, judged by the directory variable it begins with.
enum class ShortcutDestinationKind {
    Desktop,    // "$${DESKTOP}", "$${COMMON_DESKTOP}"
    Programs,   // the program group: "$${PROGRAMS}", "$${COMMON_PROGRAMS}"
    StartMenu,  // "$${STARTMENU}", "$${COMMON_STARTMENU}"
    Other,
};

ShortcutDestinationKind getShortcutDestinationKind(const std::u16string& destination);

class InstallLink : public InstallTargets {
public:
    static constexpr Uid uid = 0x340001;

    InstallLink() = default;

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || InstallTargets::isOfType(u); }
    std::u16string getTypeName() const override { return u"InstallLink"; }
    // Records are never copied: no duplicate.
    base::SmartPointer<base::Storable> duplicate() const override;

    // The shortcut file's name without ".lnk".
    std::u16string getName() const { return name_; }
    std::u16string getDescription() const { return description_; }
    std::u16string getArguments() const { return arguments_; }
    const os::WindowsPath& getFile() const { return file_; }
    const os::WindowsPath& getWorkingDirectory() const { return workingDirectory_; }
    const os::WindowsPath& getIconFile() const { return iconFile_; }
    std::uint32_t getIconIndex() const { return iconIndex_; }
    // In script order, duplicates kept.
    const std::vector<std::u16string>& getDestinations() const { return destinations_; }

    // The first destination of the kind, or an empty text.
    std::u16string getProgramsDestination() const;
    std::u16string getDesktopDestination() const;
    std::u16string getStartMenuDestination() const;
    bool programsDestinationExists() const { return !getProgramsDestination().empty(); }
    bool desktopDestinationExists() const { return !getDesktopDestination().empty(); }
    bool startMenuDestinationExists() const { return !getStartMenuDestination().empty(); }
    // Adds 1 to the counter of the kind of every destination.
    void countDestinations(int& programs, int& desktop, int& startMenu, int& other) const;

    // The keys in alphabetical order; "destinations" is an array of texts without
    // identifiers.
    void addToArray(base::Array& array) const override;
    // The same keys, each required; the destinations replace the held list.
    void fromArray(const base::Array& array, bool notify) override;
    // "name" and "file" required, the other texts optional; "destinations" separated
    // by ",".
    void readDescription(const base::Array& array) override;

private:
    std::u16string firstDestinationOf(ShortcutDestinationKind kind) const;

    std::u16string name_;
    std::u16string description_;
    os::WindowsPath file_;
    std::u16string arguments_;
    os::WindowsPath workingDirectory_;
    os::WindowsPath iconFile_;
    std::uint32_t iconIndex_ = 0;
    std::vector<std::u16string> destinations_;
};

} // namespace kvr::app::install
