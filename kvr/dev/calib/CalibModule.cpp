/*
 * Lets stored calibration objects be made again from their class UIDs. One constant table pairs
 * each UID with a function that builds the object; createObject searches it, getFactoryUids lists
 * it, and initializeModule hands createObject to the global factory under this module's number.
 * Until initializeModule has run, the global factory does not have createObject from here. The
 * array transitions are registered in the same call, after the factory.
 */
#include "kvr/dev/calib/CalibModule.h"

#include "kvr/FactoryTable.h"
#include "kvr/GlobalObjectFactory.h"
#include "kvr/base/collection/CollectionFactory.h"
#include "kvr/dev/calib/transitions/ArrayTransitions.h"
#include "kvr/dev/calib/tables/BaseTable2.h"
#include "kvr/dev/calib/stepgauge/CalibratingEnvironment.h"
#include "kvr/dev/calib/CalibrationBar.h"
#include "kvr/dev/calib/CalibrationInfo.h"
#include "kvr/dev/calib/tables/CalibrationTable2.h"
#include "kvr/dev/calib/tables/CompatibleCalibration.h"
#include "kvr/dev/calib/Fork.h"
#include "kvr/dev/calib/GraniteBarMeasurement.h"
#include "kvr/dev/calib/ProbeSet.h"
#include "kvr/dev/calib/stepgauge/StepGauge.h"
#include "kvr/dev/calib/stepgauge/StepGaugeEnums.h"
#include "kvr/dev/calib/stepgauge/StepGaugeMeasurementData.h"
#include "kvr/dev/calib/stepgauge/StepGaugeMeasurementType.h"

#include <mutex>

namespace kvr::dev::calib {

namespace {

using base::makeCollection;

// A new stored class needs a row here, or createObject answers null for its UID and getFactoryUids
// leaves it out. Collection classes are built with makeCollection and the others with makeDefault.
// The plural names Forks and CalibrationBars are not collections in this sense and use
// makeDefault, unlike ForkCollection and CalibrationBarCollection.
constexpr FactoryRow factoryRows[] = {
    {CompatibleCalibration::uid, makeDefault<CompatibleCalibration>},
    {DummyCalibration::uid, makeDefault<DummyCalibration>},
    {CompatibleCalibrationCtm::uid, makeDefault<CompatibleCalibrationCtm>},
    {CalibrationTable2::uid, makeDefault<CalibrationTable2>},
    {RotationTable2::uid, makeDefault<RotationTable2>},
    {TranslationTable2::uid, makeDefault<TranslationTable2>},
    {MixedTranslationTable2::uid, makeDefault<MixedTranslationTable2>},
    {CalibrationAxis2::uid, makeDefault<CalibrationAxis2>},
    {SquarenessCorrection2::uid, makeDefault<SquarenessCorrection2>},
    {BarLine::uid, makeDefault<BarLine>},
    {BarConfiguration::uid, makeDefault<BarConfiguration>},
    {BarConfigurationCollection::uid, makeCollection<BarConfigurationCollection>},
    {StepGaugeBrandCtm::uid, makeDefault<StepGaugeBrandCtm>},
    {CalibratingEnvironmentInfoCtm::uid, makeDefault<CalibratingEnvironmentInfoCtm>},
    {StepGauge::uid, makeDefault<StepGauge>},
    {StepGaugeCollection::uid, makeCollection<StepGaugeCollection>},
    {StepGaugeInfoCtm::uid, makeDefault<StepGaugeInfoCtm>},
    {StepGaugeData::uid, makeDefault<StepGaugeData>},
    {StepGaugeAlignment::uid, makeDefault<StepGaugeAlignment>},
    {StepGaugeAlignmentCtm::uid, makeDefault<StepGaugeAlignmentCtm>},
    {StepGaugeMeasurementType::uid, makeDefault<StepGaugeMeasurementType>},
    {StepGaugeMeasurementDirectionCtm::uid, makeDefault<StepGaugeMeasurementDirectionCtm>},
    {StepGaugeMeasurementData::uid, makeDefault<StepGaugeMeasurementData>},
    {StepGaugeVerificationData::uid, makeDefault<StepGaugeVerificationData>},
    {StepGaugeMeasurement::uid, makeDefault<StepGaugeMeasurement>},
    {StepGaugeVerification::uid, makeDefault<StepGaugeVerification>},
    {ProbeSet::uid, makeDefault<ProbeSet>},
    {ProbeSetCollection::uid, makeCollection<ProbeSetCollection>},
    {Fork::uid, makeDefault<Fork>},
    {ForkCollection::uid, makeCollection<ForkCollection>},
    {Forks::uid, makeDefault<Forks>},
    {CalibrationInfo::uid, makeDefault<CalibrationInfo>},
    {MountingPositionMeasurement::uid, makeDefault<MountingPositionMeasurement>},
    {GraniteBarMeasurementData::uid, makeDefault<GraniteBarMeasurementData>},
    {GraniteBarMeasurement::uid, makeDefault<GraniteBarMeasurement>},
    {CalibrationBar::uid, makeDefault<CalibrationBar>},
    {CalibrationBarCollection::uid, makeCollection<CalibrationBarCollection>},
    {CalibrationBars::uid, makeDefault<CalibrationBars>},
};

} // namespace

std::unique_ptr<Identifiable> createObject(Uid uid) { return makeFromTable(factoryRows, uid); }

// Reads the same table as createObject, so the reported UIDs and the ones that can be made stay in
// step without a second list.
std::vector<Uid> getFactoryUids() { return uidsOfTable(factoryRows); }

void initializeModule()
{
    // The flag is shared by all calls in the process, so repeated or simultaneous calls register
    // the factory once, and a call that arrives during the registration waits for it to finish. If
    // the registration throws, the flag stays unset and the next call tries again.
    static std::once_flag factoryRegistered;
    std::call_once(factoryRegistered,
                   [] { GlobalObjectFactory::registerPredefinedFactory(createObject, calibModuleNumber); });
    // Stands outside the call_once and is therefore reached on every call that gets past the
    // factory registration; keeping it to a single registration is left to the function itself.
    registerArrayTransitions();
}

} // namespace kvr::dev::calib
