#include "kvr/util/archive/ParallelZipExtraction.h"

#include "kvr/Exception.h"
#include "kvr/os/FileBase.h"
#include "kvr/os/FileStream.h"
#include "kvr/util/Zipfile.h"
#include "kvr/util/archive/ZipfileHandler.h"

#include <algorithm>
#include <map>
#include <stdexcept>
#include <string>

namespace kvr::util {

using kvr::base::FileStream;
using kvr::base::makeSmartPointer;
using kvr::base::SmartPointer;
using kvr::os::FileBase;
using kvr::os::ReplacementFile;
using kvr::os::WindowsPath;

namespace {

// Per worker: the in-order window ahead of the caller, and the copy block.
constexpr std::size_t windowEntriesPerWorker = 16;
constexpr std::uint64_t windowBytesPerWorker = 16u << 20;
constexpr std::uint32_t copyBlock = 256u << 10;

// A worker's own reader of the archive: a handle of its own, and the directory the
// extraction read once when it could be read whole.
struct Reader {
    SmartPointer<FileStream> stream;
    SmartPointer<Zipfile> zip;

    Zipfile& open(const WindowsPath& archive, const std::shared_ptr<const CentralZipDir>& directory)
    {
        if (!zip) {
            stream = makeSmartPointer<FileStream>();
            stream->open(archive, FileBase::ModeRead);
            zip = directory ? makeSmartPointer<Zipfile>(stream.get(), directory)
                            : makeSmartPointer<Zipfile>(stream.get(), false);
        }
        return *zip;
    }
    void reset()
    {
        zip = nullptr;
        stream = nullptr;
    }
};

} // namespace

ParallelZipExtraction::ParallelZipExtraction(const WindowsPath& archive, const ZipPassword& password,
                                             std::vector<Entry> entries, unsigned threads, Prepare prepare)
    : ParallelZipExtraction(nullptr, archive, password, std::move(entries), threads, std::move(prepare))
{}

ParallelZipExtraction::ParallelZipExtraction(Zipfile& directory, const WindowsPath& archive,
                                             const ZipPassword& password, std::vector<Entry> entries, unsigned threads,
                                             Prepare prepare)
    : ParallelZipExtraction(&directory, archive, password, std::move(entries), threads, std::move(prepare))
{}

ParallelZipExtraction::ParallelZipExtraction(Zipfile* directory, const WindowsPath& archive,
                                             const ZipPassword& password, std::vector<Entry> entries, unsigned threads,
                                             Prepare prepare)
    : archive_(archive), password_(password), prepare_(std::move(prepare))
{
    if (threads == 0)
        threads = std::max(1u, std::thread::hardware_concurrency());
    threads = static_cast<unsigned>(std::min<std::size_t>(threads, entries.size()));

    jobs_.resize(entries.size());
    bytesBefore_.resize(entries.size() + 1);
    {
        Reader reader;
        Zipfile& zip = directory ? *directory : reader.open(archive_, nullptr);
        try {
            directory_ = zip.shareDirectory();
        } catch (const Exception&) {
            // A damaged directory: each worker reads it on its own, and the entries
            // it cannot find fail in their turn, as they would one by one.
        }
        // Targets compare as paths do: letter case ignored.
        std::map<WindowsPath, std::size_t, EntryPathLess> lastWithTarget;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            Job& job = jobs_[i];
            job.entry = std::move(entries[i]);
            try {
                job.size = zip.getUncompressedSize(job.entry.path);
            } catch (const Exception&) {
                // Not in the archive: its worker raises that when it gets there.
            }
            bytesBefore_[i + 1] = bytesBefore_[i] + job.size;
            auto [slot, first] = lastWithTarget.try_emplace(job.entry.target, i);
            job.after = first ? i : slot->second;
            slot->second = i;
        }
    }
    windowCount_ = windowEntriesPerWorker * std::max(1u, threads);
    windowBytes_ = windowBytesPerWorker * std::max(1u, threads);
    for (std::size_t i = 0; i < jobs_.size(); ++i)
        if (jobs_[i].size * std::max(1u, threads) > windowBytes_)
            large_.push_back(i);

    workers_.reserve(threads);
    for (unsigned i = 0; i < threads; ++i)
        workers_.emplace_back([this](std::stop_token stop) { work(stop); });
    dispatch();
}

ParallelZipExtraction::~ParallelZipExtraction()
{
    // Stopped and joined before the files not taken are discarded with the jobs.
    workers_.clear();
}

bool ParallelZipExtraction::startsNow(std::size_t index) const
{
    const Job& job = jobs_[index];
    // Its target must hold the earlier entry's file first, as one entry after another would.
    if (job.after != index && job.after >= settled_)
        return false;
    if (index == next_)
        return true;
    const std::uint64_t ahead = bytesBefore_[index] - bytesBefore_[next_];
    if (index - next_ < windowCount_ && ahead < windowBytes_)
        return true;
    return ahead <= job.size * std::max<std::size_t>(1, workers_.size());
}

