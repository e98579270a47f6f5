#include "kvr/util/archive/ZipArchive.h"

#include "kvr/Exception.h"
#include "kvr/Translation.h"
#include "kvr/os/FileBase.h"
#include "kvr/os/FileStream.h"
#include "kvr/os/ReplacementFile.h"
#include "kvr/util/ArchiveGlobals.h"
#include "kvr/util/Messages.h"
#include "kvr/util/archive/ZipfileHandler.h"

#include <cstdio>

namespace kvr::util {

using kvr::base::makeSmartPointer;
using kvr::base::StreamPointer;
using kvr::os::FileBase;
using kvr::os::WindowsPath;

namespace {

constexpr int modeReadOnly = Archive::ModeReadOnly;
constexpr int modeUpdate = Archive::ModeShadow;
constexpr int modeCreate = Archive::ModeCreate;
constexpr int modeNoHandler = Archive::ModeNoHandler;

// The password of the encrypted archives: the derivation value as eight upper-case
// hexadecimal digits in UTF-16 (little-endian, no byte-order mark), encrypted with
// the traditional ZIP cipher keyed by the key material. Never stored, never logged.
ZipPassword deriveArchivePassword()
{
    char digits[9];
    std::snprintf(digits, sizeof digits, "%08X", static_cast<unsigned>(archiveDerivationValue()));
    ZipPassword password;
    password.reserve(16);
    for (int i = 0; i < 8; ++i) {
        password.push_back(static_cast<std::uint8_t>(digits[i]));
        password.push_back(0);
    }
    ZipCipher cipher(archiveKeyMaterial());
    cipher.encrypt(password.data(), static_cast<std::uint32_t>(password.size()));
    return password;
}

std::u16string modeText(int mode)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned>(mode));
    return markDeveloperText(std::u16string(text, text + std::char_traits<char>::length(text)));
}

// A file that the caller opened and keeps: read through, never written or closed.
class LentFile : public kvr::base::StreamBase {
public:
    explicit LentFile(const StreamPointer& file) : file_(file) {}

    std::uint32_t getSize() const override { return file_->getSize(); }
    void setPosition(std::uint32_t position) override { file_->setPosition(position); }
    std::uint32_t getPosition() const override { return file_->getPosition(); }
    std::uint32_t read(void* buffer, std::uint32_t count) override { return file_->read(buffer, count); }
    std::uint32_t readAt(std::uint32_t position, void* buffer, std::uint32_t count) override
    {
        return file_->readAt(position, buffer, count);
    }
    using StreamBase::write;
    void write(const void*, std::uint32_t) override
    {
        throw Exception(LogTextBase(&cat::MSG_NoWriteAccess), KVR_SITE(cat::FNC_write, cat::CLS_EncryptedZipArchive));
    }
    void close() override {}
    void flush() override {}
    bool isOpen() const override { return file_->isOpen(); }

private:
    StreamPointer file_;
};

void prepareManifest(ArchiveHandler& handler, int mode)
{
    if (mode & modeReadOnly)
        handler.ensureManifest();
    else
        handler.loadManifest();
}

} // namespace

// --- ZipArchive ----------------------------------------------------------------------------

ZipArchive::ZipArchive(const WindowsPath& path, int mode, bool append) : ZipArchive(path, mode, ZipPassword(), append)
{
}

ZipArchive::ZipArchive(const WindowsPath& path, int mode, const ZipPassword& password, bool append)
    : ZipArchive(path, mode, password, append, false)
{
}

ZipArchive::ZipArchive(const WindowsPath& path, int mode, const ZipPassword& password, bool append,
                       bool singlePassword)
    : Archive(mode), path_(path), password_(password), singlePassword_(singlePassword)
{
    setHandler(makeHandler(path_, mode, password_, append, singlePassword_, zipInterface_));
}

std::unique_ptr<ArchiveHandler> ZipArchive::createHandler(int mode)
{
    return makeHandler(path_, mode, password_, false, singlePassword_, zipInterface_);
}

std::unique_ptr<ArchiveHandler> ZipArchive::makeHandler(const WindowsPath& path, int mode, const ZipPassword& password,
                                                        bool append, bool singlePassword,
                                                        ZipfileHandlerBase*& zipInterface)
{
    zipInterface = nullptr;
    const bool readOnly = mode & modeReadOnly;
    const bool create = mode & modeCreate;
    if ((mode & modeNoHandler) || (readOnly && create))
        return nullptr;
    if (mode & modeUpdate) {
        auto handler = std::make_unique<ShadowZipHandler>(path, password, append, readOnly || !create, singlePassword);
        zipInterface = handler.get();
        return handler;
    }
    StreamPointer stream;
    if (create) {
        // A new archive replaces the file only once it is finished.
        stream = makeSmartPointer<kvr::os::ReplacementFile>(path);
    } else {
        auto file = makeSmartPointer<kvr::base::FileStream>();
        file->open(path, readOnly ? FileBase::ModeRead : FileBase::ModeReadWrite);
        stream = file;
    }
    auto handler = std::make_unique<ZipfileHandler>(stream.get(), password, readOnly, append);
    zipInterface = handler.get();
    return handler;
}

