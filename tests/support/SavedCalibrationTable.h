/*
 * Builds, array by array, the XML document of a stored calibration table and returns it for a test
 * to turn into text or bytes. Arrays refer to one another by address: 1 to 9 are fixed for the
 * root, the table and its direct parts, and a counter that starts at 20 gives out the rest. The
 * counter goes by reference through the line table helper, so the table parts draw on one sequence
 * and no address repeats. An array may be written before or after the one that refers to it.
 */
#pragma once
// A calibration table as 1.3.0.84 saved it, written by hand in the XML value-array form:
// the documents of the tests that read old calibration tables through the conversion.

#include "kvr/base/settings/AnsiTimeCustomizable.h"
#include "kvr/base/unit/Quantity.h"
#include "kvr/dev/calib/tables/CalibrationTable2.h"
#include "kvr/math/GeometrySettings.h"

#include "support/SavedDocument.h"

#include <string>
#include <vector>

namespace kvr::test::document {

// A line table part as the correction tables keep it.
inline void addLineTable(SavedDocument& document, int& next, int address, double first, double increment,
                         const std::vector<double>& samples, double slope, double intercept)
{
    const int samplesAddress = next++;
    const int valuesAddress = next++;
    const int lineAddress = next++;
    document.add(address, 0,
                 {dbl(u"FirstPosition", first), dbl(u"PositionIncrement", increment),
                  nested(u"Samples", samplesAddress), nested(u"BaseLine", lineAddress)});
    document.add(samplesAddress, 0, {nested(u"Values", valuesAddress)});
    std::vector<Member> values;
    // A sample has no identifier, so its element gets no id tag and only its index tells it apart;
    // the array is therefore marked as allowing duplicates. Without samples it is still written,
    // with size 0.
    for (const double sample : samples)
        values.push_back(dbl(u"", sample));
    document.addWithDuplicates(valuesAddress, values);
    document.add(lineAddress, 0, {dbl(u"Slope", slope), dbl(u"Intercept", intercept)});
}

// A calibration table of 1.3.0.84 under "Table" of the root: its axes' rotation and
// translation tables without hysteresis, the mixed translation of each axis with it;
// the X rotation about X holds samples.
inline SavedDocument calibrationTableDocument(const kvr::Vrm& saved)
{
    // The caller's version goes into both version attributes of the document; the layout below
    // does not change with it.
    SavedDocument document(saved);
    int next = 20;
    document.add(1, 0, {stored(u"Table", 2)});
    // The axis addresses 6, 7 and 8 must agree with `6 + axis` at the end of the loop. Center is
    // written even though CenterSet is false, so address 9 needs its array too.
    document.addStored(2, dev::calib::CalibrationTable2::uid,
                       {object(u"Time", 3), stored(u"SquarenessCorrection", 4),
                        integer(u"PrimaryMeasuringDevicePositionSet", 1), object(u"PrimaryMeasuringDevicePosition", 5),
                        stored(u"CalibrationAxisX", 6), stored(u"CalibrationAxisY", 7), stored(u"CalibrationAxisZ", 8),
                        boolean(u"CenterSet", false), object(u"Center", 9)});
    document.add(3, base::AnsiTimeCustomizable::uid, {uinteger(u"Time", 1230000000)});
    document.addStored(
        4, dev::calib::SquarenessCorrection2::uid,
        {dbl(u"XyStatic", 0.001), dbl(u"XyDynamic", 0.003), dbl(u"XzStatic", 0.002), dbl(u"YzDynamic", 0.004)});
    document.add(5, math::Position3DCtm::uid,
                 {dbl(u"x", 12.5, base::QuantityLength), dbl(u"y", -3.25, base::QuantityLength),
                  dbl(u"z", 100.0, base::QuantityLength)});
    document.add(9, math::Position3DCtm::uid,
                 {dbl(u"x", 0.0, base::QuantityLength), dbl(u"y", 0.0, base::QuantityLength),
                  dbl(u"z", 0.0, base::QuantityLength)});
    const char16_t* const names[] = {u"X", u"Y", u"Z"};
    for (int axis = 0; axis < 3; ++axis) {
        // The offsets come to 0.5, 10.5 and 20.5 and only Y is negative, so axes that get mixed up
        // show in the result.
        std::vector<Member> members = {
            integer(u"CalibrationAxis", axis),
            boolean(u"IsNegative", axis == 1),
            boolean(u"IsFixedX", axis == 0),
            boolean(u"IsFixedY", false),
            boolean(u"IsFixedZ", axis == 2),
            dbl(u"CalibrationCenterPositionOffset", 10.0 * axis + 0.5, base::QuantityLength)};
        for (int component = 0; component < 3; ++component) {
            const int rotation = next++;
            const int translation = next++;
            members.push_back(stored(std::u16string(u"Rot") + names[component], rotation));
            members.push_back(stored(std::u16string(u"Trans") + names[component], translation));

            const int rotationStatic = next++;
            document.addStored(rotation, dev::calib::RotationTable2::uid, {nested(u"Static", rotationStatic)});
            if (axis == 0 && component == 0)
                addLineTable(document, next, rotationStatic, -10.0, 20.0, {0.001, 0.002}, 1e-5, 0.25);
            else
                addLineTable(document, next, rotationStatic, 0.0, 1.0, {}, 0.0, 0.0);

            const int translationStatic = next++;
            // The component that matches the axis, such as TransX of X, goes on to the mixed form
            // with three line tables. An axis thus uses 18 + 10 + 10 = 38 addresses, and Y starts
            // at 58.
            if (component != axis) {
                document.addStored(translation, dev::calib::TranslationTable2::uid,
                                   {nested(u"Static", translationStatic)});
                addLineTable(document, next, translationStatic, 0.0, 1.0, {}, 0.0, 0.0);
                continue;
            }
            const int hysteresis = next++;
            const int dynamicOffset = next++;
            document.addStored(translation, dev::calib::MixedTranslationTable2::uid,
                               {nested(u"Static", translationStatic), nested(u"Hysteresis", hysteresis),
                                nested(u"DynamicOffset", dynamicOffset)});
            addLineTable(document, next, translationStatic, 0.0, 1.0, {}, 0.0, 0.0);
            addLineTable(document, next, hysteresis, 0.0, 1.0, {}, 0.0, 0.0);
            addLineTable(document, next, dynamicOffset, 0.0, 1.0, {}, 2e-5, 0.003);
        }
        // The axis comes last because `members` has its rotation and translation references only
        // after the inner loop.
        document.addStored(6 + axis, dev::calib::CalibrationAxis2::uid, members);
    }
    return document;
}

} // namespace kvr::test::document
