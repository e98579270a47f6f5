#pragma once
// Decides whether data read from a file is converted, refused or read as it is, from the
// data version of the stored data and the current data version of the program that
// wrote it; announces its decisions to listeners and asks them to accept a conversion.

#include "kvr/Vrm.h"
#include "kvr/base/thread/Event.h"
#include "kvr/base/thread/EventSender.h"
#include "kvr/base/pointer/WeakPointer.h"

#include <cstdint>
#include <string>
#include <utility>

namespace kvr::base {

class VersionTransitionRegistry;

class ConversionEvent : public Event {
public:
    static constexpr Uid uid = 0x2004D;

    ConversionEvent(const Vrm& dataVersion, const Vrm& savedCurrentDataVersion, std::int32_t action,
                    std::int32_t reason, std::int32_t isDecision, std::u16string filePath);

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || Event::isOfType(u); }
    std::u16string getTypeName() const override { return u"ConversionEvent"; }

    Vrm dataVersion;
    Vrm savedCurrentDataVersion;
    // A listener sets it to accept a performed conversion.
    bool accepted = false;
    std::int32_t action;
    std::int32_t reason;
    // 1 announces a decision, 0 asks a question.
    std::int32_t isDecision;
    std::u16string filePath;

protected:
    ConversionEvent* doClone() const override { return new ConversionEvent(*this); }
};

class ConversionHandler : public SmartWeakBody, public PublicEventSender<ConversionEvent> {
public:
    // Actions.
    static constexpr std::int32_t NoConversion = 1;
    static constexpr std::int32_t Convert = 2;
    static constexpr std::int32_t Incompatible = 3;
    static constexpr std::int32_t Aborted = 4;
    // Reasons of an incompatible decision.
    static constexpr std::int32_t ReasonNone = 0;
    static constexpr std::int32_t ReasonNewerData = 1;
    static constexpr std::int32_t ReasonOldBuild = 2;
    static constexpr std::int32_t ReasonOldData = 3;

    using Decision = std::pair<std::int32_t, std::int32_t>;

    ConversionHandler();
    ConversionHandler(bool allowNewerData, bool allowOldData);
    ~ConversionHandler() override;

    // The file path is the path text of the file being read; the entry path names the
    // entry inside it, for archives.
    void setFilePath(const std::u16string& path) { filePath_ = path; }
    const std::u16string& getFilePath() const { return filePath_; }
    void setEntryPath(const std::u16string& path) { entryPath_ = path; }
    const std::u16string& getEntryPath() const { return entryPath_; }
    bool hasEntryPath() const { return !entryPath_.empty(); }
    // Log type of the "has been converted" notice; 0 writes none.
    void setNoticeSeverity(std::int32_t severity) { noticeSeverity_ = severity; }
    std::int32_t getNoticeSeverity() const { return noticeSeverity_; }
    void setMinimumBuildVersion(const Vrm& vrm) { minimumBuildVersion_ = vrm; }
    // Data versions are known by the given registry (the process's by default).
    void setRegistry(const VersionTransitionRegistry* registry) { registry_ = registry; }

    virtual Decision checkConversion(const Vrm& dataVersion, const Vrm& savedCurrentDataVersion);
    // True when the performed conversion may be kept.
    bool confirmConversion(const Vrm& dataVersion, const Vrm& savedCurrentDataVersion);
    Decision sendConversionEvent(const Vrm& dataVersion, const Vrm& savedCurrentDataVersion, Decision decision);
    bool askForConversion(const Vrm& dataVersion, const Vrm& savedCurrentDataVersion);

private:
    bool allowNewerData_ = false;
    bool allowOldData_ = false;
    std::u16string filePath_;
    std::u16string entryPath_;
    Vrm minimumBuildVersion_{0, 0, 0, 0};
    std::int32_t noticeSeverity_ = 1;
    const VersionTransitionRegistry* registry_ = nullptr;
};

} // namespace kvr::base
