#pragma once
// The framework's label: wide-string texts, a clicked() signal, and a style sheet
// composed of the caller's part, a text-colour rule and a background rule.

#include "kvr/base/settings/Color.h"

#include <QLabel>

#include <string>

namespace kvr::ui::qt {

class Label : public QLabel {
    Q_OBJECT

public:
    explicit Label(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    Label(const std::u16string& text, QWidget* parent = nullptr, Qt::WindowFlags flags = {});

signals:
    // A left click without keyboard modifiers, pressed and released inside the label.
    void clicked();

public slots:
    // The caller's part of the style sheet; the colour rules stay.
    virtual void setColor(kvr::base::Color color);
    virtual void setBackgroundColor(kvr::base::Color color);
    virtual void setStyleSheet(std::u16string styleSheet);
    virtual void setText(std::u16string text);
    virtual void setToolTip(std::u16string text);
    virtual void setBold(bool state = true);
    virtual void setItalic(bool state = true);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void applyStyleSheet();

    bool pressed_ = false;
    std::u16string backgroundRule_;
    std::u16string colorRule_;
    std::u16string styleSheet_;
};

} // namespace kvr::ui::qt
