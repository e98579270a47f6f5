#pragma once
// The calibrations of the older model: one that keeps a calibration table in the file
// "data.bin" beside its properties, and one that changes nothing and stores nothing.

#include "kvr/dev/PropertiesCtm.h"
#include "kvr/dev/calib/Calibration.h"
#include "kvr/dev/calib/tables/CalibrationTable.h"

namespace kvr::dev::calib {

// The properties of a compatible calibration: "Data" holds "path" (the data file
// relative to the base path) and "isText" (the file is the keyword text form).
class CompatibleCalibrationCtm : public PropertiesCtm {
public:
    static constexpr Uid uid = 0x1D0004;

    CompatibleCalibrationCtm() = default;
    CompatibleCalibrationCtm(const CompatibleCalibrationCtm& source, base::CloneOptions& options)
        : PropertiesCtm(source, options)
    {
    }

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || PropertiesCtm::isOfType(u); }
    std::u16string getTypeName() const override { return u"CompatibleCalibrationCtm"; }

protected:
    void cloneDerived(base::SmartPointer<base::Array>& copy, base::CloneContext& context) const override;
};

class CompatibleCalibration : public Calibration {
public:
    static constexpr Uid uid = 0x1D0002;
    static constexpr char16_t dataFileName[] = u"data.bin";

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || Calibration::isOfType(u); }
    std::u16string getTypeName() const override { return u"CompatibleCalibration"; }

    // The table as a binary file "data.bin" below the base path; properties naming it.
    base::SmartPointer<PropertiesCtm> store(util::Archive& archive, const os::WindowsPath& basePath) const override;
    // Reads the file into the table, which keeps what the file does not hold. Properties
    // that are missing or of another class: "Incompatible types."; a "path" that is
    // absolute, names a drive or climbs with "..": refused before anything is opened.
    void load(const base::SmartPointer<PropertiesCtm>& properties, util::Archive& archive,
              const os::WindowsPath& basePath) override;
    using Calibration::correct;
    using Calibration::uncorrect;
    // The table's correction added, then the squareness matrix applied.
    void correct(const math::Vector3DBase& hysteresis, const math::Vector3DBase& leverArmOffset,
                 math::Vector3DBase& position) const override;
    // The inverse squareness matrix applied, then the correction there subtracted.
    void uncorrect(const math::Vector3DBase& hysteresis, const math::Vector3DBase& leverArmOffset,
                   math::Vector3DBase& position) const override;

    CalibrationTable& getTable() { return table_; }
    const CalibrationTable& getTable() const { return table_; }

private:
    CalibrationTable table_;
};

class DummyCalibration : public Calibration {
public:
    static constexpr Uid uid = 0x1D0003;

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || Calibration::isOfType(u); }
    std::u16string getTypeName() const override { return u"DummyCalibration"; }

    // No properties and no data.
    base::SmartPointer<PropertiesCtm> store(util::Archive&, const os::WindowsPath&) const override { return {}; }
    void load(const base::SmartPointer<PropertiesCtm>&, util::Archive&, const os::WindowsPath&) override {}
    using Calibration::correct;
    using Calibration::uncorrect;
    void correct(const math::Vector3DBase&, const math::Vector3DBase&, math::Vector3DBase&) const override {}
    void uncorrect(const math::Vector3DBase&, const math::Vector3DBase&, math::Vector3DBase&) const override {}
};

} // namespace kvr::dev::calib
