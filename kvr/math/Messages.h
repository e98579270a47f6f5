/*
 * Defines the message texts and the class and function names that the module's exceptions carry. A
 * throw site pairs one message with a KVR_SITE built from a function name and a class name. The
 * placeholders are filled from the LogText arguments by number, so the argument order at a throw
 * site must follow the numbering in the text.
 */
#pragma once
// The message catalogue of namespace kvr::math (module 5).

#include "kvr/Namespaces.h"

namespace kvr::math::cat {

using ::kvr::ns::NS_kvr_math;

// --- vectors, stored forms ----------------------------------------------------------
KVR_MESSAGE(MSG_CanNotBeNormalized, 1, u"Can not be normalized.", NS_kvr_math);
KVR_MESSAGE(MSG_LengthTooSmall, 9, u"Length too small.", NS_kvr_math);
// Has no placeholder, so it's thrown through LogTextBase without arguments.
KVR_MESSAGE(MSG_InvalidInputFormat, 10, u"Input file has invalid format.", NS_kvr_math);
KVR_MESSAGE(MSG_CanNotSetLength, 11, u"Can not set length.", NS_kvr_math);

// --- checks of points, grids, sample vectors and matrix indices ----------------------
KVR_MESSAGE(MSG_TooFewPoints, 1001, u"At least two points are needed, [%1|Count] given.", NS_kvr_math);
// The index counts from 0 and names the first offending position: 0, 2, 2 reports position 2.
KVR_MESSAGE(MSG_PositionsNotAscending, 1002,
            u"The positions must be finite and strictly ascending; position [%1|Index] is not.", NS_kvr_math);
KVR_MESSAGE(MSG_LengthsDiffer, 1003, u"The vectors hold [%1|Count] and [%2|Count] elements.", NS_kvr_math);
KVR_MESSAGE(MSG_InvalidGrid, 1004, u"The grid needs a finite first position and a positive, finite increment.",
            NS_kvr_math);
KVR_MESSAGE(MSG_BelowDiagonal, 1005,
            u"The element ([%1|Row], [%2|Column]) lies below the diagonal of an upper triangle.", NS_kvr_math);
// The size appears twice through the same number, so three arguments fill four placeholders.
KVR_MESSAGE(MSG_OutsideMatrix, 1006,
            u"The element ([%1|Row], [%2|Column]) lies outside the [%3|Size] by [%3|Size] matrix.", NS_kvr_math);

// The class names for KVR_SITE. The shared point checks report CLS_SampledFunction, whichever
// caller runs them.
KVR_LOG_NAME(CLS_LinearFunction, NS_kvr_math);
KVR_LOG_NAME(CLS_InterpolationTable, NS_kvr_math);
KVR_LOG_NAME(CLS_Vector3DBase, NS_kvr_math);
KVR_LOG_NAME(CLS_UpperTriangle, NS_kvr_math);
KVR_LOG_NAME(CLS_SampledFunction, NS_kvr_math);
KVR_LOG_NAME(CLS_Orientation3DCtm, NS_kvr_math);
KVR_LOG_NAME(CLS_Pose3DCtm, NS_kvr_math);
KVR_LOG_NAME(CLS_Displacement3DCtm, NS_kvr_math);

// The function names for KVR_SITE; shared checks receive theirs as a parameter, so the exception
// names the calling operation.
KVR_LOG_NAME(FNC_read, NS_kvr_math);
KVR_LOG_NAME(FNC_setLength, NS_kvr_math);
KVR_LOG_NAME(FNC_normalize, NS_kvr_math);
KVR_LOG_NAME(FNC_get, NS_kvr_math);
KVR_LOG_NAME(FNC_set, NS_kvr_math);
KVR_LOG_NAME(FNC_resample, NS_kvr_math);
KVR_LOG_NAME(FNC_resampleSamples, NS_kvr_math);
KVR_LOG_NAME(FNC_createNaturalCubicSpline, NS_kvr_math);
KVR_LOG_NAME(FNC_addSamples, NS_kvr_math);
KVR_LOG_NAME(FNC_subtractSamples, NS_kvr_math);
KVR_LOG_NAME(FNC_getAxis, NS_kvr_math);
KVR_LOG_NAME(FNC_createParameterSet, NS_kvr_math);

} // namespace kvr::math::cat
