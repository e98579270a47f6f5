#include "kvr/base/ArrayDependencyList.h"

#include "kvr/base/Array.h"
#include "kvr/base/ConversionHandler.h"
#include "kvr/base/LogSequence.h"
#include "kvr/base/Messages.h"
#include "kvr/base/VersionTransitionContext.h"
#include "kvr/base/VersionTransitionController.h"
#include "kvr/base/VersionTransitionRegistry.h"

#include "ThrownException.h"

#include <gtest/gtest.h>

namespace {

using namespace kvr::base;
using kvr::Vrm;
using kvr::test::thrownMessageId;
using Kind = VersionTransitionKind;

constexpr std::int32_t T = 0x7C0001;
bool controllerSeen = false;

void addMark(VersionTransitionContext& context)
{
    // Sampled during the conversion, because the list has no controller left once convert() has
    // ended.
    controllerSeen = static_cast<bool>(context.getConverter()->getController());
    context.getArray()->addBool(u"converted", true, kvr::Iid::silent());
}

std::vector<VersionTransition> table = {{Kind::Birth, T, {1, 5, 0, 30}, 1}, {Kind::Transition, T, {1, 6, 0, 5}, 1, addMark}};

const VersionTransitionRegistry& registry()
{
    static VersionTransitionRegistry instance;
    // The initialiser runs once, so the table is registered a single time and before the registry
    // is closed.
    static const bool closed = [] {
        instance.registerTransitions(table.data(), static_cast<std::uint32_t>(table.size()));
        instance.closeRegistration(true);
        return true;
    }();
    (void)closed;
    return instance;
}

struct Refuser {
    bool onEvent(ConversionEvent& event)
    {
        event.accepted = false;
        return true;
    }
};

TEST(ArrayDependencyConversion, TheHandlersDecisionGovernsTheConversion)
{
    struct Case {
        Vrm d;
        bool refuse;
        int expectedMessage;
        bool converted;
    };
    const std::vector<Case> cases = {
        {{1, 5, 0, 20}, false, 0, true},
        {{1, 6, 0, 5}, false, 0, false},
        {{1, 7, 0, 0}, false, cat::MSG_IncompatibleDataVersion.id, false},
        {{1, 5, 0, 20}, true, cat::MSG_ConversionAborted.id, true},
    };
    for (const Case& c : cases) {
        SmartPointer<ArrayDependencyList> list(new ArrayDependencyList());
        list->setTransitionRegistry(&registry());
        SmartPointer<Array> array(new Array());
        list->addArray(1, ArrayDependencyItemType::Customizable, array, T, 0);
        list->getOrCreateDynamicItem(1);
        SmartPointer<ConversionHandler> handler(new ConversionHandler());
        handler->setRegistry(&registry());
        handler->setNoticeSeverity(0);
        Refuser refuser;
        if (c.refuse)
            handler->addListener(&refuser, &Refuser::onEvent);
        SmartPointer<LogSequence> log(new LogHistory(10));
        controllerSeen = false;
        EXPECT_EQ(thrownMessageId([&] { list->convert(c.d, {1, 6, 0, 10}, handler, log, {}); }), c.expectedMessage)
            << c.d.toWString().size();
        EXPECT_EQ(array->contains(u"converted"), c.converted);
        EXPECT_EQ(controllerSeen, c.converted);
        EXPECT_FALSE(list->getController());
        if (c.refuse)
            handler->removeListener(&refuser, &Refuser::onEvent);
    }
}

} // namespace
