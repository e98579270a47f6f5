#pragma once
// A plain directory used as an archive.

#include "kvr/util/archive/Archive.h"

namespace kvr::util {

// ModeShadow works on a temporary copy that commit (or closing with ModeCommitOnClose)
// writes back; ModeShadow with ModeReadOnly gives no handler. Otherwise the directory is
// used directly; with ModeReadOnly, writing operations are refused ("No write access.").
class FileArchive : public Archive {
public:
    FileArchive(const kvr::os::WindowsPath& directory, int mode);
    ~FileArchive() override;

    kvr::os::WindowsPath getPath() const override { return directory_; }
    std::unique_ptr<ArchiveHandler> createHandler(int mode) override;

private:
    kvr::os::WindowsPath directory_;
};

} // namespace kvr::util
