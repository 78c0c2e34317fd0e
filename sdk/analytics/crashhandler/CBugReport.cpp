/*
 * Turns a fatal signal into a text report and then lets the handlers that were there before take
 * the signal. Init does the work that allocates or locks, building a Prepared for one client,
 * publishing it in g_prepared and installing OnCrash. On a signal, OnCrash runs WriteReport for
 * each filled slot, which combines those ready strings with the time, signal, stack and registers
 * through SafeWriter, then restores g_previous and raises the signal again. Init and Uninstall
 * share the slots, the retired parameters and the kept actions under g_installLock; the handler
 * reads them without it. SetUncaughtException must run before the abort for its text to reach the
 * report.
 */
#include "CBugReport.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <memory>
#include <mutex>
#include <sys/uio.h>
#include <ucontext.h>
#include <unistd.h>
#include <vector>

namespace {

// Registration, restoring and uninstalling all use this order.
const int kCaught[] = {SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGSEGV, SIGTRAP};
// Also the length of g_previous, so an entry added to kCaught gets its own place for the kept
// action.
constexpr size_t kCaughtCount = sizeof(kCaught) / sizeof(kCaught[0]);

// Must hold the handler's whole call chain, including the 4096-byte path in WriteReport and the
// 1024-byte buffer in SafeWriter.
constexpr size_t kAltStackBytes = 65536;

struct SignalName
{
    int signal;
    const char* name;
};
// Wider than kCaught. A signal missing here is written as its number by WriteReport.
const SignalName kSignalNames[] = {
    {SIGHUP, "SIGHUP"},   {SIGINT, "SIGINT"},   {SIGQUIT, "SIGQUIT"}, {SIGILL, "SIGILL"},   {SIGTRAP, "SIGTRAP"},
    {SIGABRT, "SIGABRT"}, {SIGBUS, "SIGBUS"},   {SIGFPE, "SIGFPE"},   {SIGKILL, "SIGKILL"}, {SIGSEGV, "SIGSEGV"},
    {SIGSYS, "SIGSYS"},   {SIGPIPE, "SIGPIPE"}, {SIGALRM, "SIGALRM"}, {SIGTERM, "SIGTERM"},
};

// Code values are unique only within one signal: on Linux ILL_ILLOPC, FPE_INTDIV and SEGV_MAPERR
// are all 1. A lookup therefore has to compare both signal and code.
struct SignalCode
{
    int signal;
    int code;
    const char* name;
};
// Codes that say how a signal was sent, rather than which fault occurred, are not listed and
// appear as numbers. An abort on Linux usually gives "SIGABRT,-6".
const SignalCode kSignalCodes[] = {
    {SIGILL, ILL_ILLOPC, "ILL_ILLOPC"},  {SIGILL, ILL_ILLOPN, "ILL_ILLOPN"},    {SIGILL, ILL_ILLADR, "ILL_ILLADR"},
    {SIGILL, ILL_ILLTRP, "ILL_ILLTRP"},  {SIGILL, ILL_PRVOPC, "ILL_PRVOPC"},    {SIGILL, ILL_PRVREG, "ILL_PRVREG"},
    {SIGILL, ILL_COPROC, "ILL_COPROC"},  {SIGILL, ILL_BADSTK, "ILL_BADSTK"},    {SIGFPE, FPE_INTDIV, "FPE_INTDIV"},
    {SIGFPE, FPE_INTOVF, "FPE_INTOVF"},  {SIGFPE, FPE_FLTDIV, "FPE_FLTDIV"},    {SIGFPE, FPE_FLTOVF, "FPE_FLTOVF"},
    {SIGFPE, FPE_FLTUND, "FPE_FLTUND"},  {SIGFPE, FPE_FLTRES, "FPE_FLTRES"},    {SIGFPE, FPE_FLTINV, "FPE_FLTINV"},
    {SIGFPE, FPE_FLTSUB, "FPE_FLTSUB"},  {SIGSEGV, SEGV_MAPERR, "SEGV_MAPERR"}, {SIGSEGV, SEGV_ACCERR, "SEGV_ACCERR"},
    {SIGBUS, BUS_ADRALN, "BUS_ADRALN"},  {SIGBUS, BUS_ADRERR, "BUS_ADRERR"},    {SIGBUS, BUS_OBJERR, "BUS_OBJERR"},
    {SIGTRAP, TRAP_BRKPT, "TRAP_BRKPT"}, {SIGTRAP, TRAP_TRACE, "TRAP_TRACE"},
};

// One loaded program or library as seen at Init. CollectImage fills it, ImageFor searches by the
// address range, and the handler prints the finished line.
struct Image
{
    std::string path;
    std::string name;
    // The lowest mapped address of the image; frame offsets are counted from here.
    uint64_t loadAddress = 0;
    // Distance from loadAddress to the end of the last executable segment, so it also spans
    // read-only segments mapped before the code.
    uint64_t textSize = 0;
    std::string uuid; // the build id's first 16 bytes, 32 lowercase hex digits
    // Formatted ahead of time because snprintf and string building are not async-signal-safe.
    std::string line; // the "Binary Images" line
};

// Everything the handler reads, prepared by Init. Never freed while the
// handlers are installed; Uninstall drops it after the actions are restored.
struct Prepared
{
    // Ends in "/", because BuildReportPath appends the file name directly.
    std::string reportDir;
    std::string header;    // the process facts, up to "Date/Time"
    std::string afterDate; // "OS Version" and "Device Name"
    std::string sdkLines;  // after "Report Version": host and SDK facts
    std::string executable;
    std::vector<Image> images;
    // Seconds east of UTC, taken at Init since localtime_r is not async-signal-safe.
    long zoneOffsetSeconds = 0;
};

// One slot per client of the writer; a crash writes one report per filled
// slot. The handler reads the slots without a lock.
std::unique_ptr<Prepared> g_prepared[CBugReport::kClients];
// Parameters replaced while the handlers were installed: the handler may
// still be reading them, so they live until the handlers are gone.
std::vector<std::unique_ptr<Prepared>> g_retired;
// Serializes Init, Uninstall and IsInstalled. The handler must not take it: the crashed thread may
// already hold it and would then wait for itself.
std::mutex g_installLock;
// The uncaught exception that ends the process, written by the terminate
// hook just before it aborts on the same thread: "<name>\n<reason>".
char g_exceptionText[CBugReport::kMaxExceptionText + 1];
// Zero means no exception was recorded and the report starts with the header. It is stored after
// the text is in place.
std::atomic<size_t> g_exceptionLength{0};
// Entry i belongs to kCaught[i]. Filled when the handlers are installed, and read by
// RestorePrevious from both Uninstall and the handler.
struct sigaction g_previous[kCaughtCount];
bool g_installed = false;
// Entries into OnCrash since the last fresh install, across threads. It tells a first crash from
// one that happens while a report is being written.
std::atomic<int> g_enterCount{0};
// Backs the main thread's alternate signal stack. Uninstall leaves it allocated because the kernel
// still has its address registered; a later Init reuses it.
std::unique_ptr<char[]> g_altStack;

const char* const kArch =
#if defined(__x86_64__)
    "x86_64";
#elif defined(__aarch64__)
    "arm64";
#else
    "unknown";
#endif

// Appends to a fixed buffer and flushes to a descriptor when full: the only
// formatter the handler uses.
class SafeWriter
{
public:
    // The descriptor is borrowed: the destructor flushes but does not close it.
    explicit SafeWriter(int fd) : m_fd(fd) {}
    ~SafeWriter() { Flush(); }

