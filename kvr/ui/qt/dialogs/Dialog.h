#pragma once
// The framework's base dialog: the title as a wide string, a class identity, and the
// window geometry kept in an array.

#include "kvr/Identifiable.h"
#include "kvr/base/data/ArraySupport.h"

#include <QDialog>

#include <string>

namespace kvr::ui::qt {

class Dialog : public QDialog, public kvr::Identifiable, public kvr::base::ArraySupport {
    Q_OBJECT

public:
    static constexpr kvr::Uid uid = 0xA0002;

    // The size grip is on; the title bar shows no context-help button unless `flags`
    // ask for it.
    explicit Dialog(QWidget* parent = nullptr, Qt::WindowFlags flags = {});

    kvr::Uid getUid() const override { return uid; }
    bool isOfType(kvr::Uid u) const override { return u == uid; }
    std::u16string getTypeName() const override { return u"Dialog"; }

    // The geometry as lowercase hexadecimal text under "dialogGeometry". Text that is
    // missing or unreadable leaves the geometry as it is.
    void addToArray(kvr::base::Array& array) const override;
    void fromArray(const kvr::base::Array& array, bool notify) override;

    virtual std::u16string getWindowTitle() const;
    // What message boxes over the dialog show as their caption.
    virtual std::u16string getTitle() const;

public slots:
    virtual void setWindowTitle(const QString& title);
    virtual void setWindowTitle(const std::u16string& title);
};

} // namespace kvr::ui::qt
