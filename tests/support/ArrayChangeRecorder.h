/*
 * Subscribes to arrays and turns each change that arrives into a stored copy for a test to
 * examine. Every array listened to gets a small listener of its own, which passes the change on
 * together with that array. All of them append to one shared list, so its order is the order of
 * arrival across the arrays. Clearing empties the list but leaves the subscriptions in place.
 */
#pragma once

#include "kvr/base/data/Array.h"
#include "kvr/base/data/ItemPath.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kvr::test {

// Listens to arrays and keeps, in the order of arrival, what every change said when
// it arrived and which array's listener heard it (a change's path grows while it
// travels up, so it is copied at once).
class ArrayChangeRecorder {
public:
    struct Record {
        // Not owned; it serves to tell which of several arrays was heard.
        const kvr::base::Array* heardBy;
        kvr::base::ArrayChangeSubject subject;
        std::int32_t index1;
        std::int32_t index2;
        // No value means that the change named no identifier, which is distinct from an empty one.
        std::optional<std::u16string> id1;
        std::optional<std::u16string> id2;
        std::optional<std::u16string> path;
        bool relayed;
        kvr::Iid sender;
        kvr::Iid originator;
        std::u16string text;
    };

    // The listener refers back to this recorder and nothing here unsubscribes it, so the recorder
    // must stay in place for as long as the array may report.
    void listen(kvr::base::Array& array)
    {
        // Held by pointer because the array is given the listener's address, which must not move
        // when the vector grows.
        listeners_.push_back(std::make_unique<Listener>(Listener{*this, &array}));
        array.addListener(listeners_.back().get(), &Listener::onChange);
    }

    const std::vector<Record>& records() const { return records_; }
    std::size_t size() const { return records_.size(); }
    // A position past the end throws std::out_of_range, so a missing record fails the test instead
    // of reading stray memory.
    const Record& operator[](std::size_t position) const { return records_.at(position); }
    void clear() { records_.clear(); }

    std::vector<kvr::base::ArrayChangeSubject> subjects() const
    {
        std::vector<kvr::base::ArrayChangeSubject> subjects;
        for (const Record& record : records_)
            subjects.push_back(record.subject);
        return subjects;
    }

private:
    struct Listener {
        ArrayChangeRecorder& recorder;
        const kvr::base::Array* array;
        bool onChange(kvr::base::ArrayChange& change)
        {
            recorder.record(array, change);
            return true;
        }
    };

    void record(const kvr::base::Array* heardBy, const kvr::base::ArrayChange& change)
    {
        records_.push_back(Record{
            heardBy,
            change.getSubject(),
            change.getIndex1(),
            change.getIndex2(),
            change.getId1() ? std::optional<std::u16string>(*change.getId1()) : std::nullopt,
            change.getId2() ? std::optional<std::u16string>(*change.getId2()) : std::nullopt,
            change.hasPath() ? std::optional<std::u16string>(change.getPath().toWString()) : std::nullopt,
            change.isRelayed(),
            change.getSender(),
            change.getOriginator(),
            change.toWString(),
        });
    }

    std::vector<std::unique_ptr<Listener>> listeners_;
    std::vector<Record> records_;
};

} // namespace kvr::test
