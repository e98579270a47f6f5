/*
 * Routes a UID to the function that can build its class. Numbered factories are registered into
 * atomic slots, general ones into a list under a mutex, and both live in the one table behind
 * table(). To make an object, the high half of the UID selects a slot; when that half is 0, the
 * general list is tried instead. A class can therefore be made once its factory has been
 * registered.
 */
#include "kvr/GlobalObjectFactory.h"

#include "kvr/Exception.h"
#include "kvr/Messages.h"
#include "kvr/StringConverter.h"
#include "kvr/Translation.h"

#include <array>
#include <atomic>
#include <mutex>
#include <vector>

namespace kvr {
namespace {

struct FactoryTable {
    // The index is the factory number itself, hence the extra element. Slot 0 stays null because
    // registration rejects 0, and null marks a number without a factory.
    std::array<std::atomic<ObjectFactoryFunction>, GlobalObjectFactory::maximumFactoryId + 1> slots{};
    std::mutex generalMutex;
    std::vector<ObjectFactoryFunction> general;
};

FactoryTable& table()
{
    // Built on the first call, so a registration made during static initialisation elsewhere finds
    // a finished table.
    static FactoryTable instance;
    return instance;
}

void checkFactoryId(std::int64_t factoryId, const LogNameEntry& function)
{
    if (factoryId < 1 || factoryId > GlobalObjectFactory::maximumFactoryId)
        throw Exception(LogText(&cat::MSG_InvalidFactoryId, factoryId),
                        KVR_SITE(function, cat::CLS_GlobalObjectFactory));
}

struct NamespaceName {
    std::int32_t number;
    const char16_t* name;
};

// The framework's own namespaces; the product line's further applications and tools
// are not part of this program.
constexpr NamespaceName namespaceNames[] = {
    {1, u"kvr"},
    {2, u"kvr::base"},
    {5, u"kvr::math"},
    {7, u"kvr::geom"},
    {8, u"kvr::mch::cmm"},
    {10, u"kvr::ui::qt"},
    {18, u"kvr::dev"},
    {29, u"kvr::dev::calib"},
    {35, u"kvr::ui::qt::base"},
    {36, u"kvr::util"},
    {37, u"kvr::xml"},
    {48, u"kvr::os"},
    {50, u"kvr::app"},
    {52, u"kvr::app::install"},
    {95, u"kvr::app::installer"},
    {109, u"kvr::os::win32::com"},
};

} // namespace

void GlobalObjectFactory::registerPredefinedFactory(ObjectFactoryFunction factory, std::int32_t factoryId)
{
    checkFactoryId(factoryId, cat::FNC_registerPredefinedFactory);
    table().slots[factoryId].store(factory);
}

void GlobalObjectFactory::registerGeneralFactory(ObjectFactoryFunction factory)
{
    auto& t = table();
    std::lock_guard lock(t.generalMutex);
    t.general.push_back(factory);
}

std::unique_ptr<Identifiable> GlobalObjectFactory::make(Uid uid, bool throwIfFailed)
{
    auto& t = table();
    const Uid factoryId = uid >> 16;
    if (uid > 0xFFFF) {
        // For 0x320007 the slot is 0x32, or 50. A high half above 152 raises here even with
        // throwIfFailed off; an empty slot or a null from the factory falls through to the shared
        // ending.
        checkFactoryId(factoryId, cat::FNC_make);
        if (const ObjectFactoryFunction factory = t.slots[factoryId].load())
            if (auto object = factory(uid))
                return object;
    } else {
        std::vector<ObjectFactoryFunction> general;
        {
            // Copying the list lets the factories run without the mutex; one that registers or
            // makes another object would otherwise lock it twice.
            std::lock_guard lock(t.generalMutex);
            general = t.general;
        }
        for (const ObjectFactoryFunction factory : general)
            if (auto object = factory(uid))
                return object;
    }
    if (!throwIfFailed)
        return nullptr;
    throw Exception(LogText(&cat::MSG_UnableToMakeObject, uid,
                            markDeveloperText(StringConverter::uintToHexWString(uid, true, 8)),
                            markDeveloperText(getFactoryName(static_cast<std::int32_t>(factoryId))),
                            uid & 0xFFFFu),
                    KVR_SITE(cat::FNC_make, cat::CLS_GlobalObjectFactory), LogTypeInternalError, nullptr);
}

std::u16string GlobalObjectFactory::getFactoryName(std::int32_t factoryId)
{
    for (const auto& entry : namespaceNames)
        if (entry.number == factoryId)
            return entry.name;
    return u"unknown";
}

} // namespace kvr
