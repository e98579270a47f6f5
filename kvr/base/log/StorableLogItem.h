#pragma once
// Log items and log arguments that own their texts, so that they can be written to an
// array and read back in another process.
//
// A core log item points into the static message catalogue. A StorableLogItem keeps
// copies of the texts and builds catalogue-shaped entries over its own copies, so that
// reports, matching and filters treat it like any other item.

#include "kvr/LogItem.h"
#include "kvr/base/data/ArraySupport.h"
#include "kvr/base/pointer/SmartPointer.h"

#include <memory>
#include <string>

namespace kvr::base {

class Array;

class StorableLogArguments : public LogArgumentsBase, public ArraySupport {
public:
    static constexpr Uid uid = 0x2005B;

    // No arguments; an array that allows repeated identifiers.
    StorableLogArguments();
    // A deep copy of the other's arguments.
    StorableLogArguments(const StorableLogArguments& other);
    explicit StorableLogArguments(const LogArgumentsBase& other);
    ~StorableLogArguments() override;
    // The other's arguments, in order, as wide texts.
    StorableLogArguments& operator=(const LogArgumentsBase& other);
    StorableLogArguments& operator=(const StorableLogArguments& other);

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || LogArgumentsBase::isOfType(u); }
    std::u16string getTypeName() const override { return u"StorableLogArguments"; }

    std::size_t getCount() const override;
    // Element `index` as wide text, by the array's conversion rules and errors.
    std::u16string getArgument(std::size_t index) const override;
    SmartPointer<Array> getArray() const;

    // The arguments as the elements of a new array carrying this class's UID.
    SmartPointer<Array> toArray() const override;
    // Appends copies of the argument elements.
    void addToArray(Array& array) const override;
    // Takes a deep copy of every element of the array, whatever its type.
    void fromArray(const Array& array, bool notify) override;

protected:
    StorableLogArguments* doClone() const override { return new StorableLogArguments(*this); }

private:
    SmartPointer<Array> arguments_;
};

class StorableLogItem : public LogItemBase, public ArraySupport {
public:
    static constexpr Uid uid = 0x20019;

    // An Error of company 0 with importance Normal, no message, no location, no cause.
    StorableLogItem();
    // Copies the texts and builds entries of its own over them.
    StorableLogItem(const StorableLogItem& other);
    // The storable form of any log item.
    explicit StorableLogItem(const LogItemBase& item);
    ~StorableLogItem() override;
    // Takes clones of the item's cause, arguments and data, its fields, and copies of
    // its texts; every entry is rebuilt to point into this item, and all of them to
    // the one namespace that the item's getNamespaceEntry names.
    StorableLogItem& operator=(const LogItemBase& other);
    StorableLogItem& operator=(const StorableLogItem& other);

    Uid getUid() const override { return uid; }
    bool isOfType(Uid u) const override { return u == uid || LogItemBase::isOfType(u); }
    std::u16string getTypeName() const override { return u"StorableLogItem"; }

    const MessageEntry* getMessageEntry() const override { return reason_.get(); }
    const LogNameEntry* getFunctionEntry() const override { return function_.get(); }
    const LogNameEntry* getClassEntry() const override { return class_.get(); }
    const MessageNamespaceEntry* getNamespaceEntry() const override { return namespace_.get(); }
    // Null when the item has no source file.
    const char* getSourceFile() const override;

    const std::u16string& getReasonText() const { return reasonText_; }
    const std::string& getFunctionText() const { return functionText_; }
    const std::string& getClassText() const { return classText_; }
    const std::string& getNamespaceText() const { return namespaceText_; }
    const std::string& getSourceFileText() const { return sourceFile_; }

    // The stored form (a plain array); causes are written down the whole chain, and
    // data only when it is stored data or wide text.
    void addToArray(Array& array) const override;
    // Reads what addToArray writes, and the older packed form of "time". A failure
    // leaves the item as it was. Data of a class that cannot be made here stays
    // available as a LogDataArray over the stored array.
    void fromArray(const Array& array, bool notify) override;

protected:
    StorableLogItem* doClone() const override { return new StorableLogItem(*this); }

private:
    struct Texts;
    void install(Texts texts);

    std::u16string reasonText_;
    std::unique_ptr<MessageEntry> reason_;
    std::string functionText_;
    std::unique_ptr<LogNameEntry> function_;
    std::string classText_;
    std::unique_ptr<LogNameEntry> class_;
    std::string namespaceText_;
    std::unique_ptr<MessageNamespaceEntry> namespace_;
    std::string sourceFile_;
};

} // namespace kvr::base
