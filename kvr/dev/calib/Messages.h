/*
 * Defines the numbered messages of the calibration code and the names by which log locations
 * identify classes and functions. A message text may hold numbered placeholders such as
 * [%1|Count], which the code that raises the message has to fill in the same order. The names are
 * used in pairs: a reader builds its site from a function name and a class name and passes that
 * site on with the error.
 */
#pragma once
// The message catalogue of namespace kvr::dev::calib (module 29).

#include "kvr/Namespaces.h"

namespace kvr::dev::calib::cat {

using ::kvr::ns::NS_kvr_dev_calib;

// --- reading calibration data ----------------------------------------------------------
KVR_MESSAGE(MSG_TranslationInOffsetTable, 1, u"Translation in offset table.", NS_kvr_dev_calib);
// The numbers identify the messages within the namespace and do not follow the order of the lines.
// A new message needs one that is not used anywhere in this list, including the groups further
// down.
KVR_MESSAGE(MSG_CorruptCalibrationFile, 2, u"Corrupt calibration file.", NS_kvr_dev_calib);
KVR_MESSAGE(MSG_NoMoreTokens, 3, u"No more tokens.", NS_kvr_dev_calib);
KVR_MESSAGE(MSG_UnexpectedValue, 4, u"Unexpected value in calibration file.", NS_kvr_dev_calib);
KVR_MESSAGE(MSG_CorruptMeasurementFile, 11, u"Corrupt measurement file.", NS_kvr_dev_calib);
// TAB and line end are separators in a text form, so a field such as "A", TAB, "B" would come back
// as two fields.
KVR_MESSAGE(MSG_FieldHoldsSeparator, 1013,
            u"The text of \"[%1|Name]\" holds a TAB or a line end, which a measurement file cannot keep.",
            NS_kvr_dev_calib);

// --- building tables from measurements -------------------------------------------------
KVR_MESSAGE(MSG_EqualEnds, 1001,
            u"The [%1|Count] positions of the table begin and end at the same value.",
            NS_kvr_dev_calib);
// Covers infinities as well as NaN.
KVR_MESSAGE(MSG_PositionNotFinite, 1002, u"Position [%1|Index] of the table is not a finite number.",
            NS_kvr_dev_calib);
KVR_MESSAGE(MSG_NoMeasurement, 1005, u"A measurement needs positions in both directions.", NS_kvr_dev_calib);
// The placeholder takes the limit that was exceeded, not the number of points that the measurement
// would need.
KVR_MESSAGE(MSG_GridTooLarge, 1004, u"The measurement needs a grid of more than [%1|Count] points.", NS_kvr_dev_calib);
// Positions come first and values second: with 5 and 4 the text reads "The table got 5 positions
// and 4 values."
KVR_MESSAGE(MSG_SampleCountsDiffer, 1003, u"The table got [%1|Count] positions and [%2|Count] values.",
            NS_kvr_dev_calib);

// --- taking over tables of the older model ---------------------------------------------
KVR_MESSAGE(MSG_ImportInconsistent, 1010, u"The imported touch and video calibration data is inconsistent.",
            NS_kvr_dev_calib);
// Both conditions belong together: a table that is all zero, or one equal to its touch
// counterpart, does not fit this message.
KVR_MESSAGE(MSG_ImportHysteresisDiffers, 1011,
            u"A hysteresis table of the imported video calibration data is not zero and differs from touch.",
            NS_kvr_dev_calib);

// --- the data of a compatible calibration ----------------------------------------------
KVR_MESSAGE(MSG_UnsafeDataPath, 1012, u"The calibration data path '[%1|Path]' does not stay inside its folder.",
            NS_kvr_dev_calib);

KVR_LOG_NAME(CLS_BaseTable, NS_kvr_dev_calib);
KVR_LOG_NAME(CLS_BaseTable2, NS_kvr_dev_calib);
KVR_LOG_NAME(CLS_RotationTable2, NS_kvr_dev_calib);
KVR_LOG_NAME(CLS_TranslationTable2, NS_kvr_dev_calib);
KVR_LOG_NAME(CLS_MixedTranslationTable2, NS_kvr_dev_calib);
KVR_LOG_NAME(CLS_CalibrationAxis2, NS_kvr_dev_calib);
KVR_LOG_NAME(CLS_CalibrationTable, NS_kvr_dev_calib);
KVR_LOG_NAME(CLS_CalibrationTable2, NS_kvr_dev_calib);
KVR_LOG_NAME(CLS_CalibrationTableSquareness, NS_kvr_dev_calib);
KVR_LOG_NAME(CLS_CompatibleCalibration, NS_kvr_dev_calib);
KVR_LOG_NAME(CLS_TokenizerTmpl, NS_kvr_dev_calib);
KVR_LOG_NAME(CLS_CalibratingEnvironmentInfoCtm, NS_kvr_dev_calib);
KVR_LOG_NAME(CLS_StepGauge, NS_kvr_dev_calib);
KVR_LOG_NAME(CLS_StepGaugeBaseData, NS_kvr_dev_calib);
KVR_LOG_NAME(CLS_StepGaugeBaseDataTmpl, NS_kvr_dev_calib);
KVR_LOG_NAME(CLS_StepGaugeMeasurement, NS_kvr_dev_calib);
KVR_LOG_NAME(CLS_StepGaugeMeasurementData, NS_kvr_dev_calib);
KVR_LOG_NAME(CLS_Fork, NS_kvr_dev_calib);
KVR_LOG_NAME(CLS_CalibrationInfo, NS_kvr_dev_calib);
// This name and the next two are paired with FNC_read in the fromArray methods of the classes they
// name, so the class part tells the three readers apart.
KVR_LOG_NAME(CLS_MountingPositionMeasurement, NS_kvr_dev_calib);
KVR_LOG_NAME(CLS_GraniteBarMeasurementData, NS_kvr_dev_calib);
KVR_LOG_NAME(CLS_GraniteBarMeasurement, NS_kvr_dev_calib);
KVR_LOG_NAME(CLS_CalibrationBar, NS_kvr_dev_calib);
KVR_LOG_NAME(CLS_ArrayTransitions, NS_kvr_dev_calib);

KVR_LOG_NAME(FNC_import, NS_kvr_dev_calib);
KVR_LOG_NAME(FNC_load, NS_kvr_dev_calib);
// Stands for reading in general: methods called fromArray report themselves under this name too.
KVR_LOG_NAME(FNC_read, NS_kvr_dev_calib);
KVR_LOG_NAME(FNC_readOffsets, NS_kvr_dev_calib);
KVR_LOG_NAME(FNC_readBinary, NS_kvr_dev_calib);
KVR_LOG_NAME(FNC_setAngle, NS_kvr_dev_calib);
KVR_LOG_NAME(FNC_setData, NS_kvr_dev_calib);
KVR_LOG_NAME(FNC_update, NS_kvr_dev_calib);
KVR_LOG_NAME(FNC_getToken, NS_kvr_dev_calib);
KVR_LOG_NAME(FNC_readHeader, NS_kvr_dev_calib);
KVR_LOG_NAME(FNC_writeHeader, NS_kvr_dev_calib);
KVR_LOG_NAME(FNC_getStepGaugeInfo, NS_kvr_dev_calib);
KVR_LOG_NAME(FNC_v1_6_0_243_1_StepGaugeAlignment, NS_kvr_dev_calib);
KVR_LOG_NAME(FNC_v1_6_0_253_1_StepGaugeMeasurementType, NS_kvr_dev_calib);

} // namespace kvr::dev::calib::cat
