/*
 * Thin subclasses of Qt's buttons that take std::u16string where Qt takes QString. Their text and
 * tip setters hide the Qt setters of the same name and do not override them, so a call through a
 * plain QPushButton or QCheckBox pointer reaches Qt's version.
 */
#pragma once
// The framework's buttons: wide-string texts; push buttons never become a dialog's
// default button by getting focus.

#include <QButtonGroup>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>

#include <string>

namespace kvr::ui::qt {

class PushButton : public QPushButton {
    Q_OBJECT

public:
    explicit PushButton(const std::u16string& text, QWidget* parent = nullptr);

    void setText(const std::u16string& text);
    virtual void disableAutoDefault();

public slots:
    void setToolTip(std::u16string toolTip);
    void setStatusTip(std::u16string tip);
};

class CheckBox : public QCheckBox {
    Q_OBJECT

public:
    explicit CheckBox(QWidget* parent = nullptr);
    CheckBox(const std::u16string& text, QWidget* parent = nullptr);

public slots:
    // Virtual from here down only, since Qt's own setText is not.
    virtual void setText(std::u16string text);
};

class RadioButton : public QRadioButton {
    Q_OBJECT

public:
    explicit RadioButton(const std::u16string& text, QWidget* parent = nullptr);
};

class ButtonGroup : public QButtonGroup {
    Q_OBJECT

public:
    explicit ButtonGroup(QObject* parent = nullptr);
};

} // namespace kvr::ui::qt
