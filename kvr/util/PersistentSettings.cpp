#include "kvr/util/PersistentSettings.h"

#include "kvr/Log.h"
#include "kvr/util/Messages.h"

#include <algorithm>
#include <thread>

namespace kvr::util {

using base::Array;
using base::ItemPath;
using base::MutexLocker;
using base::SmartPointer;

void PersistentSettingsBehavior::changeMode(std::int32_t newMode, std::int32_t) { mode_ = newMode; }

PersistentSettings::PersistentSettings(SmartPointer<PersistentSettingsBehavior> behavior, bool logErrors)
    : logErrors_(logErrors), behavior_(std::move(behavior)),
      saver_(new base::ThreadImp(this, &PersistentSettings::writePending, u"PersistentSettingsSaver"))
{
}

PersistentSettings::~PersistentSettings()
{
    flush();
    saver_ = nullptr;
    // What the writer could not write gets one more attempt; a destructor cannot
    // raise, so a failure is logged.
    MutexLocker locker(lock_);
    while (!pending_.empty()) {
        const ItemPath key = pending_.begin()->first;
        const SmartPointer<Array> snapshot = pending_.begin()->second;
        pending_.erase(pending_.begin());
        try {
            writeLogged(key, *snapshot);
        } catch (...) {
            // A fatal error has been reported where it was raised; a destructor
            // cannot pass it on.
        }
    }
}

SmartPointer<Array> PersistentSettings::restoreSettings(const ItemPath& key)
{
    MutexLocker locker(lock_);
    if (auto cached = cache_.find(key); cached != cache_.end())
        return cached->second;

    // Asks the storage; its failures become `message`, raised or logged.
    auto ask = [&](const MessageEntry& message, auto&& call) -> SmartPointer<Array> {
        auto fail = [&](const LogItemBase* cause) -> SmartPointer<Array> {
            const LogLocation site = KVR_SITE(cat::FNC_restoreSettings, cat::CLS_PersistentSettings);
            if (!logErrors_) {
                if (cause)
                    throw Exception(*cause, LogTextBase(&message), site);
                throw Exception(LogTextBase(&message), site);
            }
            if (cause)
                Log::write(LogItem(*cause, LogTextBase(&message), site, LogTypeDevelopment));
            else
                Log::write(LogItem(LogTextBase(&message), site, LogTypeDevelopment));
            return nullptr;
        };
        try {
            return call();
        } catch (const FatalException&) {
            throw;
        } catch (const Exception& e) {
            return fail(&e);
        } catch (...) {
            return fail(nullptr);
        }
    };

    SmartPointer<Array> settings = ask(cat::MSG_UnableToReadPersistentSettings, [&] {
        setMode(PersistentSettingsBehavior::ModeReading);
        return behavior_->readSettings(key);
    });
    if (!settings)
        settings = ask(cat::MSG_UnableToGetDefaultPersistentSettings, [&] { return behavior_->getDefaultSettings(key); });
    if (settings)
        cache_[key] = settings;
    return settings;
}

void PersistentSettings::storeSettings(const ItemPath& key, const SmartPointer<Array>& settings, bool writeNow)
{
    MutexLocker locker(lock_);
    if (auto cached = cache_.find(key);
        cached != cache_.end() && cached->second &&
        cached->second->compare(*settings, false, true, base::ArrayCompareMode::ByPosition) == 0)
        return;
    cache_[key] = settings;
    // New settings deserve a new attempt even when the writer passed over the key.
    failedThisRun_.erase(key);
    if (writeNow) {
        writeSettingsNow(key, *settings);
        return;
    }
    // The writer works later on another thread: it gets the settings as they are now,
    // not the caller's array, which may change meanwhile.
    pending_[key] = settings->cloneWithReferences(false, true);
    if (!saverActive_) {
        saverActive_ = true;
        saver_->start(true);
    }
}

void PersistentSettings::writeSettingsNow(const ItemPath& key, const Array& settings)
{
    MutexLocker locker(lock_);
    setMode(PersistentSettingsBehavior::ModeWriting);
    behavior_->writeSettings(key, settings);
    behavior_->changeMode(PersistentSettingsBehavior::ModeClosed, PersistentSettingsBehavior::ModeWriting);
    pending_.erase(key);
}

void PersistentSettings::setMode(std::int32_t mode)
{
    MutexLocker locker(lock_);
    const std::int32_t current = behavior_->getMode();
    if (current != mode)
        behavior_->changeMode(mode, current);
}

void PersistentSettings::flush()
{
    for (;;) {
        {
            MutexLocker locker(lock_);
            if (!saverActive_)
                return;
        }
        saver_->join();
        std::this_thread::yield();
    }
}

bool PersistentSettings::writePending()
{
    MutexLocker locker(lock_);
    // One attempt per key and run of the writer: a key whose write fails is passed
    // over so that it does not hold back the keys after it, and stays pending for
    // the next run (started by the next store) or the destructor.
    auto next = std::find_if(pending_.begin(), pending_.end(),
                             [&](const auto& entry) { return !failedThisRun_.contains(entry.first); });
    if (next == pending_.end()) {
        failedThisRun_.clear();
        saverActive_ = false;
        return false;
    }
    const ItemPath key = next->first;
    const SmartPointer<Array> snapshot = next->second;
    try {
        if (!writeLogged(key, *snapshot))
            failedThisRun_.insert(key);
    } catch (...) {
        // A fatal error ends the writer; flush must not wait for it.
        failedThisRun_.clear();
        saverActive_ = false;
        throw;
    }
    return true;
}

bool PersistentSettings::writeLogged(const ItemPath& key, const Array& settings)
{
    // Nobody waits for this write to raise to: the failure goes to the log, whatever
    // the storage threw.
    auto fail = [&](const LogItemBase* cause) {
        const LogLocation site = KVR_SITE(cat::FNC_writeSettingsNow, cat::CLS_PersistentSettings);
        const MessageEntry* message = &cat::MSG_UnableToWritePersistentSettings;
        if (cause)
            Log::write(LogItem(*cause, LogTextBase(message), site, LogTypeDevelopment));
        else
            Log::write(LogItem(LogTextBase(message), site, LogTypeDevelopment));
        return false;
    };
    try {
        writeSettingsNow(key, settings);
        return true;
    } catch (const FatalException&) {
        throw;
    } catch (const Exception& e) {
        return fail(&e);
    } catch (...) {
        return fail(nullptr);
    }
}

} // namespace kvr::util
