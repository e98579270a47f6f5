// The machine's properties under "Data" of CmmPropertiesData: the content of "cmm.xml"
// of a CMM settings file, which the upgrade of an earlier installation reads.

#include "kvr/mch/cmm/transitions/ArrayTransitions.h"
#include "kvr/mch/cmm/transitions/ArrayTransitions_p.h"

#include "kvr/Exception.h"
#include "kvr/mch/cmm/Messages.h"

namespace kvr::mch::cmm {

using namespace kvr::base;
using namespace kvr::mch::cmm::transitions;

namespace {

// Both the least length of an accepted suffix and the number of trailing characters taken when a
// serial number has no hyphen.
constexpr std::size_t shortestSuffix = 4;

// The returned array is "Data" itself, so its entries are addressed by their bare names.
// removeMember starts one level higher, at the context's array, and therefore gets paths with the
// "Data." prefix.
SmartPointer<Array> propertiesOf(VersionTransitionContext& context) { return context.getArray()->getArray(u"Data"); }

std::int32_t machineTypeOf(const Array& properties) { return properties.getInt(u"Type"); }

} // namespace

void v1_0_0_7_1_Transition(VersionTransitionContext& context) { removeMember(context, u"Data.ZeroPosition"); }

void v1_2_0_11_6_Transition(VersionTransitionContext& context) { removeMember(context, u"Data.ArrayVersion"); }

// Every machine type starts with both capabilities on and both service flags off.
// v1_3_5_5_1_Transition sets "VideoCapable" again by machine type.
void v1_2_0_17_1_Transition(VersionTransitionContext& context)
{
    const SmartPointer<Array> properties = propertiesOf(context);
    properties->addBool(u"TouchProbeCapable", true, silent());
    properties->addBool(u"VideoCapable", true, silent());
    properties->addBool(u"TouchProbeService", false, silent());
    properties->addBool(u"VideoService", false, silent());
    properties->addBool(u"v1_2_0_17_1_Transition", true, silent());
}

void v1_3_0_135_1_Transition(VersionTransitionContext& context)
{
    const SmartPointer<Array> properties = propertiesOf(context);
    if (machineTypeOf(*properties) == 11)
        properties->setWString(u"DefaultFileName", firstDefaultFileNameType11, silent());
}

void v1_3_2_13_1_Transition(VersionTransitionContext& context)
{
    const SmartPointer<Array> properties = propertiesOf(context);
    switch (machineTypeOf(*properties)) {
    case 11:
        properties->setWString(u"DefaultFileName", defaultFileNameType11, silent());
        break;
    case 12:
        properties->setWString(u"DefaultFileName", defaultFileNameType12, silent());
        break;
    default:
        break;
    }
}

// Takes what follows the last hyphen, or the last four characters when there is no hyphen:
// "AB-12-3456" and "123456" both give "3456". A longer part after the hyphen is kept whole, so
// "A-12345" gives "12345".
std::u16string serialNumberSuffixOf(const std::u16string& serialNumber)
{
    const std::size_t hyphen = serialNumber.rfind(u'-');
    std::u16string suffix;
    if (hyphen != std::u16string::npos)
        suffix = serialNumber.substr(hyphen + 1);
    else if (serialNumber.size() >= shortestSuffix)
        suffix = serialNumber.substr(serialNumber.size() - shortestSuffix);
    // One test covers all refused forms: "AB-123" has only three characters after its hyphen, a
    // trailing hyphen leaves nothing, and "123" without a hyphen never fills the suffix.
    if (suffix.size() < shortestSuffix)
        throw Exception(LogTextBase(&cat::MSG_SuffixDoesNotMatchType),
                        KVR_SITE(cat::FNC_v1_3_2_23_1_Transition, cat::CLS_ArrayTransitions));
    return suffix;
}

void v1_3_2_23_1_Transition(VersionTransitionContext& context)
{
    const SmartPointer<Array> properties = propertiesOf(context);
    // Derived before the removal below, so that a refused serial number throws while the
    // properties are still unchanged.
    const std::u16string suffix = serialNumberSuffixOf(properties->getWString(u"SerialNumber"));
    properties->remove(u"SerialNumber", silent());
    properties->addWString(u"SerialNumberSuffix", suffix, silent());
}

void v1_3_5_5_1_Transition(VersionTransitionContext& context)
{
    const SmartPointer<Array> properties = propertiesOf(context);
    const std::int32_t type = machineTypeOf(*properties);
    // Replaces the true that v1_2_0_17_1_Transition adds for every type: 11 and 12 end with false,
    // any other type with true.
    properties->setBool(u"VideoCapable", type != 11 && type != 12, silent());
}

void v1_6_2_31_1_Transition(VersionTransitionContext& context)
{
    const SmartPointer<Array> properties = propertiesOf(context);
    properties->getIndex(u"DefaultFileName"); // both must be there before either goes
    removeMember(context, u"Data.TableVersion");
    removeMember(context, u"Data.DefaultFileName");
}

} // namespace kvr::mch::cmm
