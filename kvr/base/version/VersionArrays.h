#pragma once
// Versions and software modules in their stored form, as archives record the module
// versions they were written with.
//
// A Vrm: UChar "version", "release", "modification", "build". A software module: UInt
// "moduleId", then Array "vrm". A list of modules: their arrays in list order, without
// identifiers.

#include "kvr/SoftwareModule.h"
#include "kvr/Vrm.h"
#include "kvr/base/pointer/SmartPointer.h"

#include <vector>

namespace kvr::base {

class Array;

void vrmToArray(const Vrm& version, Array& array);
SmartPointer<Array> vrmToNewArray(const Vrm& version);
// A missing byte reads as 0.
Vrm vrmFromArray(const Array& array);

void softwareModuleToArray(const SoftwareModule& module, Array& array);
SmartPointer<Array> softwareModuleToNewArray(const SoftwareModule& module);
// A missing "moduleId" reads as 0; "vrm" is required.
void softwareModuleFromArray(SoftwareModule& module, const Array& array);

void softwareModulesToArray(const std::vector<SoftwareModule>& modules, Array& array);
// The array allows repeated identifiers.
SmartPointer<Array> softwareModulesToNewArray(const std::vector<SoftwareModule>& modules);
// Appends the stored modules to the list, in stored order.
void softwareModulesFromArray(std::vector<SoftwareModule>& modules, const Array& array);

} // namespace kvr::base
