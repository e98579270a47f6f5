#pragma once
// The current permissions of a test of the CMM properties: a set of the permissions
// that the test grants, and the two device permission sets that the properties switch,
// all under the root; removed again when the object goes.

#include "kvr/base/permission/PermissionSet.h"
#include "kvr/mch/cmm/CmmPermissions.h"

#include <vector>

namespace kvr::mch::cmm::test {

class CmmPermissionSets {
public:
    // The touch and video sets hold the permissions given for them; they start granted.
    CmmPermissionSets(std::vector<const Permission*> granted,
                      std::vector<const Permission*> touchHolds = {},
                      std::vector<const Permission*> videoHolds = {})
    {
        using namespace kvr::base;
        auto fill = [](const SmartPointer<MutablePermissionSet>& set, std::vector<const Permission*> list) {
            for (const Permission* permission : list)
                set->add(*permission);
            return set;
        };
        given = fill(SmartPointer<MutablePermissionSet>(new MutablePermissionSet(u"granted", true)), granted);
        touch = fill(SmartPointer<MutablePermissionSet>(new MutablePermissionSet(touchDevicePermissions, true)),
                     touchHolds);
        video = fill(SmartPointer<MutablePermissionSet>(new MutablePermissionSet(videoDevicePermissions, true)),
                     videoHolds);
        SmartPointer<CompositePermissionSet> main(new CompositePermissionSet(u"main", CompositePermissionSet::Or, true));
        main->addSet(given);
        main->addSet(touch);
        main->addSet(video);
        clearRoot();
        setCurrentPermissionSet(main);
    }
    ~CmmPermissionSets() { clearRoot(); }
    CmmPermissionSets(const CmmPermissionSets&) = delete;
    CmmPermissionSets& operator=(const CmmPermissionSets&) = delete;

    kvr::base::SmartPointer<kvr::base::MutablePermissionSet> given, touch, video;

private:
    // The root keeps the sets of a current set without permissions beside the next one;
    // a test starts and ends without any.
    static void clearRoot()
    {
        kvr::base::getRootPermissionSet()->removeAllSets();
        kvr::base::getRootPermissionSet()->compose();
    }
};

} // namespace kvr::mch::cmm::test
