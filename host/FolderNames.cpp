#include "host/FolderNames_p.h"

#include "host/Listing_p.h"
#include "host/Object_p.h"
#include "host/Text.h"

#include <cerrno>
#include <cstdint>
#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <pthread.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>
#include <unordered_map>
#include <utility>
#include <vector>

namespace host::detail {

namespace {

std::u16string folded(std::u16string_view name)
{
    std::u16string key(name);
    for (auto& c : key)
        c = foldCase(c);
    return key;
}

// Calls `take` with every name of the directory's listing but "." and ".."; false when
// the directory cannot be opened. A listing that fails part way sets `error`.
template <typename Take>
bool listFolder(const std::string& directory, int& error, Take&& take)
{
    error = 0;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(directory.c_str()), ::closedir);
    if (!dir)
        return false;
    error = readNames(dir.get(), [&](std::string_view name, const dirent&) {
        take(name);
        return true;
    });
    return true;
}

// The better of two host names for one folded name: the first in listing order.
bool listsBefore(const std::string& a, const std::string& b) { return compareNames(fromUtf8(a), fromUtf8(b)) < 0; }

// The first name in listing order that equals `name` ignoring case.
class BestMatch {
public:
    explicit BestMatch(std::u16string_view name) : name_(name) {}
    void operator()(std::string_view raw)
    {
        if (equalsIgnoreCase(fromUtf8(raw), name_) && (best_.empty() || listsBefore(std::string(raw), best_)))
            best_ = std::string(raw);
    }
    std::string result(int error) const { return error == 0 ? best_ : std::string(); }

private:
    std::u16string_view name_;
    std::string best_;
};

std::string scanFolder(const std::string& directory, std::u16string_view name, int& error)
{
    BestMatch match(name);
    listFolder(directory, error, [&](std::string_view raw) { match(raw); });
    return match.result(error);
}

// File systems whose changes all pass through this kernel, so that its change
// reports are complete. Network and user-space file systems change behind its back.
bool reportsEveryChange(const std::string& directory)
{
    struct statfs fs {};
    if (::statfs(directory.c_str(), &fs) != 0)
        return false;
    switch (static_cast<std::uint32_t>(fs.f_type)) {
    case EXT4_SUPER_MAGIC: // also ext2 and ext3
    case TMPFS_MAGIC:
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case F2FS_SUPER_MAGIC:
    case OVERLAYFS_SUPER_MAGIC:
        return true;
    default:
        return false;
    }
}

// The folded names of the watched folders. One lock guards it all; a listing is made
// under it, so that a folder is listed once however many threads ask.
class FolderNames {
public:
    static FolderNames& instance()
    {
        // Never destroyed: a thread may still resolve a path while the process ends.
        static FolderNames* const names = new FolderNames;
        return *names;
    }

