/*
 * Checks how permissions compare, match and print, using the fixed permissions and a small test
 * subclass with a free choice of module, group and number. Pairs of that subclass show the order
 * given by the key, and one set against a fixed permission shows that class and active state play
 * no part in equality. State changes are made on clones, because the fixed objects are shared and
 * must stay switched on. The last test collects the keys of the listed fixed permissions in a set,
 * so a reused number or a wrong group or module fails there.
 */
#include "kvr/base/permission/FixedPermissions.h"

#include "support/FixedPermissionList.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

using namespace kvr::base;
using kvr::Permission;
using kvr::base::test::fixedPermissions;
using kvr::base::test::nameOf;

// Another dynamic type with a free identity.
class PlainPermission : public Permission {
public:
    PlainPermission(std::uint16_t module, std::uint16_t group, std::uint16_t number, bool active = true)
        : Permission(active), module_(module), group_(group), number_(number)
    {
    }
    std::u16string getName() const override { return u"Plain"; }
    std::uint16_t getModuleId() const override { return module_; }
    std::uint16_t getGroupId() const override { return group_; }
    std::uint16_t getNumber() const override { return number_; }
    std::u16string getDescription() const override { return u"A plain permission"; }
    kvr::AutoPointer<Permission> clone() const override { return kvr::AutoPointer<Permission>(new PlainPermission(*this)); }

private:
    std::uint16_t module_, group_, number_;
};

TEST(Permission, TheKeyOrdersByGroupThenNamespaceThenNumber)
{
    // Each part has 16 bits of its own: group 1 gives 4294967296, module 2 gives 131072 and number
    // 18 fills the low end, together 4295098386.
    EXPECT_EQ(permission::DevelopmentUse.getKey(), (std::uint64_t{1} << 32) + (2u << 16) + 18);

    struct Case {
        PlainPermission lower, higher;
    };
    // In the first pair the lower side has the larger module and number, so a key that ranked
    // either above the group would fail.
    const Case cases[] = {
        {{50, 1, 9999}, {2, 2, 1}},   // group first, whatever the namespace and number
        {{2, 2, 999}, {50, 2, 1}},    // then the namespace
        {{50, 1, 1}, {50, 1, 2}},     // then the number
        {{2, 1, 0xFFFF}, {0xFFFF, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("case " + std::to_string(&c - &cases[0]));
        EXPECT_TRUE(c.lower < c.higher);
        EXPECT_FALSE(c.higher < c.lower);
        EXPECT_FALSE(c.lower == c.higher);
    }

    const PlainPermission sameAsDevelopmentUse(2, 1, 18, false);
    EXPECT_TRUE(sameAsDevelopmentUse == permission::DevelopmentUse);
    EXPECT_EQ(sameAsDevelopmentUse.getKey(), permission::DevelopmentUse.getKey());
    EXPECT_FALSE(sameAsDevelopmentUse < permission::DevelopmentUse);
    EXPECT_FALSE(permission::DevelopmentUse < sameAsDevelopmentUse);
}

TEST(Permission, OnlySwitchedOnCopiesMatch)
{
    const PlainPermission on(2, 1, 18, true), off(2, 1, 18, false);
    EXPECT_TRUE(on.matchesActive(permission::DevelopmentUse));
    // A switched-off permission does not even match itself: equal keys are not enough, both sides
    // must be active.
    EXPECT_FALSE(off.matchesActive(off));
    EXPECT_FALSE(off.matchesActive(on));
    EXPECT_FALSE(on.matchesActive(permission::DevelopmentView));

    kvr::AutoPointer<Permission> fixedCopy = permission::LogInfoView.clone();
    EXPECT_TRUE(fixedCopy->isActive());
    fixedCopy->setActive(false);
    // Cloned after the switch, so the copy has to carry the current state and not the default.
    kvr::AutoPointer<Permission> offCopy = fixedCopy->clone();
    EXPECT_FALSE(offCopy->isActive());
    EXPECT_EQ(offCopy->getName(), u"LogInfoView");
    EXPECT_NE(dynamic_cast<MetaPermission*>(offCopy.get()), nullptr);
    EXPECT_TRUE(permission::LogInfoView.isActive()); // the fixed permission never changes
}

TEST(Permission, TextForm)
{
    EXPECT_EQ(permission::DevelopmentUse.toWString(),
              u"Permission, name = 'DevelopmentUse', isActive = true, group = 1, namespace = kvr::base, id = 18, "
              u"description = 'Can use development features'");
    EXPECT_EQ(kvr::app::permission::ApplicationUse.toWString(),
              u"Permission, name = 'ApplicationUse', isActive = true, group = 1, namespace = kvr::app, id = 1, "
              u"description = 'Can start this application'");
    // Module 153 belongs to no known namespace, so the text falls back to "unknown" while the
    // other fields print as usual.
    EXPECT_EQ(PlainPermission(153, 7, 3, false).toWString(),
              u"Permission, name = 'Plain', isActive = false, group = 7, namespace = unknown, id = 3, "
              u"description = 'A plain permission'");
}

TEST(Permission, FixedPermissionsAreDistinctAndGroupTwoHoldsExactlyTheLogViews)
{
    std::set<std::uint64_t> keys;
    for (const Permission* fixed : fixedPermissions()) {
        EXPECT_TRUE(keys.insert(fixed->getKey()).second) << "duplicate key";
        EXPECT_TRUE(fixed->isActive());
        const std::u16string name = fixed->getName();
        const bool logView = name.starts_with(u"Log") && name.ends_with(u"View");
        EXPECT_EQ(fixed->getGroupId(), logView ? permissionGroupLogView : permissionGroupGeneral)
            << nameOf(*fixed);
        // Names ending in Use expect module 50 unless they start with Development; the rest expect
        // 2. DevelopmentUse thus gives 2 and ApplicationUse 50.
        EXPECT_EQ(fixed->getModuleId(), name.ends_with(u"Use") && !name.starts_with(u"Development") ? 50 : 2)
            << nameOf(*fixed);
    }
    // These numbers must stay free in module 2 in both groups. Number 1 in module 50 does not
    // clash, as its key differs.
    for (std::uint16_t unused : {1, 11, 14})
        EXPECT_FALSE(keys.contains(PlainPermission(2, 1, unused).getKey()) ||
                     keys.contains(PlainPermission(2, 2, unused).getKey()))
            << "unused " << unused;
}

} // namespace
