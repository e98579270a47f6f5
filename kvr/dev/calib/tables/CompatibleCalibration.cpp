/*
 * Keeps a calibration table in a data file described by a small property array, and applies that
 * table to positions. store writes the file and returns properties holding its relative path and
 * format flag; load takes both from such properties, checks the path, then reads the file into the
 * same table that correct and uncorrect consult. The two position methods run the same two steps
 * in opposite order, so a change to one needs the matching change in the other.
 */
#include "kvr/dev/calib/tables/CompatibleCalibration.h"

#include "kvr/Exception.h"
#include "kvr/Translation.h"
#include "kvr/base/Messages.h"
#include "kvr/base/data/Array.h"
#include "kvr/base/stream/BinaryEncoding.h"
#include "kvr/base/stream/TextReader.h"
#include "kvr/dev/calib/tables/CalibrationCoder.h"
#include "kvr/dev/calib/Messages.h"
#include "kvr/os/FileBase.h"
#include "kvr/os/WindowsPath.h"
#include "kvr/util/archive/Archive.h"

namespace kvr::dev::calib {

using base::SmartPointer;

namespace {

// store writes under these keys and load reads under them, so renaming one leaves properties
// already stored unreadable.
constexpr char16_t pathKey[] = u"path";
constexpr char16_t isTextKey[] = u"isText";

// The stored path must stay below the base path: relative, without a drive and without
// a ".." component, whichever of the two separators it uses.
void checkRelativePath(const std::u16string& path)
{
    bool safe = !path.empty() && path.front() != u'\\' && path.front() != u'/' && path.find(u':') == path.npos;
    std::size_t start = 0;
    // The bound includes path.size() so that a path ending in a separator gets one last, empty
    // component; compare accepts a start equal to the size but throws beyond it.
    while (safe && start <= path.size()) {
        const std::size_t end = std::min(path.find_first_of(u"\\/", start), path.size());
        // Whole components are compared: "a\..\b" gives "a", then ".." from 2 to 4 and is refused,
        // while a name such as "..a" passes.
        if (path.compare(start, end - start, u"..") == 0)
            safe = false;
        start = end + 1;
    }
    if (!safe)
        throw Exception(LogText(&cat::MSG_UnsafeDataPath, markDeveloperText(path)),
                        KVR_SITE(cat::FNC_load, cat::CLS_CompatibleCalibration));
}

} // namespace

void CompatibleCalibrationCtm::cloneDerived(SmartPointer<base::Array>& copy, base::CloneContext& context) const
{
    cloneUnderSharedLock<CompatibleCalibrationCtm>(copy, context);
}

// --- the calibration interface -------------------------------------------------------------

void Calibration::correct(const math::Vector3DBase& leverArmOffset, math::Vector3DBase& position) const
{
    // Forwards to the virtual overload with a default-constructed hysteresis vector, so a derived
    // class implements only the three-argument form.
    correct(math::Vector3DBase(), leverArmOffset, position);
}

void Calibration::uncorrect(const math::Vector3DBase& leverArmOffset, math::Vector3DBase& position) const
{
    uncorrect(math::Vector3DBase(), leverArmOffset, position);
}

// --- compatible calibration ----------------------------------------------------------------

SmartPointer<PropertiesCtm> CompatibleCalibration::store(util::Archive& archive, const os::WindowsPath& basePath) const
{
    auto data = base::makeSmartPointer<base::Array>();
    data->addWString(pathKey, dataFileName, Iid::silent());
    // The flag is false because the file is written in binary below; load would otherwise pick the
    // text reader for it.
    data->addBool(isTextKey, false, Iid::silent());
    const base::StreamPointer stream = archive.open(basePath / os::WindowsPath(dataFileName), os::FileBase::ModeOverwrite);
    {
        // The writer works on the stream's raw pointer, so the inner scope ends it while the
        // stream is still open.
        base::BinaryWriter writer(stream.get(), new CalibrationEncoder);
        table_.writeBinary(writer);
    }
    SmartPointer<CompatibleCalibrationCtm> properties(new CompatibleCalibrationCtm);
    properties->setData(data);
    return SmartPointer<PropertiesCtm>(properties);
}

void CompatibleCalibration::load(const SmartPointer<PropertiesCtm>& properties, util::Archive& archive,
                                 const os::WindowsPath& basePath)
{
    if (!dynamic_cast<CompatibleCalibrationCtm*>(properties.get()))
        throw Exception(LogTextBase(&base::cat::MSG_IncompatibleTypes),
                        KVR_SITE(cat::FNC_load, cat::CLS_CompatibleCalibration));
    const SmartPointer<base::Array> data = properties->getData();
    const std::u16string path = data->getWString(pathKey);
    const bool isText = data->getBool(isTextKey);
    // The path comes from stored data and is joined to the base path next, so the check has to
    // precede open.
    checkRelativePath(path);
    const base::StreamPointer stream = archive.open(basePath / os::WindowsPath(path), os::FileBase::ModeRead);
    if (isText) {
        base::TextReader reader(stream.get(), new base::Ascii7BitDecoder('?'), true, u"\r\n");
        table_.read(reader);
    } else {
        base::BinaryReader reader(stream.get(), new CalibrationDecoder);
        table_.read(reader);
    }
}

void CompatibleCalibration::correct(const math::Vector3DBase& hysteresis, const math::Vector3DBase& leverArmOffset,
                                    math::Vector3DBase& position) const
{
    position += table_.getCorrection(position, hysteresis, leverArmOffset);
    table_.getSquareness().apply(position);
}

void CompatibleCalibration::uncorrect(const math::Vector3DBase& hysteresis, const math::Vector3DBase& leverArmOffset,
                                      math::Vector3DBase& position) const
{
    table_.getSquareness().applyInverse(position);
    // The correction is looked up at the position left by the inverse matrix, which still contains
    // the correction. With an identity matrix, 10 corrected by 0.002 becomes 10.002, and the
    // lookup here is at 10.002, so the round trip is exact only where both lookups agree.
    position -= table_.getCorrection(position, hysteresis, leverArmOffset);
}

} // namespace kvr::dev::calib
