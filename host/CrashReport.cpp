/*
 * Turns a fatal signal into a text report appended to a file, then lets the signal's default
 * action end the process. Installation gathers in advance every string the handler needs,
 * publishes it through one atomic pointer, gives the calling thread an alternate stack and only
 * then sets the handlers. In the handler the first faulting thread claims the report; text goes
 * through a fixed buffer, and the process mappings are read into a static one to name modules.
 * Signals are reported under Windows exception names. Alternate stacks belong to single threads,
 * so each further thread has to set up its own.
 */
#include "host/CrashReport.h"

#include "host/Error.h"
#include "host/StackTrace.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

namespace host {

namespace {

// The position in this array is also the index into previousActions, so installing, rolling back
// and uninstalling have to walk it in the same order.
constexpr int crashSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP, SIGABRT};
constexpr std::size_t signalCount = sizeof crashSignals / sizeof crashSignals[0];
// Frames beyond this depth are cut from the trace, which matters for runaway recursion: the
// innermost calls are kept.
constexpr int maximumFrames = 512;
// Used for mapping, for unmapping and as the smallest size at which a stack already in place is
// accepted, so the three stay in step.
constexpr std::size_t crashStackSize = 256 * 1024;

// What the handler needs, made before any fault; never changed once published.
struct Prepared {
    // The handler only reads these strings. Building them there would allocate, and the heap's
    // lock may be held by the very code that faulted.
    std::string reportPath;
    char buildLetter = 'R';
    std::string moduleLines;
    std::string programName;
    std::string osLine;
    long timeZoneOffset = 0; // seconds east of UTC
};

// Null until the first installation; a handler that finds null writes no report but still ends the
// process.
std::atomic<const Prepared*> prepared = nullptr;
std::atomic<bool> installed = false;
// Filled by sigaction during installation and meaningful only while installed is true.
struct sigaction previousActions[signalCount];
// The thread that writes a report; a second faulting thread waits for it to end the process.
std::atomic<pid_t> reportingThread = 0;

// --- async-signal-safe output --------------------------------------------------

class ReportWriter {
public:
    // The descriptor is borrowed: the destructor flushes but does not close, so the writer has to
    // be destroyed before its descriptor is closed.
    explicit ReportWriter(int fd) : fd_(fd) {}
    ~ReportWriter() { flush(); }
    ReportWriter(const ReportWriter&) = delete;
    ReportWriter& operator=(const ReportWriter&) = delete;

