#include "kvr/os/BaseClasses.h"

#include "kvr/base/BaseModule.h"
#include "kvr/os/StorableWindowsPath.h"

namespace kvr::os {

void initializeBaseClasses()
{
    base::provideCatalogueMaker(base::StorableWindowsPath::uid,
                                [](Uid) -> std::unique_ptr<Identifiable> {
                                    return std::make_unique<base::StorableWindowsPath>();
                                });
}

} // namespace kvr::os
