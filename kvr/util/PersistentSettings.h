#pragma once
// Settings that outlive a run (a dialog's geometry, its current page): arrays filed
// under a key, cached for the process and written through a pluggable storage in
// the background.

#include "kvr/base/data/Array.h"
#include "kvr/base/data/ItemPath.h"
#include "kvr/base/pointer/Mutex.h"
#include "kvr/base/pointer/SmartBody.h"
#include "kvr/base/pointer/SmartPointer.h"
#include "kvr/base/thread/Thread.h"

#include <cstdint>
#include <map>
#include <set>

namespace kvr::util {

// Where and how the settings are kept. The calls come one at a time, under the lock
// of the PersistentSettings that owns the behaviour.
class PersistentSettingsBehavior : public base::SmartBody {
public:
    enum Mode : std::int32_t { ModeClosed = 0, ModeReading = 1, ModeWriting = 2 };

    std::int32_t getMode() const { return mode_; }

    // The stored settings of the key; null when there are none.
    virtual base::SmartPointer<base::Array> readSettings(const base::ItemPath& key) = 0;
    virtual void writeSettings(const base::ItemPath& key, const base::Array& settings) = 0;
    // The settings a key has before anything was stored; null when there are none.
    virtual base::SmartPointer<base::Array> getDefaultSettings(const base::ItemPath& key) = 0;
    // Opens or closes the storage for the new mode; the base records the mode.
    virtual void changeMode(std::int32_t newMode, std::int32_t oldMode);

private:
    std::int32_t mode_ = ModeClosed;
};

class PersistentSettings : public base::SmartBody {
public:
    // With `logErrors` failures of the storage while restoring are logged instead
    // of raised.
    PersistentSettings(base::SmartPointer<PersistentSettingsBehavior> behavior, bool logErrors);
    // Writes the settings still pending (failures are logged) after the background
    // writer has finished.
    ~PersistentSettings() override;
    PersistentSettings(const PersistentSettings&) = delete;
    PersistentSettings& operator=(const PersistentSettings&) = delete;

    // The cached settings of the key, or those the storage reads or gives as default
    // (then cached); null when there are none, which is not cached. A storage failure
    // raises "Unable to read the persistent settings." or "Unable to get the default
    // persistent settings." with the failure as cause (logged instead with logErrors).
    base::SmartPointer<base::Array> restoreSettings(const base::ItemPath& key);
    // Nothing when the array equals the cached one. Otherwise the array is cached and
    // written now or, without `writeNow`, a copy of it as it is now is written by the
    // background writer. The storage's failures pass through when writing now; the
    // background writer logs them, goes on with the other keys and leaves the
    // settings pending for its next run or the destructor.
    void storeSettings(const base::ItemPath& key, const base::SmartPointer<base::Array>& settings, bool writeNow);
    void writeSettingsNow(const base::ItemPath& key, const base::Array& settings);
    void setMode(std::int32_t mode);

    // Waits until the background writer has written what is pending.
    void flush();

private:
    bool writePending();
    // Writes the settings now; a failure of any kind but a fatal error is logged and
    // gives false.
    bool writeLogged(const base::ItemPath& key, const base::Array& settings);

    std::map<base::ItemPath, base::SmartPointer<base::Array>> cache_;
    std::map<base::ItemPath, base::SmartPointer<base::Array>> pending_;
    const bool logErrors_;
    base::SmartPointer<PersistentSettingsBehavior> behavior_;
    base::Mutex lock_;
    // Whether the writer has been started and not yet found pending empty.
    bool saverActive_ = false;
    // The keys whose write failed in the writer's current run.
    std::set<base::ItemPath> failedThisRun_;
    base::SmartPointer<base::ThreadImp> saver_;
};

} // namespace kvr::util