    void put(char c)
    {
        // Output leaves the buffer only when it is full or on flush, so the tail of a report
        // depends on the destructor running.
        if (used_ == sizeof buffer_)
            flush();
        buffer_[used_++] = c;
    }
    // Line ends are written as CR LF.
    void text(const char* text, std::size_t length)
    {
        // Callers pass bare line feeds. Text that already holds CR LF would come out with two
        // carriage returns.
        for (std::size_t i = 0; i < length; ++i) {
            if (text[i] == '\n')
                put('\r');
            put(text[i]);
        }
    }
    void text(const char* text) { this->text(text, std::strlen(text)); }
    void text(const std::string& text) { this->text(text.data(), text.size()); }
    void hex(unsigned long long value, int digits, bool upper = true)
    {
        // Writes exactly the requested number of digits, padded with zeros, and drops higher ones:
        // 0x12345 with 4 digits gives "2345".
        const char* symbols = upper ? "0123456789ABCDEF" : "0123456789abcdef";
        for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
            put(symbols[(value >> shift) & 0xF]);
    }
    void decimal(long long value, int digits = 1)
    {
        // Digits are collected from the lowest up and then written backwards. Zeros fill up to the
        // minimum width: 7 with 2 digits is stored as '7', '0' and written as "07". A 64-bit value
        // needs at most 20 digits; a requested width above 24 would overrun the array.
        char reversed[24];
        int count = 0;
        // Negating in unsigned arithmetic keeps the smallest long long defined, whose positive
        // counterpart does not fit the signed type.
        unsigned long long magnitude = value < 0 ? 0ull - static_cast<unsigned long long>(value) : value;
        do {
            reversed[count++] = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude > 0 || count < digits);
        if (value < 0)
            put('-');
        while (count > 0)
            put(reversed[--count]);
    }
    void flush()
    {
        // A write may take only part of the buffer or be interrupted, so it is repeated from where
        // it stopped. On another error the rest of the buffer is dropped and the report goes on.
        std::size_t done = 0;
        while (done < used_) {
            const ssize_t written = ::write(fd_, buffer_ + done, used_ - done);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                break;
            done += static_cast<std::size_t>(written);
        }
        used_ = 0;
    }

private:
    int fd_;
    char buffer_[4096];
    std::size_t used_ = 0;
};

// Year, month and day of a count of days since 1970-01-01 (proleptic Gregorian).
void civilFromDays(long long days, long long& year, unsigned& month, unsigned& day)
{
    // Moves day 0 to 1 March of year 0, so that a leap day is the last day of its shifted year.
    // For day 0 of 1970 the steps give era 4, day of era 135080, year of era 369, day of year 306
    // and shifted month 10, hence 1 January of 369 + 1600 + 1 = 1970.
    days += 719468;
    // An era is 400 years or 146097 days. The correction for negative values makes the division
    // round down, which keeps dayOfEra within 0 to 146096.
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned dayOfEra = static_cast<unsigned>(days - era * 146097);
    const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned shiftedMonth = (5 * dayOfYear + 2) / 153;
    day = dayOfYear - (153 * shiftedMonth + 2) / 5 + 1;
    month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
    // January and February end the shifted year, so they belong to the next calendar year.
    year = static_cast<long long>(yearOfEra) + era * 400 + (month <= 2);
}

void writeTimeStamp(ReportWriter& out, long timeZoneOffset)
{
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    // The offset was fixed at installation because localtime_r is not async-signal-safe; a change
    // of daylight saving time since then is not reflected.
    const long long local = static_cast<long long>(now.tv_sec) + timeZoneOffset;
    long long days = local / 86400;
    long long seconds = local % 86400;
    // Division truncates towards zero, so times before 1970 need a correction: -1 gives day 0 and
    // second -1, which becomes day -1 and second 86399, or 23:59:59.
    if (seconds < 0)
        seconds += 86400, --days;
    long long year = 0;
    unsigned month = 0, day = 0;
    civilFromDays(days, year, month, day);
    out.decimal(year, 4);
    out.put('-');
    out.decimal(month, 2);
    out.put('-');
    out.decimal(day, 2);
    out.put('T');
    out.decimal(seconds / 3600, 2);
    out.put(':');
    out.decimal(seconds / 60 % 60, 2);
    out.put(':');
    out.decimal(seconds % 60, 2);
}

// --- the code mappings of the process ------------------------------------------

// /proc/self/maps as read during the report (no allocation: a static buffer).
char mapsText[256 * 1024];
std::size_t mapsLength = 0;

void readMaps()
{
    // If the file cannot be opened the length stays 0: the module is then written as unknown and
    // the list of mappings is empty.
    mapsLength = 0;
    const int fd = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    for (;;) {
        const ssize_t got = ::read(fd, mapsText + mapsLength, sizeof mapsText - mapsLength);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        mapsLength += static_cast<std::size_t>(got);
        // A full buffer ends the reading. Later mappings are missing and the last line may be cut,
        // which is why the parser checks each step against the line's end.
        if (mapsLength == sizeof mapsText)
            break;
    }
    ::close(fd);
}

// Moves p past the lower-case digits it reads and leaves it on the first other character; with no
// digit the result is 0 and p stays put.
unsigned long long parseHex(const char*& p, const char* end)
{
    unsigned long long value = 0;
    for (; p < end; ++p) {
        const char c = *p;
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (digit < 0)
            break;
        value = value * 16 + static_cast<unsigned>(digit);
    }
    return value;
}

// The path pointers point into mapsText and hold only until readMaps runs again.
struct Mapping {
    unsigned long long start = 0, end = 0, offset = 0;
    bool executable = false;
    const char* path = nullptr; // not terminated: up to pathEnd
    const char* pathEnd = nullptr;
};

// Calls `visit` for every line of the maps text.
template <class Visit>
void forEachMapping(Visit visit)
{
    const char* line = mapsText;
    const char* const textEnd = mapsText + mapsLength;
    while (line < textEnd) {
        const char* lineEnd = static_cast<const char*>(std::memchr(line, '\n', static_cast<std::size_t>(textEnd - line)));
        if (!lineEnd)
            lineEnd = textEnd;
        // Example: "00400000-0040b000 r-xp 00001000 08:01 1234 /usr/bin/x" gives start 0x400000,
        // end 0x40b000, executable, offset 0x1000 and the path.
        Mapping mapping;
        const char* p = line;
        mapping.start = parseHex(p, lineEnd);
        if (p < lineEnd && *p == '-')
            ++p;
        mapping.end = parseHex(p, lineEnd);
        // Here p stands on the space before the permissions, so p[3] is the execute flag, and the
        // six characters " r-xp " lead to the offset.
        if (p + 5 <= lineEnd)
            mapping.executable = p[3] == 'x';
        p += p + 6 <= lineEnd ? 6 : 0;
        mapping.offset = parseHex(p, lineEnd);
        // Skip the device and inode fields to the path, which may be missing.
        for (int field = 0; field < 2 && p < lineEnd; ++field) {
            while (p < lineEnd && *p == ' ')
                ++p;
            while (p < lineEnd && *p != ' ')
                ++p;
        }
        while (p < lineEnd && *p == ' ')
            ++p;
        mapping.path = p;
        mapping.pathEnd = lineEnd;
        visit(mapping);
        line = lineEnd + 1;
    }
}

void writeModuleOf(ReportWriter& out, unsigned long long address)
{
    // The walk has no early stop, so this flag makes the visitor ignore the lines after the first
    // match. The end address is exclusive, and a mapping without a path counts as no match.
    bool found = false;
    forEachMapping([&](const Mapping& mapping) {
        if (found || address < mapping.start || address >= mapping.end || mapping.path == mapping.pathEnd)
            return;
        // Keeps what follows the last slash: "/usr/lib/libc.so.6" becomes "libc.so.6", while a
        // name without a slash such as "[vdso]" is kept whole.
        const char* name = mapping.path;
        for (const char* p = mapping.path; p < mapping.pathEnd; ++p)
            if (*p == '/')
                name = p + 1;
        out.text(name, static_cast<std::size_t>(mapping.pathEnd - name));
        found = true;
    });
    if (!found)
        out.text("<UNKNOWN>");
}

void writeCodeMappings(ReportWriter& out)
{
    out.text("Code mappings:\n");
    forEachMapping([&](const Mapping& mapping) {
        // Only code backed by a file is listed. With start and offset a trace address can be
        // turned into a file position: 0x401234 in a mapping from 0x400000 with offset 0x1000 is
        // at 0x2234.
        if (!mapping.executable || mapping.path == mapping.pathEnd || *mapping.path != '/')
            return;
        out.hex(mapping.start, 16, false);
        out.put('-');
        out.hex(mapping.end, 16, false);
        out.put(' ');
        out.hex(mapping.offset, 8, false);
        out.put(' ');
        out.text(mapping.path, static_cast<std::size_t>(mapping.pathEnd - mapping.path));
        out.text("\n");
    });
}

// --- the report --------------------------------------------------------------------

void writeRegister(ReportWriter& out, const char* name, unsigned long long value, const char* after)
{
    out.text(name);
    out.put('=');
    out.hex(value, 16);
    out.text(after);
}

void writeReport(const Prepared& setup, int signal, const siginfo_t* info, const ucontext_t* context)
{
    // Appending keeps earlier reports in the file. If it cannot be opened the report is skipped,
    // and the handler still ends the process.
    const int fd = ::open(setup.reportPath.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    {
        // The enclosing block ends the writer's life, and so flushes it, before the descriptor is
        // closed below.
        ReportWriter out(fd);
        writeTimeStamp(out, setup.timeZoneOffset);
        out.put(setup.buildLetter);
        out.text("\n");
        out.text(setup.moduleLines);

        const greg_t* registers = context ? context->uc_mcontext.gregs : nullptr;
        const unsigned long long instruction = registers ? static_cast<unsigned long long>(registers[REG_RIP]) : 0;
        const unsigned long long stackPointer = registers ? static_cast<unsigned long long>(registers[REG_RSP]) : 0;
        const unsigned long long faultAddress = reinterpret_cast<unsigned long long>(info->si_addr);
        // A fault within 64 KiB of the stack pointer on either side is taken for a stack overflow;
        // this affects SIGSEGV only. A null access lies far below the stack and stays an access
        // violation. Adding on both sides avoids the wrap that subtracting from a small address
        // would cause.
        const bool nearStack =
            registers && faultAddress + 65536 >= stackPointer && faultAddress <= stackPointer + 65536;
        // One register slot packs the selectors: CS in the lowest 16 bits, then GS, then FS.
        const unsigned short codeSegment =
            registers ? static_cast<unsigned short>(registers[REG_CSGSFS] & 0xFFFF) : 0;

        // Has to come before writeModuleOf and writeCodeMappings, which both walk the text it
        // fills.
        readMaps();
        out.text(setup.programName);
        out.text(" caused an ");
        out.text(exceptionName(exceptionCodeOfSignal(signal, info->si_code, nearStack)));
        out.text(" in module ");
        writeModuleOf(out, instruction);
        out.text(" at ");
        out.hex(codeSegment, 4);
        out.put(':');
        out.hex(instruction, 16);
        out.text(" (signal ");
        out.decimal(signal);
        out.text(", code ");
        out.decimal(info->si_code);
        out.text(", address ");
        out.hex(faultAddress, 16);
        out.text(")\n");

        if (registers) {
            writeRegister(out, "RAX", registers[REG_RAX], "  ");
            writeRegister(out, "RBX", registers[REG_RBX], "  ");
            writeRegister(out, "RCX", registers[REG_RCX], "  ");
            writeRegister(out, "RDX", registers[REG_RDX], "\n");
            writeRegister(out, "RSI", registers[REG_RSI], "  ");
            writeRegister(out, "RDI", registers[REG_RDI], "  ");
            writeRegister(out, "RBP", registers[REG_RBP], "  ");
            writeRegister(out, "RSP", registers[REG_RSP], "\n");
            writeRegister(out, "R8 ", registers[REG_R8], "  ");
            writeRegister(out, "R9 ", registers[REG_R9], "  ");
            writeRegister(out, "R10", registers[REG_R10], "  ");
            writeRegister(out, "R11", registers[REG_R11], "\n");
            writeRegister(out, "R12", registers[REG_R12], "  ");
            writeRegister(out, "R13", registers[REG_R13], "  ");
            writeRegister(out, "R14", registers[REG_R14], "  ");
            writeRegister(out, "R15", registers[REG_R15], "\n");
            writeRegister(out, "RIP", registers[REG_RIP], "  ");
            writeRegister(out, "FLG", registers[REG_EFL], "\n");
            const unsigned long long segments = static_cast<unsigned long long>(registers[REG_CSGSFS]);
            out.text("CS=");
            out.hex(segments & 0xFFFF, 4);
            out.text("  GS=");
            out.hex((segments >> 16) & 0xFFFF, 4);
            out.text("  FS=");
            out.hex((segments >> 32) & 0xFFFF, 4);
            out.text("\n");
        }
        writeCodeMappings(out);

        out.text("Crash address:\n0x");
        out.hex(instruction, 16);
        out.text("\nStack trace:\n");
        // The unwinder passes the handler's own frames and the signal frame first;
        // the trace starts at the faulting instruction when the unwinder finds it.
        static void* frames[maximumFrames];
        const int count = ::backtrace(frames, maximumFrames);
        // Used when the faulting address is not among the frames, for instance after a jump to a
        // bad address: only the innermost frame, this function, is skipped, and the handler's
        // frames stay in the trace.
        int first = 1;
        for (int i = 0; i < count; ++i) {
            if (reinterpret_cast<unsigned long long>(frames[i]) == instruction) {
                first = i;
                break;
            }
        }
        for (int i = first; i < count; ++i) {
            out.text("0x");
            out.hex(reinterpret_cast<unsigned long long>(frames[i]), 16);
            out.text("\n");
        }
        out.text(setup.osLine);
        out.text("--------------------------------\n");
    }
    ::close(fd);
}

void crashHandler(int signal, siginfo_t* info, void* context)
{
    // The calls below may change errno, which the interrupted code could still be about to read.
    const int savedErrno = errno;
    const pid_t self = static_cast<pid_t>(::syscall(SYS_gettid));
    // After the exchange, expected tells three cases apart: 0, this thread has claimed the report;
    // its own id, it faulted again while reporting; another id, that thread was first. The claim
    // is never given back, so a process writes at most one report.
    pid_t expected = 0;
    if (!reportingThread.compare_exchange_strong(expected, self) && expected != self) {
        // Another thread is writing its report and will end the process.
        for (;;) {
            timespec pause {0, 10 * 1000 * 1000};
            ::nanosleep(&pause, nullptr);
        }
    }
    // A fault inside the report itself (expected == self) skips to the default action.
    if (expected == 0)
        if (const Prepared* setup = prepared.load())
            writeReport(*setup, signal, info, static_cast<const ucontext_t*>(context));

    // The default action is set rather than the previous handler. The signal is then sent again
    // because one raised by abort or kill would not recur by itself on return, and the process
    // should end with that signal as its status.
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
    // Delivered when the handler returns (the signal is blocked until then), before a
    // faulting instruction could run again.
    ::syscall(SYS_tgkill, ::getpid(), self, signal);
    errno = savedErrno;
}

// Owns the mapping made by installThreadCrashStack. The pointer stays null in a thread that has
// none or that kept a large enough stack from elsewhere.
struct ThreadCrashStack {
    void* memory = nullptr;
    ~ThreadCrashStack() { release(); }
    void release()
    {
        if (!memory)
            return;
        // The stack is withdrawn before it is unmapped; otherwise a signal in between would be
        // delivered onto memory that is gone.
        stack_t disable {};
        disable.ss_flags = SS_DISABLE;
        ::sigaltstack(&disable, nullptr);
        ::munmap(memory, crashStackSize);
        // Makes a further release, such as the destructor's after an explicit removal, do nothing.
        memory = nullptr;
    }
};
// Inside a function, so that nothing is built or torn down with the program: each
// thread's stack is released when that thread ends.
ThreadCrashStack& threadCrashStack()
{
    thread_local ThreadCrashStack stack;
    return stack;
}

} // namespace

// The signal chooses the group and si_code the exact code; nearStack matters for SIGSEGV alone. A
// signal not handled here gives 0, which exceptionName writes as unknown.
unsigned exceptionCodeOfSignal(int signal, int code, bool nearStack)
{
    switch (signal) {
    case SIGSEGV: return nearStack ? 0xC00000FD : 0xC0000005;
    case SIGBUS: return code == BUS_ADRALN ? 0x80000002 : 0xC0000006;
    case SIGILL: return code == ILL_PRVOPC || code == ILL_PRVREG ? 0xC0000096 : 0xC000001D;
    case SIGFPE:
        switch (code) {
        case FPE_INTDIV: return 0xC0000094;
        case FPE_INTOVF: return 0xC0000095;
        case FPE_FLTDIV: return 0xC000008E;
        case FPE_FLTOVF: return 0xC0000091;
        case FPE_FLTUND: return 0xC0000093;
        case FPE_FLTRES: return 0xC000008F;
        case FPE_FLTSUB: return 0xC000008C;
        // Takes in FPE_FLTINV and every si_code not named above.
        default: return 0xC0000090;
        }
    case SIGTRAP: return code == TRAP_TRACE ? 0x80000004 : 0x80000003;
    case SIGABRT: return 0x40000015;
    default: return 0;
    }
}

// Returns string literals, so the handler can call it without allocating and the caller frees
// nothing.
const char* exceptionName(unsigned code)
{
    switch (code) {
    case 0x80000001: return "EXCEPTION_GUARD_PAGE";
    case 0x80000002: return "EXCEPTION_DATATYPE_MISALIGNMENT";
    case 0x80000003: return "EXCEPTION_BREAKPOINT";
    case 0x80000004: return "EXCEPTION_SINGLE_STEP";
    case 0xC0000005: return "EXCEPTION_ACCESS_VIOLATION";
    case 0xC0000006: return "EXCEPTION_IN_PAGE_ERROR";
    case 0xC0000008: return "EXCEPTION_INVALID_HANDLE";
    case 0xC000001D: return "EXCEPTION_ILLEGAL_INSTRUCTION";
    case 0xC0000025: return "EXCEPTION_NONCONTINUABLE_EXCEPTION";
    case 0xC0000026: return "EXCEPTION_INVALID_DISPOSITION";
    case 0xC000008C: return "EXCEPTION_ARRAY_BOUNDS_EXCEEDED";
    case 0xC000008D: return "EXCEPTION_FLT_DENORMAL_OPERAND";
    case 0xC000008E: return "EXCEPTION_FLT_DIVIDE_BY_ZERO";
    case 0xC000008F: return "EXCEPTION_FLT_INEXACT_RESULT";
    case 0xC0000090: return "EXCEPTION_FLT_INVALID_OPERATION";
    case 0xC0000091: return "EXCEPTION_FLT_OVERFLOW";
    case 0xC0000092: return "EXCEPTION_FLT_STACK_CHECK";
    case 0xC0000093: return "EXCEPTION_FLT_UNDERFLOW";
    case 0xC0000094: return "EXCEPTION_INT_DIVIDE_BY_ZERO";
    case 0xC0000095: return "EXCEPTION_INT_OVERFLOW";
    case 0xC0000096: return "EXCEPTION_PRIV_INSTRUCTION";
    case 0xC00000FD: return "EXCEPTION_STACK_OVERFLOW";
    case 0x40000015: return "STATUS_FATAL_APP_EXIT";
    default: return "<UNKNOWN EXCEPTION>";
    }
}

bool installCrashReport(const CrashReportSetup& setup)
{
    auto* ready = new Prepared;
    ready->reportPath = setup.reportPath;
    ready->buildLetter = setup.buildLetter;
    ready->moduleLines = setup.moduleLines;
    char self[4096];
    // readlink does not terminate its result, so the length is passed on to the string. On failure
    // the program name stays empty.
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length > 0) {
        const std::string path(self, static_cast<std::size_t>(length));
        // Without a slash rfind gives npos, and adding 1 wraps to 0, which keeps the whole path.
        ready->programName = path.substr(path.rfind('/') + 1);
    }
    ready->osLine = "OS Identifier: " + operatingSystemIdentifier();
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    if (::localtime_r(&now, &local))
        ready->timeZoneOffset = local.tm_gmtoff;
    // The unwinder is loaded on its first use, which allocates: not in the handler.
    void* frame[1];
    ::backtrace(frame, 1);
    // An earlier setup may still be read by a handler running now: it is kept.
    prepared.store(ready);

