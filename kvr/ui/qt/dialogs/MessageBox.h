#pragma once
// The framework's modal message box: one of the framework's icons, translated
// button texts, the caption of the parent window when the caller gives none, and an
// optional count-down that closes the box with a preset result.

#include <QMessageBox>
#include <QString>

#include <string>

namespace kvr::ui::qt {

class VBoxLayout;

class MessageBox : public QMessageBox {
    Q_OBJECT

public:
    enum IconKind : int {
        NoIcon = 0,
        InformationIcon = 1,
        QuestionIcon = 2,
        ExclamationIcon = 3,
        CriticalIcon = 4,
        FatalIcon = 5,
    };
    // Flags a button value may carry: the default button, the button of Escape.
    static constexpr int DefaultFlag = 0x100;
    static constexpr int EscapeFlag = 0x200;
    // Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint: the window of the static forms.
    static constexpr Qt::WindowFlags staticFormFlags = Qt::WindowFlags(0x103);

    // countDown seconds (0: none), after which the box closes with timeoutResult.
    // Buttons are standard-button values (0: none), each possibly with DefaultFlag or
    // EscapeFlag. Without a parent the box belongs to the active modal widget, else
    // to the active window.
    MessageBox(unsigned int countDown, int timeoutResult, const QString& caption, const QString& text, int iconKind,
               int button0, int button1, int button2, QWidget* parent, Qt::WindowFlags flags);
    // Without count-down and without the parent fallback.
    MessageBox(const std::u16string& caption, const std::u16string& text, int iconKind, int button0, int button1,
               int button2, QWidget* parent, Qt::WindowFlags flags);

    // The text without the count-down.
    const QString& getMessageText() const { return text_; }
    unsigned int getCountDown() const { return countDown_; }

    // Runs a box modally; the clicked button's value, or timeoutResult when the
    // count-down ran out. A null caption is taken from the parent's window.
    static int execute(const QString& caption, QWidget* parent, const QString& text, int iconKind, int button0,
                       int button1, int button2, unsigned int countDown, int timeoutResult);
    // An empty caption is taken from the parent's window.
    static void information(const std::u16string& text, QWidget* parent, const std::u16string& caption);
    // Yes or No.
    static int question(const std::u16string& text, QWidget* parent, const std::u16string& caption);
    // Yes, No or Cancel.
    static int questionWithCancel(const std::u16string& text, QWidget* parent, const std::u16string& caption);
    static int exclamation(const std::u16string& text, int button0, int button1, int button2, QWidget* parent,
                           const std::u16string& caption);

    // The caption a box over `parent` takes when it has none of its own.
    static QString captionOf(QWidget* parent);
    // The widget a box without parent belongs to.
    static QWidget* fallbackParent();

private slots:
    void secondEllapsed();

private:
    void setUp(int iconKind, int button0, int button1, int button2);
    void addExtraLayout();

    unsigned int countDown_ = 0;
    QString text_;
    int timeoutResult_ = 0;
    // Room for content of derived boxes under the text, empty here.
    VBoxLayout* extraLayout_ = nullptr;
};

} // namespace kvr::ui::qt
