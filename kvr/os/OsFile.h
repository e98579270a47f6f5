#pragma once
// A file of the file system. Every operation but open, getOpenMode and isOpen needs
// an open file and raises "File is not open." otherwise.

#include "kvr/Catalogue.h"
#include "kvr/os/FileBase.h"

namespace kvr::os {

class OsFile : public FileBase {
public:
    OsFile() = default;
    // Closes an open file; a failure of that close is swallowed.
    ~OsFile() override;
    OsFile(const OsFile&) = delete;
    OsFile& operator=(const OsFile&) = delete;
    OsFile(OsFile&& other) noexcept;
    OsFile& operator=(OsFile&& other) noexcept;

    void open(const WindowsPath& path, std::int32_t mode) override;
    // Creates and opens (ModeReadWrite) a new file beside `target` that takes its
    // permissions; `temporary` receives its path, `replacing` (when given) whether
    // anything stands at the target. See ReplacementFile.
    void openReplacement(const WindowsPath& target, WindowsPath& temporary, bool* replacing = nullptr);
    std::uint32_t read(void* buffer, std::uint32_t count) override;
    // Reads from `position`; the file position stays where it was.
    std::uint32_t readAt(std::uint64_t position, void* buffer, std::uint32_t count);
    void write(const void* buffer, std::uint32_t count) override;
    void close() override;
    void flush() override;
    // Starts writing the data to the disk without waiting for it.
    void startWriteback();
    // Waits until the data is on the disk (not the times and the like).
    void flushData();
    std::uint64_t getPosition() override;
    void setPosition(std::int64_t distance, std::int32_t origin) override;
    std::int32_t getOpenMode() const override { return mode_; }
    bool isOpen() const override { return handle_ >= 0; }
    std::uint64_t getSize() override;
    // Ends the file at the position.
    void setEndOfFile();

private:
    friend class WindowsFileProperties; // sets its properties on the open file

    void checkOpen(const LogNameEntry& function) const;

    int handle_ = -1;
    std::int32_t mode_ = 0;
};

} // namespace kvr::os
