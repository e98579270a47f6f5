#pragma once
// The text of an agreement, read-only, with the two choices under it: the text's
// background is light yellow until the terms are accepted and white after. An
// optional check box below carries a further option that the owner names and reads.

#include "kvr/ui/qt/widgets/Frame.h"

#include <string>

namespace kvr::ui::qt {
class ButtonGroup;
class CheckBox;
class RadioButton;
class TextEdit;
class Widget;
} // namespace kvr::ui::qt

namespace kvr::ui::qt::base {

class LicenseAgreementWidget : public kvr::ui::qt::Frame {
    Q_OBJECT

public:
    static constexpr char16_t acceptedStyleSheet[] = u"QTextEdit { background-color: white; }";
    static constexpr char16_t notAcceptedStyleSheet[] = u"QTextEdit { background-color: rgb(255, 255, 228); }";

    explicit LicenseAgreementWidget(const std::u16string& text, QWidget* parent = nullptr, Qt::WindowFlags flags = {});

    bool isAccepted() const { return accepted_; }
    bool isShowOption() const { return showOption_; }
    const std::u16string& getText() const { return text_; }

signals:
    // After every choice, also when the state stays the same.
    void acceptanceChanged(bool state);

public slots:
    void setAccepted(bool state);
    // Shows or hides both choices; the recorded state stays.
    void setAcceptanceVisible(bool visible);
    void setShowOption(bool state);
    void setShowOptionVisible(bool visible);
    void setShowOptionText(std::u16string text);

private slots:
    // A click on a choice: 0 accepts, 1 declines.
    void setChoice(int choice);

private:
    void record(bool state);

    TextEdit* textField_;
    std::u16string text_;
    bool accepted_ = false;
    bool showOption_ = false;
    RadioButton* acceptButton_;
    RadioButton* declineButton_;
    Widget* choiceBox_;
    ButtonGroup* buttonGroup_;
    CheckBox* optionCheckBox_;
};

} // namespace kvr::ui::qt::base