    void Text(const char* text)
    {
        while (*text)
            Char(*text++);
    }
    // Reads the string in place, so the handler allocates nothing here.
    void Text(const std::string& text)
    {
        for (char c : text)
            Char(c);
    }
    // Flushes before storing, so a full buffer is written out only when another character arrives
    // or Flush is called.
    void Char(char c)
    {
        if (m_used == sizeof(m_buffer))
            Flush();
        m_buffer[m_used++] = c;
    }
    void Dec(long long value)
    {
        char digits[24];
        int n = 0;
        // Negating in unsigned arithmetic keeps the smallest long long valid, whose positive value
        // does not fit the signed type.
        unsigned long long magnitude =
            value < 0 ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
        // Digits come out lowest first and are printed backwards; do-while makes zero give "0".
        do {
            digits[n++] = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
        if (value < 0)
            Char('-');
        while (n > 0)
            Char(digits[--n]);
    }
    // "0x" and at least minDigits lowercase hex digits.
    void Hex(uint64_t value, int minDigits)
    {
        // Sixteen digits cover a full 64-bit value. Hex(0x1f, 8) gives "0x0000001f", while a value
        // longer than minDigits is written whole.
        char digits[16];
        int n = 0;
        do {
            digits[n++] = "0123456789abcdef"[value & 0xF];
            value >>= 4;
        } while (value != 0);
        Text("0x");
        for (int pad = n; pad < minDigits; ++pad)
            Char('0');
        while (n > 0)
            Char(digits[--n]);
    }
    // Pads with zeros on the left: 7 at width 2 gives "07". A wider value is not cut, and a
    // negative one is written as zero.
    void Padded(long long value, int width)
    {
        char digits[24];
        int n = 0;
        unsigned long long v = static_cast<unsigned long long>(value < 0 ? 0 : value);
        do {
            digits[n++] = static_cast<char>('0' + v % 10);
            v /= 10;
        } while (v != 0);
        for (int pad = n; pad < width; ++pad)
            Char('0');
        while (n > 0)
            Char(digits[--n]);
    }
    // Continues after short writes and interrupted calls. On another error, or when nothing is
    // written, the rest of the buffer is dropped so the handler cannot loop here.
    void Flush()
    {
        size_t done = 0;
        while (done < m_used) {
            ssize_t n = write(m_fd, m_buffer + done, m_used - done);
            if (n <= 0) {
                if (n < 0 && errno == EINTR)
                    continue;
                break;
            }
            done += static_cast<size_t>(n);
        }
        // Reset even after a failed write, since Char relies on free space after calling Flush.
        m_used = 0;
    }

private:
    int m_fd;
    char m_buffer[1024];
    size_t m_used = 0;
};

// Days since 1970-01-01 to a civil date (proleptic Gregorian).
void CivilFromDays(long long days, int& year, int& month, int& day)
{
    // Moves day zero to 0000-03-01. With years starting in March the leap day falls at the end of
    // the year. Day 0 becomes 719468, which gives era 4, doe 135080, yoe 369, doy 306 and mp 10,
    // hence 1970-01-01.
    days += 719468;
    // An era is 400 years, or 146097 days. The adjustment makes the division round down for
    // negative days, so doe stays within 0 to 146096.
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const long long doe = days - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February belong to the March-based year that began before them, so they need one
    // year added.
    year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
}

struct Civil
{
    int year, month, day, hour, minute, second;
};

// Plain arithmetic usable inside the handler. Times before 1970 borrow a day: -1 gives a remainder
// of 86399 on day -1, which is 1969-12-31 23:59:59.
Civil CivilFromSeconds(long long seconds)
{
    long long days = seconds / 86400;
    long long rest = seconds % 86400;
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    Civil c{};
    CivilFromDays(days, c.year, c.month, c.day);
    c.hour = static_cast<int>(rest / 3600);
    c.minute = static_cast<int>(rest / 60 % 60);
    c.second = static_cast<int>(rest % 60);
    return c;
}

// With '_' every separator is an underscore; any other value gives the form "2024-01-02 03:04:05".
void WriteStamp(SafeWriter& out, const Civil& c, char sep)
{
    out.Padded(c.year, 4);
    out.Char(sep == '_' ? '_' : '-');
    out.Padded(c.month, 2);
    out.Char(sep == '_' ? '_' : '-');
    out.Padded(c.day, 2);
    out.Char(sep == '_' ? '_' : ' ');
    out.Padded(c.hour, 2);
    out.Char(sep == '_' ? '_' : ':');
    out.Padded(c.minute, 2);
    out.Char(sep == '_' ? '_' : ':');
    out.Padded(c.second, 2);
}

// Builds a NUL-terminated path in a fixed buffer; false when it does not fit.
bool BuildReportPath(char* path, size_t size, const Prepared& p, const Civil& c, bool second)
{
    // The digits are put together by hand because snprintf is not async-signal-safe. A four-digit
    // year takes 19 characters and the terminator.
    char stamp[32];
    int n = 0;
    auto put = [&](int value, int width) {
        char digits[8];
        int k = 0;
        do {
            digits[k++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value != 0 && k < 8);
        for (int pad = k; pad < width; ++pad)
            stamp[n++] = '0';
        while (k > 0)
            stamp[n++] = digits[--k];
    };
    put(c.year, 4);
    stamp[n++] = '_';
    put(c.month, 2);
    stamp[n++] = '_';
    put(c.day, 2);
    stamp[n++] = '_';
    put(c.hour, 2);
    stamp[n++] = '_';
    put(c.minute, 2);
    stamp[n++] = '_';
    put(c.second, 2);
    stamp[n] = '\0';

    // The "_2" suffix keeps a report from a nested crash in the same second from truncating the
    // first one.
    const char* parts[] = {p.reportDir.c_str(), "crash_", stamp, second ? "_2" : "", ".log"};
    size_t used = 0;
    for (const char* part : parts) {
        size_t len = strlen(part);
        // The extra byte reserves room for the terminator written after the loop.
        if (used + len + 1 > size)
            return false;
        memcpy(path + used, part, len);
        used += len;
    }
    path[used] = '\0';
    return true;
}

// Returns a pointer into p.images, or null when no image covers the address. If ranges overlap,
// the later image wins.
const Image* ImageFor(const Prepared& p, uint64_t address)
{
    const Image* found = nullptr;
    for (const Image& image : p.images) {
        if (image.loadAddress <= address && address <= image.loadAddress + image.textSize)
            found = &image;
    }
    return found;
}

// Lets the kernel do the copy, so an unmapped address makes the call fail instead of raising a
// second fault in the handler. A partial read also counts as failure.
bool CheckedRead(uint64_t address, void* out, size_t size)
{
    struct iovec local = {out, size};
    struct iovec remote = {reinterpret_cast<void*>(address), size};
    return process_vm_readv(getpid(), &local, 1, &remote, 1, 0) == static_cast<ssize_t>(size);
}

// For pc 0x401136 in an image "app" loaded at 0x400000, frame 0 reads "0 app 0x00401136 0x00400000
// + 4406". Without an image the load address is 0 and the offset is the pc itself.
void WriteFrame(SafeWriter& out, const Prepared& p, int index, uint64_t pc)
{
    const Image* image = ImageFor(p, pc);
    out.Dec(index);
    out.Char(' ');
    out.Text(image ? image->name.c_str() : "<unknown-name>");
    out.Char(' ');
    out.Hex(pc, 8);
    out.Char(' ');
    out.Hex(image ? image->loadAddress : 0, 8);
    out.Text(" + ");
    out.Dec(static_cast<long long>(image ? pc - image->loadAddress : pc));
    out.Char('\n');
}

// Frame-pointer walk of the crashed thread: each frame record is the saved
// frame pointer followed by the return address. The chain must grow towards
// higher addresses; anything else ends the walk.
void WriteCrashedThread(SafeWriter& out, const Prepared& p, const ucontext_t* context)
{
    out.Text("Crashed Thread: 0\n\n");
    out.Text("Thread 0 Crashed:\n");
    if (!context) {
        out.Char('\n');
        return;
    }
#if defined(__x86_64__)
    // The start comes from the interrupted context, not from the handler's own frame, so the
    // handler does not show up in the trace.
    uint64_t pc = static_cast<uint64_t>(context->uc_mcontext.gregs[REG_RIP]);
    uint64_t fp = static_cast<uint64_t>(context->uc_mcontext.gregs[REG_RBP]);
#elif defined(__aarch64__)
    uint64_t pc = context->uc_mcontext.pc;
    uint64_t fp = context->uc_mcontext.regs[29];
#else
    uint64_t pc = 0, fp = 0;
#endif
    int index = 0;
    WriteFrame(out, p, index++, pc);
    while (index < CBugReport::kMaxFrames && fp != 0) {
        uint64_t record[2];
        // A zero return address marks the end of the chain; an unreadable record means fp does not
        // point to a frame. Frames already written stay in the report.
        if (!CheckedRead(fp, record, sizeof(record)) || record[1] == 0)
            break;
        WriteFrame(out, p, index++, record[1]);
        // Requiring a strictly higher address rules out cycles in a damaged chain. The return
        // address of this record has already been printed.
        if (record[0] <= fp)
            break;
        fp = record[0];
    }
    out.Char('\n');
}

// Prints four registers to a line, so the 18 entries end with a line of two. On other
// architectures it writes nothing.
void WriteRegisters(SafeWriter& out, const ucontext_t* context)
{
#if defined(__x86_64__)
    if (!context)
        return;
    struct Reg
    {
        const char* name;
        int index;
    };
    const Reg regs[] = {
        {"rax", REG_RAX}, {"rbx", REG_RBX}, {"rcx", REG_RCX}, {"rdx", REG_RDX}, {"rdi", REG_RDI}, {"rsi", REG_RSI},
        {"rbp", REG_RBP}, {"rsp", REG_RSP}, {" r8", REG_R8},  {" r9", REG_R9},  {"r10", REG_R10}, {"r11", REG_R11},
        {"r12", REG_R12}, {"r13", REG_R13}, {"r14", REG_R14}, {"r15", REG_R15}, {"rip", REG_RIP}, {"rfl", REG_EFL},
    };
    out.Text("Thread 0 crashed with X86 Thread State (64-bit):\n");
    int column = 0;
    for (const Reg& reg : regs) {
        out.Text("   ");
        out.Text(reg.name);
        out.Text(": ");
        out.Hex(static_cast<uint64_t>(context->uc_mcontext.gregs[reg.index]), 16);
        if (++column == 4) {
            out.Char('\n');
            column = 0;
        }
    }
    if (column != 0)
        out.Char('\n');
    out.Char('\n');
#else
    (void)out;
    (void)context;
#endif
}

void WriteReport(const Prepared& p, int signal, const siginfo_t* info, const ucontext_t* context, bool second)
{
    struct timespec now = {0, 0};
    clock_gettime(CLOCK_REALTIME, &now);
    // Shifting the seconds by the zone offset lets the plain UTC calendar arithmetic yield local
    // time fields.
    const long long local = static_cast<long long>(now.tv_sec) + p.zoneOffsetSeconds;
    const Civil civil = CivilFromSeconds(local);

    char path[4096];
    int fd = -1;
    if (BuildReportPath(path, sizeof(path), p, civil, second))
        fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    // If the path is too long or the file cannot be opened, the report goes to standard output,
    // which must not be closed afterwards.
    const bool toFile = fd >= 0;
    if (!toFile)
        fd = STDOUT_FILENO;
    {
        // The enclosing block ends before fsync and close, so the destructor's last flush still
        // reaches the open file.
        SafeWriter out(fd);
        const size_t exceptionLength = g_exceptionLength.load();
        if (exceptionLength > 0) {
            out.Text("C++ exception:\n");
            g_exceptionText[exceptionLength] = '\0';
            out.Text(g_exceptionText);
            out.Char('\n');
        }
        out.Text(p.header);
        out.Text("Date/Time: ");
        WriteStamp(out, civil, '-');
        out.Char('.');
        out.Padded(now.tv_nsec / 1000000, 3);
        out.Char(' ');
        const long offsetMinutes = p.zoneOffsetSeconds / 60;
        out.Char(offsetMinutes < 0 ? '-' : '+');
        const long magnitude = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
        // Turns minutes into the hhmm form: 19800 seconds are 330 minutes, giving 5 * 100 + 30 and
        // "+0530".
        out.Padded(magnitude / 60 * 100 + magnitude % 60, 4);
        out.Char('\n');
        out.Text(p.afterDate);
        out.Text("Report Version:  104\n\n");
        out.Text(p.sdkLines);

        const char* signalName = nullptr;
        for (const SignalName& s : kSignalNames) {
            // Signals are matched by number; an unknown one keeps signalName null and is printed
            // in decimal.
            if (s.signal == signal) {
                signalName = s.name;
                break;
            }
        }
        const char* codeName = nullptr;
        const int code = info ? info->si_code : 0;
        for (const SignalCode& c : kSignalCodes) {
            if (c.signal == signal && c.code == code)
                codeName = c.name;
        }
        out.Text("\nException Code: ");
        if (signalName)
            out.Text(signalName);
        else
            out.Dec(signal);
        out.Char(',');
        if (codeName)
            out.Text(codeName);
        else
            out.Dec(code);
        out.Text("\nException Addr: ");
        out.Hex(info ? reinterpret_cast<uintptr_t>(info->si_addr) : 0, 1);
        out.Char('\n');

        WriteCrashedThread(out, p, context);
        WriteRegisters(out, context);

        out.Text("Binary Images:\n");
        for (const Image& image : p.images)
            out.Text(image.line);
    }
    if (toFile) {
        fsync(fd);
        close(fd);
    }
}

// Needs no lock and uses only sigaction, which is async-signal-safe, so the handler can call it
// too.
void RestorePrevious()
{
    for (size_t i = 0; i < kCaughtCount; ++i)
        sigaction(kCaught[i], &g_previous[i], nullptr);
}

// The first entry writes the normal reports. A second entry, from another caught signal or another
// thread, writes "_2" reports, and later ones only pass the signal on. errno is put back in case
// an earlier action lets the interrupted code continue.
void OnCrash(int signal, siginfo_t* info, void* rawContext)
{
    const int savedErrno = errno;
    const int entered = ++g_enterCount;
    // A third entry means the writer itself keeps faulting: pass it on first.
    if (entered >= 3) {
        RestorePrevious();
        raise(signal);
        errno = savedErrno;
        return;
    }
    for (const auto& prepared : g_prepared) {
        if (prepared)
            WriteReport(*prepared, signal, info, static_cast<const ucontext_t*>(rawContext), entered == 2);
    }
    // The earlier actions take the signal next: the raised copy stays pending
    // while this handler blocks it and is delivered when it returns (a
    // hardware fault also repeats at the same instruction).
    RestorePrevious();
    raise(signal);
    errno = savedErrno;
}

// Two digits per byte, high half first, so 0x0f gives "0f" and the text is twice as long as the
// input.
std::string HexBytes(const unsigned char* bytes, size_t count)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < count; ++i) {
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 0xF];
    }
    return text;
}

