// Versions and software modules in their stored form.

#include "kvr/base/version/VersionArrays.h"

#include "kvr/base/Messages.h"
#include "kvr/base/data/Array.h"

#include "support/Raises.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace kvr::base;
using testsupport::raisedBy;

TEST(VersionArrays, VersionsAndModulesReadBackAsWritten)
{
    const kvr::Vrm version(3, 2, 1, 0);
    const SmartPointer<Array> stored = vrmToNewArray(version);
    ASSERT_EQ(stored->getSize(), 4u);
    EXPECT_EQ(stored->getType(u"build"), ValueTypeIds::UChar);
    EXPECT_EQ(vrmFromArray(*stored), version);
    // The build is optional when reading: with its entry gone the fourth component comes back as
    // 0. The third component, changed here from 1 to 9, shows that the remaining entries are still
    // used.
    stored->remove(u"build", kvr::Iid::silent());
    stored->setUChar(2, 9, kvr::Iid::silent());
    EXPECT_EQ(vrmFromArray(*stored), kvr::Vrm(3, 2, 9, 0));

    // Module id 2 occurs twice on purpose, so both the order and the duplicates must survive the
    // round trip.
    const std::vector<kvr::SoftwareModule> modules = {
        {2, kvr::Vrm(1, 5, 0, 2)}, {4, kvr::Vrm(1, 0, 0)}, {2, kvr::Vrm(1, 6, 2, 97)}};
    const SmartPointer<Array> list = softwareModulesToNewArray(modules);
    ASSERT_EQ(list->getSize(), 3u);
    // The modules are stored by position without ids, so index 1 below is the second module, the
    // one with id 4.
    EXPECT_FALSE(list->hasId(0));
    EXPECT_EQ(list->getArray(1)->getUInt(u"moduleId"), 4u);
    // Reading appends and does not clear: the entry with id 9 stays in front, which gives 1 + 3 =
    // 4 elements.
    std::vector<kvr::SoftwareModule> read = {{9, kvr::Vrm(9, 9, 9)}};
    softwareModulesFromArray(read, *list);
    ASSERT_EQ(read.size(), 4u);
    EXPECT_EQ(std::vector<kvr::SoftwareModule>(read.begin() + 1, read.end()), modules);

    // The version is required, the module id is not.
    auto noId = makeSmartPointer<Array>();
    noId->addArray(u"vrm", vrmToNewArray(version), kvr::Iid::silent());
    kvr::SoftwareModule module;
    softwareModuleFromArray(module, *noId);
    // A missing module id reads as 0.
    EXPECT_EQ(module, kvr::SoftwareModule(0, version));
    auto noVersion = makeSmartPointer<Array>();
    noVersion->addUInt(u"moduleId", 2, kvr::Iid::silent());
    EXPECT_EQ(raisedBy([&] { softwareModuleFromArray(module, *noVersion); })->getMessageEntry(),
              &cat::MSG_ItemNotFound);
}

} // namespace
