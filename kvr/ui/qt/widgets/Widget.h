#pragma once
// The framework's plain widget and font value.

#include <QFont>
#include <QWidget>

namespace kvr::ui::qt {

class Widget : public QWidget {
    Q_OBJECT

public:
    explicit Widget(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
};

class Font : public QFont {
public:
    explicit Font(const QFont& font) : QFont(font) {}
    Font(const Font&) = default;
    Font& operator=(const Font&) = default;
    virtual ~Font() = default;
};

} // namespace kvr::ui::qt