// readlink does not add a terminator, so the string is built from the returned length. Empty when
// the link cannot be read.
std::string ExecutablePath()
{
    char buffer[4096];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

// The GNU build id of an image, or "" when it has none.
std::string BuildId(const dl_phdr_info* info)
{
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& ph = info->dlpi_phdr[i];
        if (ph.p_type != PT_NOTE)
            continue;
        // dlpi_addr is the offset between the addresses in the file and those in memory, so the
        // sum is where the notes are mapped.
        const auto* at = reinterpret_cast<const unsigned char*>(info->dlpi_addr + ph.p_vaddr);
        size_t left = ph.p_memsz;
        while (left >= sizeof(ElfW(Nhdr))) {
            ElfW(Nhdr) note;
            memcpy(&note, at, sizeof(note));
            // Name and descriptor are each padded to four bytes: a size of 5 takes 8, a size of 4
            // stays 4.
            const size_t nameSize = (note.n_namesz + 3u) & ~3u;
            const size_t descSize = (note.n_descsz + 3u) & ~3u;
            const size_t total = sizeof(note) + nameSize + descSize;
            // A note that claims more than the remaining bytes ends this segment, which keeps the
            // reads below inside it.
            if (total > left)
                break;
            // The name size of 4 counts the terminator of "GNU". The note type has this meaning
            // only under that owner name, so both are checked.
            if (note.n_type == NT_GNU_BUILD_ID && note.n_namesz == 4 && memcmp(at + sizeof(note), "GNU", 4) == 0) {
                std::string id = HexBytes(at + sizeof(note) + nameSize, note.n_descsz);
                // Fixes the length at 32 digits: a 20-byte id loses its last 8 digits, and a
                // shorter one is filled with zeros.
                id.resize(32, '0');
                return id;
            }
            at += total;
            left -= total;
        }
    }
    return std::string();
}