void ParallelZipExtraction::dispatch()
{
    while (frontier_ < jobs_.size() && (jobs_[frontier_].handed || startsNow(frontier_))) {
        if (!jobs_[frontier_].handed)
            hand(frontier_);
        ++frontier_;
    }
    while (nextLarge_ < large_.size() && large_[nextLarge_] < frontier_)
        ++nextLarge_;
    for (std::size_t i = nextLarge_; i < large_.size(); ++i) {
        const std::size_t index = large_[i];
        if (!jobs_[index].handed && startsNow(index))
            hand(index);
    }
}

void ParallelZipExtraction::hand(std::size_t index)
{
    Job& job = jobs_[index];
    job.handed = true;
    std::exception_ptr failure;
    bool prepared = false;
    try {
        prepared = !prepare_ || prepare_(index);
    } catch (...) {
        failure = std::current_exception();
    }
    {
        std::lock_guard lock(mutex_);
        if (prepared) {
            job.state = State::Queued;
            queue_.push_back(index);
        } else {
            job.state = failure ? State::Failed : State::LeftOut;
            job.failure = failure;
        }
    }
    if (prepared)
        queued_.notify_one();
}

std::unique_ptr<ReplacementFile> ParallelZipExtraction::take()
{
    if (next_ >= jobs_.size())
        throw std::logic_error("every entry of the extraction has been taken");
    settled_ = next_;
    dispatch();
    std::unique_ptr<ReplacementFile> file;
    std::exception_ptr failure;
    State state;
    {
        std::unique_lock lock(mutex_);
        Job& job = jobs_[next_];
        finished_.wait(lock, [&] {
            return job.state == State::Done || job.state == State::Failed || job.state == State::LeftOut;
        });
        state = job.state;
        file = std::move(job.file);
        failure = job.failure;
        job.failure = nullptr;
    }
    ++next_;
    dispatch();
    if (failure)
        std::rethrow_exception(failure);
    if (state == State::LeftOut || !file)
        throw std::logic_error("the entry was left out of the extraction");
    if (file->isReplacing())
        flushReadyAfter(*file);
    return file;
}

void ParallelZipExtraction::flushReadyAfter(ReplacementFile& file)
{
    // A finished job's file is the caller's alone: its worker is done with it.
    std::vector<std::size_t> ready;
    {
        std::lock_guard lock(mutex_);
        for (std::size_t index = next_; index < jobs_.size() && jobs_[index].state == State::Done; ++index)
            if (jobs_[index].file && jobs_[index].file->isReplacing())
                ready.push_back(index);
    }
    file.makeDurable();
    for (const std::size_t index : ready) {
        Job& job = jobs_[index];
        try {
            job.file->makeDurable();
        } catch (...) {
            // Raised in its own turn; the file is discarded already.
            std::lock_guard lock(mutex_);
            job.file.reset();
            job.state = State::Failed;
            job.failure = std::current_exception();
        }
    }
}

void ParallelZipExtraction::work(std::stop_token stop)
{
    Reader reader;
    std::unique_ptr<char[]> block;
    for (;;) {
        std::size_t index = 0;
        {
            std::unique_lock lock(mutex_);
            if (!queued_.wait(lock, stop, [&] { return !queue_.empty(); }))
                return;
            index = queue_.front();
            queue_.pop_front();
            jobs_[index].state = State::Running;
        }
        // The entry and its target do not change once the jobs are made.
        const Entry& entry = jobs_[index].entry;
        std::unique_ptr<ReplacementFile> file;
        std::exception_ptr failure;
        try {
            Zipfile& zip = reader.open(archive_, directory_);
            if (!block)
                block = std::make_unique_for_overwrite<char[]>(copyBlock);
            file = std::make_unique<ReplacementFile>(entry.target);
            zip.open(entry.path, FileBase::ModeRead, password_);
            ZipfileStream in(&zip);
            // Reading up to the end is what compares the CRC-32 and the size.
            for (std::uint32_t got; (got = in.read(block.get(), copyBlock)) != 0;) {
                if (stop.stop_requested()) {
                    file.reset();
                    break;
                }
                file->write(block.get(), got);
            }
            if (file) {
                if (entry.readOnly)
                    file->setReadOnly();
                file->complete();
            }
        } catch (...) {
            failure = std::current_exception();
            file.reset();
            // Whatever state the failure left the reader in, the next entry starts afresh.
            reader.reset();
        }
        {
            std::lock_guard lock(mutex_);
            Job& job = jobs_[index];
            // Moved, not copied: once the lock is given back this thread holds
            // nothing of the entry, not even a reference to its exception.
            job.state = failure ? State::Failed : State::Done;
            job.file = std::move(file);
            job.failure = std::move(failure);
        }
        finished_.notify_all();
    }
}

} // namespace kvr::util
