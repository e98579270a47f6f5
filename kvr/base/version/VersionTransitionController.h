#pragma once
// Performs the version transitions of one conversion run over the items of a read tree:
// refuses the run when a blocking range covers the saved version, collects for every
// object the transitions of its type newer than that version, and calls their conversion
// functions in version order, one context per object. Conversion functions that add or
// re-type objects schedule them into the same run. Lives for one run only.

#include "kvr/base/version/ArrayDependencyItem.h"
#include "kvr/base/version/DataVersion.h"
#include "kvr/base/pointer/Mutex.h"
#include "kvr/base/pointer/SmartBody.h"
#include "kvr/base/pointer/SmartPointer.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace kvr::base {

class ArrayDependencyList;
class LogSequence;
class VersionTransition;
class VersionTransitionRegistry;

// The address at the end of "Impossible conversion. Please send the data file to ".
inline constexpr char16_t supportEmailAddress[] = u"support@brenvik.com";

class VersionTransitionController : public SmartBodyTmpl<Mutex> {
public:
    using Items = std::map<std::uint32_t, std::unique_ptr<DynamicDependencyItem>>;

    // The transitions come from the given registry (the process's by default).
    VersionTransitionController();
    explicit VersionTransitionController(const VersionTransitionRegistry& registry);
    ~VersionTransitionController() override;

    // Converts the items of data saved at savedVrm; false when there was nothing to
    // perform. list (may be null) is handed to every context as its converter.
    bool performTransitions(ArrayDependencyList* list, const Items& items, const Vrm& savedVrm,
                            std::int32_t reserved, const SmartPointer<LogSequence>& log,
                            const SmartPointer<SmartBody>& passThrough);
    // "Conversion is blocked." after one log item per item whose type has a blocking
    // range that covers savedVrm.
    void checkBlockers(const Vrm& savedVrm, const SmartPointer<LogSequence>& log);
    // Schedules the object for the transitions of its type newer than the running one.
    void addObject(std::int32_t uid, std::uint32_t itemKey, const SmartPointer<LogSequence>& log);
    void removeObject(std::int32_t uid, std::uint32_t itemKey);
    void perform(ArrayDependencyList* list, const SmartPointer<LogSequence>& log,
                 const SmartPointer<SmartBody>& passThrough);

    // k is newer than r: a greater VRM, or the same VRM and, when r's sub is not
    // negative, a greater sub.
    static bool isNewer(const DataVersion& k, const DataVersion& r);

    const DataVersion& getCurrent() const { return current_; }

private:
    const VersionTransitionRegistry& registry_;
    const Items* items_ = nullptr;
    std::map<DataVersion, const VersionTransition*> schedule_;
    std::map<std::int32_t, std::set<std::uint32_t>> objectsByUid_;
    std::set<std::int32_t> uidsWithoutTransitions_;
    DataVersion current_{nullVrm, -1};
    const ArrayDependencyItem* currentItem_ = nullptr;
};

} // namespace kvr::base
