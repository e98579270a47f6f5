#include "kvr/util/archive/LogFile.h"

#include "kvr/Exception.h"
#include "kvr/Log.h"
#include "kvr/Translation.h"
#include "kvr/base/data/ArraySupport.h"
#include "kvr/base/param/FileFilter.h"
#include "kvr/util/ArchiveGlobals.h"
#include "kvr/util/Messages.h"
#include "kvr/util/archive/ZipArchive.h"

namespace kvr::util {

using kvr::base::makeSmartPointer;
using kvr::os::WindowsPath;

namespace {

const WindowsPath& logEntryPath()
{
    static const WindowsPath path(u"log.xml");
    return path;
}

} // namespace

const kvr::base::FileFilter& LogFile::getFileFilter()
{
    static const kvr::base::FileFilter filter(u"Log Files", u"*.log");
    return filter;
}

WindowsPath LogFile::getDefaultFileName(const AnsiTime& now)
{
    return getDocumentsDirectory() / WindowsPath(now.formatRaw(u"%Y%m%d%H%M%S.log"));
}

void LogFile::writeToZipArchive(const kvr::base::ArraySupport& data, std::uint16_t moduleNumber,
                                const WindowsPath& path, bool reportErrors)
{
    try {
        auto archive = makeSmartPointer<ZipArchive>(path, Archive::ModeCreate, logFilePassword(), false);
        archive->setModuleId(moduleNumber);
        archive->loadManifest();
        archive->setSavePath(path);
        archive->writeArray(logEntryPath(), data.toArray());
        archive->commit();
        // Closing writes the manifest and puts the finished file in place; its
        // failures are this save's failures.
        archive->close();
    } catch (const Exception& e) {
        if (!reportErrors)
            throw;
        Log::write(LogItem(e, LogText(&cat::MSG_CouldNotSaveLog, markDeveloperText(path.getText())),
                           KVR_SITE(cat::FNC_writeToZipArchive, cat::CLS_LogFile), LogTypeError));
    }
}

} // namespace kvr::util
