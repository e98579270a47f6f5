#include "kvr/base/version/VersionArrays.h"

#include "kvr/base/data/Array.h"

namespace kvr::base {

void vrmToArray(const Vrm& version, Array& array)
{
    array.reserve(array.getSize() + 4);
    array.addUChar(u"version", version.getVersion(), Iid::null());
    array.addUChar(u"release", version.getRelease(), Iid::null());
    array.addUChar(u"modification", version.getModification(), Iid::null());
    array.addUChar(u"build", version.getBuild(), Iid::null());
}

SmartPointer<Array> vrmToNewArray(const Vrm& version)
{
    auto array = makeSmartPointer<Array>();
    vrmToArray(version, *array);
    return array;
}

Vrm vrmFromArray(const Array& array)
{
    return Vrm(array.getUChar(u"version", 0), array.getUChar(u"release", 0), array.getUChar(u"modification", 0),
               array.getUChar(u"build", 0));
}

void softwareModuleToArray(const SoftwareModule& module, Array& array)
{
    array.reserve(array.getSize() + 2);
    array.addUInt(u"moduleId", module.getId(), Iid::null());
    array.addArray(u"vrm", vrmToNewArray(module.getVersion()), Iid::null());
}

SmartPointer<Array> softwareModuleToNewArray(const SoftwareModule& module)
{
    auto array = makeSmartPointer<Array>();
    softwareModuleToArray(module, *array);
    return array;
}

void softwareModuleFromArray(SoftwareModule& module, const Array& array)
{
    const auto id = static_cast<std::uint16_t>(array.getUInt(u"moduleId", 0));
    const Vrm version = vrmFromArray(*array.getArray(u"vrm"));
    module = SoftwareModule(id, version);
}

void softwareModulesToArray(const std::vector<SoftwareModule>& modules, Array& array)
{
    array.reserve(array.getSize() + static_cast<std::uint32_t>(modules.size()));
    for (const SoftwareModule& module : modules)
        array.addArray(softwareModuleToNewArray(module), Iid::null());
}

SmartPointer<Array> softwareModulesToNewArray(const std::vector<SoftwareModule>& modules)
{
    auto array = makeSmartPointer<Array>();
    array->allowDuplicateIds();
    softwareModulesToArray(modules, *array);
    return array;
}

void softwareModulesFromArray(std::vector<SoftwareModule>& modules, const Array& array)
{
    modules.reserve(modules.size() + array.getSize());
    for (std::uint32_t index = 0; index < array.getSize(); ++index) {
        SoftwareModule module(0, Vrm());
        softwareModuleFromArray(module, *array.getArray(index));
        modules.push_back(module);
    }
}

} // namespace kvr::base