ZipfileHandlerBase& ZipArchive::zip()
{
    checkHandler();
    return *zipInterface_;
}

void ZipArchive::setPassword(const ZipPassword& password)
{
    password_ = password;
    zip().setPassword(password);
}

std::uint32_t ZipArchive::getCrc(const WindowsPath& path) { return zip().getCrc(path); }

bool ZipArchive::checkIntegrity() { return zip().checkIntegrity(); }

bool ZipArchive::checkPassword(bool stopAfterFirst) { return zip().checkPassword(stopAfterFirst); }

kvr::base::SmartPointer<kvr::os::ReplacementFile> ZipArchive::closeBesideFile()
{
    kvr::base::SmartPointer<kvr::os::ReplacementFile> replacement;
    if (auto* handler = dynamic_cast<ZipfileHandler*>(getHandler()))
        replacement = handler->keepReplacement();
    close();
    return replacement;
}

// --- EncryptedZipArchive -------------------------------------------------------------------

EncryptedZipArchive::EncryptedZipArchive(const WindowsPath& path, int mode, bool append)
    : ZipArchive(path, modeNoHandler, append)
{
    reopen(mode);
}

EncryptedZipArchive::EncryptedZipArchive(const StreamPointer& file, const WindowsPath& path,
                                         std::shared_ptr<InflationBudget> budget)
    : ZipArchive(path, modeNoHandler, false), budget_(std::move(budget))
{
    lendFile(file);
    reopen(modeReadOnly);
}

EncryptedZipArchive::EncryptedZipArchive(const kvr::base::SmartPointer<kvr::os::ReplacementFile>& file,
                                         const WindowsPath& path)
    : ZipArchive(path, modeNoHandler, false)
{
    lendFile(file);
    reopen(modeCreate);
}

std::unique_ptr<ArchiveHandler> EncryptedZipArchive::createHandler(int mode)
{
    zipInterface_ = nullptr;
    if (mode & modeNoHandler)
        return nullptr;
    const ZipPassword password = deriveArchivePassword();
    storePassword(password);
    ZipfileHandlerBase* zipPart = nullptr;
    std::unique_ptr<ArchiveHandler> handler;
    if (getLentFile()) {
        // Read, or a new archive written into the caller's replacement: the file is the
        // caller's.
        if (mode == modeCreate && dynamic_cast<kvr::os::ReplacementFile*>(getLentFile().get())) {
            auto direct = std::make_unique<ZipfileHandler>(getLentFile().get(), ZipPassword(), false, false);
            zipPart = direct.get();
            handler = std::move(direct);
        } else if (mode == modeReadOnly) {
            const StreamPointer lent = makeSmartPointer<LentFile>(getLentFile());
            auto direct = std::make_unique<ZipfileHandler>(lent.get(), ZipPassword(), true, false);
            if (budget_ && !budget_->takeDirectory(direct->getEntryCount(), direct->getDirectorySize()))
                budget_->refuse(Exception(LogText(&cat::MSG_DirectoryBudgetSpent, budget_->getDirectoryEntries(),
                                                  budget_->getDirectoryBytes(), markDeveloperText(getPath().getText())),
                                          KVR_SITE(cat::FNC_createHandler, cat::CLS_EncryptedZipArchive)));
            zipPart = direct.get();
            handler = std::move(direct);
        }
    } else if (mode & modeUpdate) {
        // The shadow reads the manifest from its copy; no handler on the file itself is
        // made first, so opening changes nothing on disk.
        handler = makeHandler(getPath(), mode, password, false, isSinglePassword(), zipPart);
    } else {
        // The manifest is stored in the clear, so it is read before the password is set.
        handler = makeHandler(getPath(), mode, ZipPassword(), false, isSinglePassword(), zipPart);
    }
    if (!handler)
        throw Exception(LogText(&cat::MSG_NoHandlerForMode, markDeveloperText(getPath().getText()), modeText(mode)),
                        KVR_SITE(cat::FNC_createHandler, cat::CLS_EncryptedZipArchive));
    handler->limitArrayEntries(maximumEntrySize, getPath(), budget_);
    prepareManifest(*handler, mode);
    zipPart->setPassword(password);
    zipInterface_ = zipPart;
    return handler;
}

} // namespace kvr::util
