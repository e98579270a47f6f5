/*
 * Keeps named log sequences with an optional log handler, and converts them to and from an Array.
 * Writing puts the sequences under one key and the handler under another; when no handler is held,
 * the installed one may take its place. Reading builds the new content aside and replaces the old
 * only at the end.
 */
#include "kvr/base/log/LogFileData.h"

#include "kvr/base/data/Array.h"

#include "kvr/base/data/StoredClass.h"
#include <typeinfo>

namespace kvr::base {

namespace {

constexpr char16_t sequencesKey[] = u"Sequences";
constexpr char16_t handlerKey[] = u"LogHandler";

// A stored object that must be there and of class T.
template <class T>
SmartPointer<T> requiredMember(const SmartPointer<Storable>& storable)
{
    // The location passed on makes a missing or wrong object show up as an error of LogFileData's
    // fromArray.
    return requiredStoredAs<T>(storable, KVR_SITE(cat::FNC_fromArray, cat::CLS_LogFileData));
}

} // namespace

// Sequences are held under their names and names may repeat, so each array made for them must
// allow duplicate ids before anything is added.
LogFileData::LogFileData() : sequences_(makeSmartPointer<Array>()) { sequences_->allowDuplicateIds(); }

LogFileData::~LogFileData() = default;

SmartPointer<Storable> LogFileData::duplicate() const { return nullptr; }

void LogFileData::addSequence(const SmartPointer<LogSequence>& sequence)
{
    sequences_->addStorable(sequence->getName(), sequence, Iid::null());
}

std::uint32_t LogFileData::getSequenceCount() const { return sequences_->getSize(); }

SmartPointer<LogSequence> LogFileData::getSequence(std::uint32_t index) const
{
    return smartDowncast<LogSequence>(sequences_->getStorable(index));
}

void LogFileData::addToArray(Array& array) const
{
    auto stored = makeSmartPointer<Array>();
    stored->reserve(sequences_->getSize());
    stored->allowDuplicateIds();
    for (std::uint32_t index = 0; index < sequences_->getSize(); ++index) {
        const SmartPointer<LogSequence> sequence = getSequence(index);
        // The name is asked for again, so a sequence renamed after addSequence is stored under its
        // present name.
        stored->addStorable(sequence->getName(), sequence, Iid::silent());
    }
    array.addArray(sequencesKey, stored, Iid::null());

    // A held handler wins: the installed one is then not even looked up.
    if (handler_) {
        array.addStorable(handlerKey, handler_, Iid::null());
        return;
    }
    const SmartPointer<DefaultLogHandler> installed = getInstalledDefaultLogHandler();
    if (!installed)
        return;
    // Compares object identity, so another sequence with the same name or equal content does not
    // count.
    const auto holds = [this](const Storable* sequence) {
        for (std::uint32_t index = 0; index < sequences_->getSize(); ++index)
            if (sequences_->getStorable(index).get() == sequence)
                return true;
        return false;
    };
    // With two entries and two different objects to find, success means that the sequences are
    // exactly the history and the summary, in either order. History alone, or both plus a third
    // sequence, fails the test and the handler is written too.
    const bool onlyItsOwn = sequences_->getSize() == 2 && holds(installed->getHistory().get()) &&
                            holds(installed->getSummary().get());
    if (!onlyItsOwn)
        array.addStorable(handlerKey, installed, Iid::null());
}

void LogFileData::fromArray(const Array& array, bool)
{
    const SmartPointer<Array> stored = array.getArray(sequencesKey);
    auto sequences = makeSmartPointer<Array>();
    sequences->reserve(stored->getSize());
    sequences->allowDuplicateIds();
    for (std::uint32_t index = 0; index < stored->getSize(); ++index) {
        const SmartPointer<LogSequence> sequence = requiredMember<LogSequence>(stored->getStorable(index));
        sequences->addStorable(sequence->getName(), sequence, Iid::null());
    }
    // Stays empty when the key is absent, which then clears a handler held before.
    SmartPointer<DefaultLogHandler> handler;
    if (array.contains(handlerKey))
        handler = requiredMember<DefaultLogHandler>(array.getStorable(handlerKey));
    // Both members change only after every stored object has passed its class check, so an
    // Exception raised above leaves the previous content in place.
    sequences_ = sequences;
    handler_ = handler;
}

} // namespace kvr::base