// Callback for dl_iterate_phdr; data is the Prepared being built. It returns 0 for skipped images
// too, because another value would stop the iteration.
int CollectImage(dl_phdr_info* info, size_t, void* data)
{
    auto* prepared = static_cast<Prepared*>(data);
    Image image;
    // The loader reports the main program with an empty name, so its path comes from the
    // executable link.
    image.path = info->dlpi_name && info->dlpi_name[0] ? info->dlpi_name : prepared->executable;
    const size_t slash = image.path.rfind('/');
    image.name = slash == std::string::npos ? image.path : image.path.substr(slash + 1);
    uint64_t low = UINT64_MAX, high = 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& ph = info->dlpi_phdr[i];
        if (ph.p_type != PT_LOAD)
            continue;
        // The low end covers every loadable segment, the high end only executable ones. Segments
        // from 0x400000 with code ending at 0x452000 give textSize 0x52000.
        low = std::min<uint64_t>(low, info->dlpi_addr + ph.p_vaddr);
        if (ph.p_flags & PF_X)
            high = std::max<uint64_t>(high, info->dlpi_addr + ph.p_vaddr + ph.p_memsz);
    }
    image.uuid = BuildId(info);
    // An image without code or build id cannot be matched with its symbols.
    if (low == UINT64_MAX || high <= low || image.uuid.empty())
        return 0;
    image.loadAddress = low;
    image.textSize = high - low;
    char line[256];
    // The printed range includes its last byte, hence high - 1: code ending at 0x452000 shows
    // 0x451fff. A "+" marks the main executable.
    snprintf(line, sizeof(line), "%#10llx - %#10llx %s", static_cast<unsigned long long>(low),
             static_cast<unsigned long long>(high - 1), image.path == prepared->executable ? "+" : " ");
    image.line = std::string(line) + image.name + " " + kArch + " <" + image.uuid + "> " + image.path + "\n";
    prepared->images.push_back(std::move(image));
    return 0;
}

