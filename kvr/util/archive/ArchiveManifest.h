#pragma once
// The manifest of an archive: the entry "__manifest__.xml" at its root, a stored value
// array recording when the archive was created and last written, which software and
// which data versions wrote it, and where it was saved.

#include "kvr/AnsiTime.h"
#include "kvr/ProductVersion.h"
#include "kvr/SoftwareModule.h"
#include "kvr/Vrm.h"
#include "kvr/base/data/ArraySupport.h"
#include "kvr/base/stream/Writer.h"
#include "kvr/base/version/ConversionHandler.h"
#include "kvr/os/WindowsPath.h"

#include <memory>
#include <string>
#include <vector>

namespace kvr::util {

// Times are stored as the decimal text of their seconds since 1970 (32-bit unsigned);
// older programs stored a packed local time as a UInt, which is still read.
class ArchiveManifest : public kvr::base::ArraySupport {
public:
    // The framework's current data version, written as "scdVersion".
    static constexpr Vrm currentDataVersion{1, 6, 2, 97};

    // Created and modified now; data version 0.81.0; the empty product version.
    ArchiveManifest();
    ArchiveManifest(const ArchiveManifest& other);
    ArchiveManifest& operator=(const ArchiveManifest& other);
    ~ArchiveManifest() override;

    void addToArray(kvr::base::Array& array) const override;
    // Raises the array's errors for a missing or mistyped required element ("creationTime",
    // "modificationTime", "modules", "dataVrm"); reads every data version unchanged.
    void fromArray(const kvr::base::Array& array, bool notify) override;
    // A text report, one item per line, each ended by CR LF.
    virtual void dump(kvr::base::Writer& writer) const;

    // The modules, built from the process's module table when absent.
    const std::vector<SoftwareModule>& getModules() const;
    // The data version becomes `version` when that is greater.
    void raiseDataVrm(const Vrm& version);
    // Modified now, the current data version, the process's product version, and the
    // module list rebuilt on next use.
    void prepareForWrite();

    void setSavePath(const kvr::os::WindowsPath& path) { savePath_ = path; }
    void setLastUpdate(const std::u16string& text) { lastUpdate_ = text; }
    const kvr::os::WindowsPath& getSavePath() const { return savePath_; }
    const std::u16string& getLastUpdate() const { return lastUpdate_; }
    const Vrm& getDataVrm() const { return dataVrm_; }
    const Vrm& getScdVersion() const { return scdVersion_; }
    const AnsiTime& getCreationTime() const { return creationTime_; }
    const AnsiTime& getModificationTime() const { return modificationTime_; }
    const ProductVersion& getUsedSoftware() const { return usedSoftware_; }

    // The packed local time of older manifests: bit 0 the daylight-saving flag, the rest
    // seconds, minutes, hours, days of 31-day months and 12-month years since 1970.
    static AnsiTime unpackLegacyTime(std::uint32_t packed);

private:
    AnsiTime creationTime_;
    AnsiTime modificationTime_;
    mutable std::unique_ptr<std::vector<SoftwareModule>> modules_;
    Vrm dataVrm_;
    Vrm scdVersion_;
    kvr::os::WindowsPath savePath_;
    std::u16string lastUpdate_;
    ProductVersion usedSoftware_;
};

// Takes a manifest as it is, whatever its data version: it never converts.
class ArchiveManifestConversionHandler : public kvr::base::ConversionHandler {
public:
    ArchiveManifestConversionHandler();
    Decision checkConversion(const Vrm& dataVersion, const Vrm& savedCurrentDataVersion) override;
};

} // namespace kvr::util
