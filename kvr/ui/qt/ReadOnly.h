#pragma once
// The read-only interface of list views, items and edit controllers, and its plain
// implementation.

namespace kvr::ui {

class ReadOnlyBase {
public:
    virtual ~ReadOnlyBase() = default;
    virtual bool isReadOnly() const = 0;
    virtual void setReadOnly(bool readOnly) = 0;

protected:
    ReadOnlyBase() = default;
    ReadOnlyBase(const ReadOnlyBase&) = default;
    ReadOnlyBase& operator=(const ReadOnlyBase&) = default;
};

// Keeps the flag; classes that react to a change override setReadOnly.
class ReadOnly : public ReadOnlyBase {
public:
    bool isReadOnly() const override { return readOnly_; }
    void setReadOnly(bool readOnly) override { readOnly_ = readOnly; }

private:
    bool readOnly_ = false;
};

} // namespace kvr::ui