std::string Or(const std::string& text, const std::string& fallback)
{
    return text.empty() ? fallback : text;
}

} // namespace

// Builds the new parameters completely before taking the lock, then either swaps them in or
// performs the first install. Returning false leaves the slots and signal actions as they were.
bool CBugReport::Init(const BRInitParam_& param, int client)
{
    if (client < 0 || client >= kClients)
        return false;
    auto prepared = std::make_unique<Prepared>();
    prepared->reportDir = param.reportDir;
    if (prepared->reportDir.empty() || prepared->reportDir.back() != '/')
        prepared->reportDir += '/';
    prepared->executable = ExecutablePath();

    time_t now = time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    prepared->zoneOffsetSeconds = local.tm_gmtoff;

    char hostName[256] = "";
    // The zeroed buffer and the size reduced by one guarantee a terminator even when the host name
    // is cut.
    gethostname(hostName, sizeof(hostName) - 1);
    // Identifier and process name stand in for each other when one is empty.
    const std::string identifier = Or(param.identifier, param.processName);
    prepared->header = "Hardware Model: " + std::string(kArch) + "\n" + "HardWare Localized Model: Linux " + kArch +
                       "\n" + "Process: " + Or(param.processName, identifier) + " [" + std::to_string(param.pid) +
                       "]\n" + "Path: " + prepared->executable + "\n" + "Identifier: " + identifier +
                       "\nVersion:  " + Or(param.version, "???") + "\n" +
                       "Code Type: " + (std::string(kArch) == "x86_64" ? "X86-64 (Native)" : "ARM-64 (Native)") + "\n" +
                       "Parent Process: " + param.parentName + " [" + std::to_string(param.ppid) + "]\n\n";
    // "Date/Time" is written by the handler; the rest of the fixed header
    // follows it.
    prepared->afterDate = "OS Version: " + param.osVersion + "\n" + "Device Name: " + hostName + "\n";
    prepared->sdkLines = "Machine code Type: " + std::string(kArch) + "\n" + param.sdkLines;
    // Taken now because walking the loader's list can take its locks, which the handler must
    // avoid. Libraries loaded later are missing until the client calls Init again.
    dl_iterate_phdr(CollectImage, prepared.get());

    // An alternate stack belongs to the thread that registers it. Only the
    // main thread lives as long as the process: a worker's stack would be
    // left registered to a thread that has ended (and a sanitizer unmaps the
    // stack of an ending thread as its own). Other threads take the signal
    // on their own stack.
    std::lock_guard<std::mutex> guard(g_installLock);
    // An alternate stack lets the handler run even when the main thread has overflowed its own. It
    // is registered once and kept for later installs.
    if (!g_altStack && gettid() == getpid()) {
        auto stack = std::make_unique<char[]>(kAltStackBytes);
        stack_t altStack;
        memset(&altStack, 0, sizeof(altStack));
        altStack.ss_sp = stack.get();
        altStack.ss_size = kAltStackBytes;
        if (sigaltstack(&altStack, nullptr) != 0)
            return false;
        g_altStack = std::move(stack);
    }

    // The actions must not be installed twice: g_previous would then hold OnCrash itself, and the
    // earlier handlers would be lost.
    if (g_installed) {
        if (g_prepared[client])
            g_retired.push_back(std::move(g_prepared[client]));
        g_prepared[client] = std::move(prepared);
        return true;
    }
    // The slot is filled before the first sigaction call, because a crash may enter OnCrash as
    // soon as that call returns.
    g_prepared[client] = std::move(prepared);
    g_enterCount = 0;

    struct sigaction action;
    memset(&action, 0, sizeof(action));
    action.sa_sigaction = OnCrash;
    // SA_NODEFER is left out on purpose of the flow in OnCrash: the signal stays blocked there, so
    // the raised copy waits until the handler returns.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    // Other signals remain unblocked, so a different fault inside the writer can enter OnCrash
    // again and be counted.
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < kCaughtCount; ++i)
        sigaction(kCaught[i], &action, &g_previous[i]);
    g_installed = true;
    return true;
}

