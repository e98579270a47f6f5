/*
 * Drives the decision whether a file's data may be read, converted or refused, and the events that
 * tell listeners about it. checkConversion compares two versions with a registry and returns an
 * action paired with a reason; confirmConversion then asks the listeners about a conversion
 * already performed. The listener here records each event and answers through the event's accepted
 * field. It has to be removed from the handler before it goes out of scope.
 */
#include "kvr/base/version/ConversionHandler.h"

#include "kvr/base/version/BaseModule.h"
#include "kvr/base/version/VersionTransitionRegistry.h"
#include "support/ClosedRegistry.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace kvr::base;
using kvr::Vrm;
using Decision = ConversionHandler::Decision;

const VersionTransitionRegistry& baseRegistry()
{
    // Built on the first call and kept until the program ends, so the address handed to each
    // handler stays valid.
    static const kvr::test::ClosedRegistry registry(getBaseTransitions());
    return registry.get();
}

struct Listener {
    std::vector<ConversionEvent> events;
    bool accept = false;
    bool onEvent(ConversionEvent& event)
    {
        // The event arrives by reference, so this answer travels back to the handler. It is set
        // before the copy is stored, so the recorded event shows it too.
        event.accepted = accept;
        events.push_back(event);
        return true;
    }
};

TEST(ConversionHandler, DecisionsFollowTheVersionsOfTheFile)
{
    struct Case {
        Vrm d, s;
        bool allowNewer, allowOld;
        Decision expected;
        bool announced;
    };
    // Action 2 is the one that raises no event. Rows that repeat the same versions show the flags
    // at work: 1.7.0-3 is newer than the table and gives {3, 1}, but {2, 0} with allowNewer;
    // 0.80.0 gives {3, 3}, but {2, 0} with allowOld.
    const std::vector<Case> cases = {
        // 1.6.2-93 is the newest version the base library's table knows.
        {{1, 6, 2, 93}, {1, 6, 2, 97}, false, false, {1, 0}, true},
        {{1, 6, 2, 93}, {1, 6, 2, 0}, false, false, {1, 0}, true},
        {{1, 6, 2, 97}, {1, 6, 2, 97}, false, false, {3, 1}, true},
        {{1, 5, 0, 10}, {1, 6, 1, 200}, false, false, {2, 0}, false},
        {{1, 6, 0, 0}, {1, 7, 0, 0}, false, false, {2, 0}, false},
        {{1, 7, 0, 3}, {1, 6, 2, 97}, false, false, {3, 1}, true},
        {{1, 7, 0, 3}, {1, 6, 2, 97}, true, false, {2, 0}, false},
        {{1, 3, 0, 42}, {1, 6, 2, 97}, false, false, {1, 0}, true},
        {{0, 80, 0, 0}, {0, 80, 0, 0}, false, false, {3, 3}, true},
        {{0, 80, 0, 0}, {0, 80, 0, 0}, false, true, {2, 0}, false},
        {{0, 81, 0, 4}, {0, 81, 0, 4}, false, false, {2, 0}, false},
        {{0, 81, 0, 0}, {0, 0, 0, 3}, false, false, {3, 2}, true},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SmartPointer<ConversionHandler> handler(new ConversionHandler(c.allowNewer, c.allowOld));
        handler->setRegistry(&baseRegistry());
        handler->setFilePath(u"C:\\data\\file.xml");
        Listener listener;
        handler->addListener(&listener, &Listener::onEvent);
        EXPECT_EQ(handler->checkConversion(c.d, c.s), c.expected) << "case " << i;
        // An ASSERT, because events[0] is read below.
        ASSERT_EQ(listener.events.size(), c.announced ? 1u : 0u) << "case " << i;
        if (c.announced) {
            EXPECT_EQ(listener.events[0].action, c.expected.first);
            EXPECT_EQ(listener.events[0].reason, c.expected.second);
            EXPECT_EQ(listener.events[0].isDecision, 1);
            EXPECT_EQ(listener.events[0].filePath, u"C:\\data\\file.xml");
        }
        handler->removeListener(&listener, &Listener::onEvent);
    }
}

TEST(ConversionHandler, ListenersConfirmAPerformedConversion)
{
    SmartPointer<ConversionHandler> handler(new ConversionHandler());
    // With no listener registered nobody can object, so the conversion is confirmed.
    EXPECT_TRUE(handler->confirmConversion({1, 5, 0, 0}, {1, 5, 0, 0}));

    for (const bool accept : {true, false}) {
        SCOPED_TRACE(std::string("accept ") + (accept ? "true" : "false"));
        Listener listener;
        listener.accept = accept;
        handler->addListener(&listener, &Listener::onEvent);
        EXPECT_EQ(handler->confirmConversion({1, 5, 0, 0}, {1, 5, 0, 0}), accept);
        // A refusal produces a second event: the first asks, and the next reports the abort.
        ASSERT_EQ(listener.events.size(), accept ? 1u : 2u);
        EXPECT_EQ(listener.events[0].isDecision, 0);
        if (!accept) {
            EXPECT_EQ(listener.events[1].action, ConversionHandler::Aborted);
        }
        handler->removeListener(&listener, &Listener::onEvent);
    }
    const std::unique_ptr<kvr::Cloneable> copy = ConversionEvent({1, 0, 0, 0}, {1, 1, 0, 0}, 2, 0, 1, u"p").clone();
    EXPECT_EQ(copy->getUid(), 0x2004Du);
    EXPECT_EQ(dynamic_cast<ConversionEvent&>(*copy).filePath, u"p");
}

} // namespace