    // The stack comes before the handlers so that an overflow in this thread can be handled from
    // the first moment. If it fails, the new setup is already published but the handlers are left
    // as they were.
    if (!installThreadCrashStack())
        return false;
    // A repeated call has by now replaced the setup and stops here. Setting the handlers again
    // would record crashHandler itself as the previous action.
    if (installed.exchange(true))
        return true;
    for (std::size_t i = 0; i < signalCount; ++i) {
        struct sigaction action {};
        action.sa_sigaction = &crashHandler;
        // SA_ONSTACK lets the handler run when the thread's own stack is used up; SA_SIGINFO
        // supplies the fault address and the registers.
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        // With an empty mask only the signal being handled is blocked, so a different fault inside
        // the report reaches crashHandler again and is recognised by its thread id.
        sigemptyset(&action.sa_mask);
        if (::sigaction(crashSignals[i], &action, &previousActions[i]) != 0) {
            // Kept before the rollback, whose own sigaction calls may overwrite errno. Only the i
            // handlers already set are put back.
            const int error = errno;
            for (std::size_t j = 0; j < i; ++j)
                ::sigaction(crashSignals[j], &previousActions[j], nullptr);
            installed.store(false);
            setLastErrorFromErrno(error);
            return false;
        }
    }
    return true;
}

