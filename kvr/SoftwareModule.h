#pragma once
// The software modules of the product line: the process-wide table of their
// numbers, names, versions, parents and active flags.

#include "kvr/AutoPointer.h"
#include "kvr/Vrm.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace kvr {

inline constexpr std::uint16_t measuringProductModuleId = 2;
inline constexpr std::uint16_t installerModuleId = 4;

class SoftwareModule {
public:
    SoftwareModule() = default;
    SoftwareModule(std::uint16_t id, const Vrm& version) : id_(id), version_(version) {}
    SoftwareModule(const SoftwareModule&) = default;
    SoftwareModule& operator=(const SoftwareModule&) = default;
    virtual ~SoftwareModule() = default;

    std::uint16_t getId() const { return id_; }
    const Vrm& getVersion() const { return version_; }

    // "<short name>: <version display text at level>", marked as not to be translated.
    std::u16string toWString(int level) const;

    friend bool operator==(const SoftwareModule& a, const SoftwareModule& b)
    {
        return a.id_ == b.id_ && a.version_ == b.version_;
    }

private:
    std::uint16_t id_ = 0;
    Vrm version_;
};

class SoftwareModuleEntry {
public:
    // A top-level module names itself as parent.
    SoftwareModuleEntry(const SoftwareModule& module, std::u16string shortName, std::u16string longName,
                        std::uint16_t parentId)
        : module_(module), shortName_(std::move(shortName)), longName_(std::move(longName)), parentId_(parentId)
    {
    }
    SoftwareModuleEntry(const SoftwareModuleEntry& other)
        : SoftwareModuleEntry(other.module_, other.shortName_, other.longName_, other.parentId_)
    {
    }

    const SoftwareModule& getModule() const { return module_; }
    const std::u16string& getShortName() const { return shortName_; }
    // A name that begins with the developer-text marker is shown untranslated.
    const std::u16string& getLongName() const { return longName_; }
    std::uint16_t getParentId() const { return parentId_; }
    bool isActive() const { return active_.load(std::memory_order_relaxed); }
    void setActive(bool active) const { active_.store(active, std::memory_order_relaxed); }

private:
    SoftwareModule module_;
    std::u16string shortName_;
    std::u16string longName_;
    std::uint16_t parentId_;
    mutable std::atomic<bool> active_ = false;
};

// The entry of a module, or the default entry (0, 0.0.0, "Unknown").
const SoftwareModuleEntry& getSoftwareModuleEntry(std::uint16_t id);
const SoftwareModule& getSoftwareModule(std::uint16_t id);
const Vrm& getSoftwareModuleVersion(std::uint16_t id);
const std::u16string& getSoftwareModuleShortName(std::uint16_t id);
const std::u16string& getSoftwareModuleLongName(std::uint16_t id);
// On the default entry for a number that is not in the table.
void setSoftwareModuleActive(std::uint16_t id, bool active);

// Copies, in table order, of the modules whose parent is parentId (a top-level
// module is among its own sub-modules), of all modules, and of the active ones.
AutoPointer<std::vector<SoftwareModule>> getSubModules(std::uint16_t parentId);
AutoPointer<std::vector<SoftwareModule>> getAllSoftwareModules();
AutoPointer<std::vector<SoftwareModule>> getActiveSoftwareModules();

} // namespace kvr
