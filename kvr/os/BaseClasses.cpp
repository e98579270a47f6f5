/*
 * Registers one maker function for each of three class UIDs, through which the base library's
 * catalogue can create objects whose code lives in this layer.
 */
#include "kvr/os/BaseClasses.h"

#include "kvr/base/version/BaseModule.h"
#include "kvr/os/StorableWindowsPath.h"
#include "kvr/os/parameter/WindowsDirectoryParameter.h"
#include "kvr/os/parameter/WindowsFileParameter.h"

namespace kvr::os {

namespace {

// The UID is ignored, as T already fixes the class.
template <class T>
std::unique_ptr<Identifiable> make(Uid)
{
    return std::make_unique<T>();
}

} // namespace

void initializeBaseClasses()
{
    base::provideCatalogueMaker(base::StorableWindowsPath::uid, make<base::StorableWindowsPath>);
    base::provideCatalogueMaker(base::WindowsFileParameter::uid, make<base::WindowsFileParameter>);
    base::provideCatalogueMaker(base::WindowsDirectoryParameter::uid, make<base::WindowsDirectoryParameter>);
}

} // namespace kvr::os