    std::string find(const std::string& directory, std::u16string_view name, int& error)
    {
        // Which folder the path names is asked before the lock is taken, so that the
        // threads that resolve paths at once do not wait on each other's system calls.
        struct stat st {};
        const bool isFolder = ::stat(directory.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        std::lock_guard lock(mutex_);
        if (forked_)
            forget();
        error = 0;
        Folder* folder = isFolder ? watched(directory, st, error) : nullptr;
        if (!folder) {
            if (error != 0)
                return {};
            return scanFolder(directory, name, error);
        }
        const auto found = folder->names.find(folded(name));
        if (found == folder->names.end())
            return {};
        const std::string* best = &found->second.front();
        for (const auto& candidate : found->second)
            if (listsBefore(candidate, *best))
                best = &candidate;
        return *best;
    }

private:
    using Key = std::pair<dev_t, ino_t>;
    struct Folder {
        int watch = -1;
        std::uint64_t lastUse = 0;
        // Folded name to the host names that fold to it (usually one).
        std::unordered_map<std::u16string, std::vector<std::string>> names;
        std::size_t count = 0; // host names

        // Whether the name was new.
        bool add(const std::string& raw)
        {
            auto& list = names[folded(fromUtf8(raw))];
            for (const auto& present : list)
                if (present == raw)
                    return false;
            list.push_back(raw);
            ++count;
            return true;
        }
        // Whether the name was there.
        bool remove(const std::string& raw)
        {
            const auto found = names.find(folded(fromUtf8(raw)));
            if (found == names.end() || std::erase(found->second, raw) == 0)
                return false;
            if (found->second.empty())
                names.erase(found);
            --count;
            return true;
        }
    };

    // Enough folders for an extraction's working set; each costs a kernel watch.
    static constexpr std::size_t maxFolders = 64;
    // The names kept of all folders together, some hundred megabytes at the most: a
    // folder that others may fill holds as many as they like. One that alone holds
    // more is listed by every look-up.
    static constexpr std::size_t maxNames = std::size_t(1) << 21;
    static constexpr std::uint32_t watchMask =
        IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_ONLYDIR;

    FolderNames()
    {
        // A child shares the parent's report queue: reading it there would take the
        // parent's reports. The child starts over with a queue of its own.
        ::pthread_atfork([] { instance().mutex_.lock(); }, [] { instance().mutex_.unlock(); },
                         [] {
                             instance().forked_ = true;
                             instance().mutex_.unlock();
                         });
    }

    // The names of the folder `st` tells of, listed now or kept from the reports;
    // null with `error` 0 when it is not watched (the caller lists it), with `error`
    // set when listing failed.
    Folder* watched(const std::string& directory, const struct stat& st, int& error)
    {
        error = 0;
        if (queue_ >= 0)
            applyReports();
        // Without a queue (the user's limit on them reached) a look-up lists the folder.
        if (queue_ < 0)
            queue_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (queue_ < 0)
            return nullptr;
        const Key key{st.st_dev, st.st_ino};
        if (const auto found = folders_.find(key); found != folders_.end()) {
            found->second.lastUse = ++uses_;
            return &found->second;
        }
        if (!reportsEveryChange(directory))
            return nullptr;
        if (folders_.size() >= maxFolders)
            evictLeastUsed();
        // Watched before it is listed: a change made during the listing is reported
        // as well, and applying it again changes nothing.
        const int watch = ::inotify_add_watch(queue_, directory.c_str(), watchMask);
        if (watch < 0)
            return nullptr;
        if (const auto same = watches_.find(watch); same != watches_.end())
            drop(watch);
        Folder folder;
        folder.watch = watch;
        if (!listFolder(directory, error, [&](std::string_view raw) { folder.add(std::string(raw)); }) || error != 0) {
            ::inotify_rm_watch(queue_, watch);
            return nullptr;
        }
        struct stat listed {};
        // Another folder took the path while it was listed (not this one's names), or
        // there are too many to keep.
        if (::stat(directory.c_str(), &listed) != 0 || listed.st_dev != st.st_dev || listed.st_ino != st.st_ino ||
            folder.count > maxNames) {
            ::inotify_rm_watch(queue_, watch);
            return nullptr;
        }
        folder.lastUse = ++uses_;
        watches_[watch] = key;
        keptNames_ += folder.count;
        Folder& kept = folders_.insert_or_assign(key, std::move(folder)).first->second;
        keepWithinBudget(key);
        return &kept;
    }

    void applyReports()
    {
        alignas(inotify_event) char buffer[16384];
        for (;;) {
            const ssize_t length = ::read(queue_, buffer, sizeof buffer);
            if (length < 0) {
                if (errno == EINTR)
                    continue;
                if (errno != EAGAIN)
                    forget();
                return;
            }
            for (ssize_t at = 0; at < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                if (event->mask & IN_Q_OVERFLOW) {
                    // Reports were lost: no listing can be trusted.
                    forget();
                    return;
                }
                const auto owner = watches_.find(event->wd);
                if (owner == watches_.end())
                    continue;
                if (event->mask & (IN_IGNORED | IN_DELETE_SELF)) {
                    drop(event->wd);
                    continue;
                }
                Folder& folder = folders_.at(owner->second);
                const std::string raw(event->len ? event->name : "");
                if (raw.empty())
                    continue;
                if ((event->mask & (IN_CREATE | IN_MOVED_TO)) && folder.add(raw))
                    ++keptNames_;
                else if ((event->mask & (IN_DELETE | IN_MOVED_FROM)) && folder.remove(raw))
                    --keptNames_;
            }
            keepWithinBudget();
            // A read that did not fill the buffer took every report made so far.
            if (static_cast<std::size_t>(length) + sizeof(inotify_event) + NAME_MAX + 1 <= sizeof buffer)
                return;
        }
    }

    // Forgets a folder whose watch the kernel has ended or reused.
    void drop(int watch)
    {
        const auto owner = watches_.find(watch);
        if (owner == watches_.end())
            return;
        keptNames_ -= folders_.at(owner->second).count;
        folders_.erase(owner->second);
        watches_.erase(owner);
    }

    // Ends the watch of the least used folder but `spared`, and forgets it; false when
    // there is none.
    bool evictLeastUsed(std::optional<Key> spared = std::nullopt)
    {
        auto oldest = folders_.end();
        for (auto it = folders_.begin(); it != folders_.end(); ++it)
            if (it->first != spared && (oldest == folders_.end() || it->second.lastUse < oldest->second.lastUse))
                oldest = it;
        if (oldest == folders_.end())
            return false;
        ::inotify_rm_watch(queue_, oldest->second.watch);
        watches_.erase(oldest->second.watch);
        keptNames_ -= oldest->second.count;
        folders_.erase(oldest);
        return true;
    }

    // Forgets the least used folders (but `spared`) until the names kept are within
    // their bound.
    void keepWithinBudget(std::optional<Key> spared = std::nullopt)
    {
        while (keptNames_ > maxNames && evictLeastUsed(spared)) {
        }
    }

    // Drops every listing and the report queue; the next look-up starts a new one.
    void forget()
    {
        if (queue_ >= 0)
            ::close(queue_);
        queue_ = -1;
        folders_.clear();
        watches_.clear();
        keptNames_ = 0;
        forked_ = false;
    }

    std::mutex mutex_;
    int queue_ = -1;
    bool forked_ = false;
    std::uint64_t uses_ = 0;
    std::size_t keptNames_ = 0;
    std::map<Key, Folder> folders_;
    std::unordered_map<int, Key> watches_;
};

} // namespace

std::string findIgnoringCase(const std::string& directory, std::u16string_view name, int& error)
{
    return FolderNames::instance().find(directory, name, error);
}

std::string findIgnoringCaseAt(int folder, std::u16string_view name, int& error)
{
    // The descriptor's name in /proc leads to the open folder itself, whatever has
    // become of the path it was reached by.
    return FolderNames::instance().find(descriptorPath(folder), name, error);
}

} // namespace host::detail