void CBugReport::Uninstall(int client)
{
    if (client < 0 || client >= kClients)
        return;
    std::lock_guard<std::mutex> guard(g_installLock);
    if (!g_installed || !g_prepared[client])
        return;
    // Moved aside rather than freed, since a handler that is still installed may be reading it.
    // This also empties the slot for the check below.
    g_retired.push_back(std::move(g_prepared[client]));
    for (const auto& prepared : g_prepared) {
        if (prepared)
            return;
    }
    // The actions go back before the parameters are freed, so a later signal no longer reaches
    // OnCrash with them gone.
    RestorePrevious();
    g_installed = false;
    g_retired.clear();
}

bool CBugReport::IsInstalled()
{
    std::lock_guard<std::mutex> guard(g_installLock);
    return g_installed;
}

bool CBugReport::IsInstalled(int client)
{
    std::lock_guard<std::mutex> guard(g_installLock);
    // The range test comes first so that a bad client number is not used as an index. A filled
    // slot is what counts as installed.
    return client >= 0 && client < kClients && g_prepared[client] != nullptr;
}

void CBugReport::SetUncaughtException(const std::string& name, const std::string& reason)
{
    // One line each: the reader takes the two lines after the heading.
    std::string text = name + "\n" + reason;
    for (size_t i = 0; i < text.size(); ++i) {
        // Only the newline at index name.size() is the separator. Name "A" with reason "x" and "y"
        // on two lines becomes "A", then "x y".
        if (text[i] == '\n' && i != name.size())
            text[i] = ' ';
    }
    // The limit covers name, separator and reason together, so a long reason loses its end. The
    // array has one more byte for the terminator.
    const size_t length = std::min(text.size(), static_cast<size_t>(kMaxExceptionText));
    memcpy(g_exceptionText, text.data(), length);
    g_exceptionText[length] = '\0';
    // Stored last, so a handler that sees a length above zero finds the text complete.
    g_exceptionLength = length;
}

// Uses the same calendar and field widths as BuildReportPath, without "_2" or ".log". Second 0
// with an offset of 3600 gives "crash_1970_01_01_01_00_00".
std::string CBugReport::FileStamp(long long secondsSince1970, long zoneOffsetSeconds)
{
    const Civil c = CivilFromSeconds(secondsSince1970 + zoneOffsetSeconds);
    char text[40];
    snprintf(text, sizeof(text), "crash_%04d_%02d_%02d_%02d_%02d_%02d", c.year, c.month, c.day, c.hour, c.minute,
             c.second);
    return text;
}
