#pragma once
// The stored content of a log file: named log sequences and, optionally, the default
// log handler whose sequences they are.

#include "kvr/base/log/DefaultLogHandler.h"

namespace kvr::base {

class LogFileData : public Storable {
public:
    static constexpr Uid uid = 0x2006F;

    // No sequences, no handler.
    LogFileData();
    ~LogFileData() override;

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || Storable::isOfType(u); }
    std::u16string getTypeName() const override { return u"LogFileData"; }
    // Log files are never copied: no duplicate.
    SmartPointer<Storable> duplicate() const override;

    // Held under the sequence's name; names may repeat.
    void addSequence(const SmartPointer<LogSequence>& sequence);
    std::uint32_t getSequenceCount() const;
    // Another class at the position is the fatal downcast error.
    SmartPointer<LogSequence> getSequence(std::uint32_t index) const;
    void setHandler(const SmartPointer<DefaultLogHandler>& handler) { handler_ = handler; }
    SmartPointer<DefaultLogHandler> getHandler() const { return handler_; }

    // "Sequences", and "LogHandler" for the held handler. Without one, the installed
    // default log handler is written, unless the sequences are exactly its history and
    // summary.
    void addToArray(Array& array) const override;
    // Sequences and handler as stored; without a stored handler none is held.
    void fromArray(const Array& array, bool notify) override;

private:
    SmartPointer<Array> sequences_;
    SmartPointer<DefaultLogHandler> handler_;
};

} // namespace kvr::base