void uninstallCrashReport()
{
    // The exchange lets one caller restore the actions and makes calls without an installation do
    // nothing. The prepared data and the threads' stacks are kept.
    if (!installed.exchange(false))
        return;
    for (std::size_t i = 0; i < signalCount; ++i)
        ::sigaction(crashSignals[i], &previousActions[i], nullptr);
}

bool isCrashReportInstalled() { return installed.load(); }

bool installThreadCrashStack()
{
    // Asks for the current stack first: one that is active and large enough is kept, whoever set
    // it, so repeated calls in a thread cost no new mapping.
    stack_t current {};
    if (::sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE) && current.ss_size >= crashStackSize)
        return true;
    // Frees a mapping this thread still owns but no longer uses, for example after other code set
    // a smaller stack; the assignment below would otherwise lose it.
    threadCrashStack().release();
    void* memory = ::mmap(nullptr, crashStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (memory == MAP_FAILED) {
        setLastErrorFromErrno(errno);
        return false;
    }
    stack_t stack {};
    stack.ss_sp = memory;
    stack.ss_size = crashStackSize;
    if (::sigaltstack(&stack, nullptr) != 0) {
        // Recorded before munmap, which may change errno.
        setLastErrorFromErrno(errno);
        ::munmap(memory, crashStackSize);
        return false;
    }
    // Ownership passes to the thread's object only once the kernel has accepted the stack; from
    // here it is released when the thread ends.
    threadCrashStack().memory = memory;
    return true;
}

// Afterwards signals in this thread run on its normal stack, so an overflow there can no longer be
// reported.
void removeThreadCrashStack() { threadCrashStack().release(); }

} // namespace host
