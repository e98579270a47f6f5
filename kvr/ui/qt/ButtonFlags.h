#pragma once
// The buttons of the framework dialog as flags, and the mapping from the button kinds
// of a framework message to them. The dialog takes these values over as its own
// ButtonFlag (it derives from DialogButtonFlags), so every part of the toolkit speaks
// of a button by the same number.

namespace kvr::ui::qt {

struct DialogButtonFlags {
    enum ButtonFlag : int {
        NoButton = 0x000,
        Ok = 0x001,
        Cancel = 0x002,
        Close = 0x004,
        Apply = 0x008,
        Retry = 0x010,
        Resume = 0x020,
        Yes = 0x040,
        No = 0x080,
        Stop = 0x100,
        Continue = 0x200,
    };

    // The buttons that accept a dialog, and those that reject it.
    static constexpr int acceptButtonMask = Ok | Retry | Resume | Yes | Continue; // 0x271
    static constexpr int rejectButtonMask = Cancel | Close | No | Stop;           // 0x186
};

// The dialog button of a message button kind (1 Ok, 2 Cancel, 3 Stop, 4 Yes, 5 No,
// 6 Retry, 7 Resume, 8 Continue); NoButton for any other kind.
constexpr int toButtonFlag(int kind)
{
    switch (kind) {
    case 1:
        return DialogButtonFlags::Ok;
    case 2:
        return DialogButtonFlags::Cancel;
    case 3:
        return DialogButtonFlags::Stop;
    case 4:
        return DialogButtonFlags::Yes;
    case 5:
        return DialogButtonFlags::No;
    case 6:
        return DialogButtonFlags::Retry;
    case 7:
        return DialogButtonFlags::Resume;
    case 8:
        return DialogButtonFlags::Continue;
    default:
        return DialogButtonFlags::NoButton;
    }
}

static_assert(DialogButtonFlags::acceptButtonMask == 0x271 && DialogButtonFlags::rejectButtonMask == 0x186);

} // namespace kvr::ui::qt
