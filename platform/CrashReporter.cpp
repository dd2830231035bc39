/*
 * Turns a fatal signal into a text dump and a log record, then lets the process die of that
 * signal. installCrashReporter copies all settings into static storage and registers crashHandler;
 * the handler claims g_handling, and writeReport works from those copies. It takes the time, opens
 * the dump, prunes older ones, writes header, backtrace and memory map, and appends the log record
 * last. The dump header and the log record are built in the same g_text, so the first must be on
 * disk before the second is begun.
 */
#include "Platform.h"

// The crash handler runs after memory may already be corrupt, so everything
// it does is async-signal-safe: no allocation, no stdio, no locale or time
// zone look-ups. Texts are formatted by hand into static buffers, and local
// time comes from a table of UTC offsets prepared at installation.

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <ctime>
#include <dirent.h>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {
namespace {

// Longest texts in bytes without the terminating zero, for which the arrays in Settings add one.
// installCrashReporter refuses anything longer, so its copies are never cut.
constexpr size_t kFolderMax = 1023;
constexpr size_t kPrefixMax = 259;
constexpr size_t kVersionMax = 63;
constexpr size_t kModuleMax = PATH_MAX - 1;
constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// UTC offset in force from a time on; enough entries for the transitions of
// the next two years.
struct ZoneStep {
    // The first UTC second at which the offset applies; the offset is in seconds east of UTC, so
    // 3600 means UTC+01:00.
    long long from;
    long offset;
};

// Written by installCrashReporter, read by the handler.
struct Settings {
    char folder[kFolderMax + 1];
    char prefix[kPrefixMax + 1];
    char version[kVersionMax + 1];
    char modulePath[kModuleMax + 1];
    int mode;
    long long sizeLimit;
    // Called from inside the signal handler, so the callback is bound to async-signal-safe calls
    // as well.
    int (*veto)(void *);
    void *vetoArgument;
    ZoneStep zones[16];
    int zoneCount;
};

Settings g_settings;
// Goes from 0 to 1 at the first crash and is not reset, since the process ends after that report.
std::atomic<int> g_handling{0};
// Lets the handler run when the fault is an overflow of the normal stack. There is one such area,
// so it can serve one thread only.
alignas(16) char g_alternateStack[128 * 1024];

// Handler buffers; one crash report at a time (guarded by g_handling).
char g_dumpPath[PATH_MAX + 64];
char g_logPath[kFolderMax + 32];
// Holds a whole log record, which can contain both the dump path and a module path of up to
// PATH_MAX - 1 bytes.
char g_text[3 * PATH_MAX];
char g_io[4096];
void *g_frames[128];

// ---- async-signal-safe helpers ---------------------------------------------

size_t textLength(const char *s)
{
    size_t n = 0;
    while (s[n])
        ++n;
    return n;
}

int compareText(const char *a, const char *b)
{
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    // Compared as unsigned bytes, so the order does not depend on whether char is signed;
    // pruneCrashDumps picks its victim by this order.
    return static_cast<int>(static_cast<unsigned char>(*a)) - static_cast<unsigned char>(*b);
}

bool startsWith(const char *text, const char *head)
{
    // A text shorter than the head stops the loop at its terminating zero, which differs from the
    // head's next character, so nothing past the end is read.
    while (*head)
        if (*text++ != *head++)
            return false;
    return true;
}

bool endsWith(const char *text, const char *tail)
{
    const size_t n = textLength(text), m = textLength(tail);
    // The length test must come first: with a tail longer than the text, the pointer would land
    // before its start.
    return n >= m && compareText(text + n - m, tail) == 0;
}

void copyText(char *target, size_t capacity, const char *source)
{
    size_t i = 0;
    for (; source[i] && i + 1 < capacity; ++i)
        target[i] = source[i];
    target[i] = '\0';
}

// Appends to a fixed buffer; remembers when something did not fit.
class Text {
public:
    // The capacity must be at least 1, because the buffer is terminated at once and stays
    // terminated after every append.
    Text(char *buffer, size_t capacity) : m_data(buffer), m_capacity(capacity) { m_data[0] = '\0'; }

    Text &add(const char *s)
    {
        while (*s)
            put(*s++);
        return *this;
    }
    // For INI values: a line break would start a new key.
    Text &value(const char *s)
    {
        for (; *s; ++s)
            put(*s == '\n' || *s == '\r' ? '?' : *s);
        return *this;
    }
    Text &number(long long v, int width = 0)
    {
        char digits[24];
        int n = 0;
        const bool negative = v < 0;
        // Negated as unsigned, because the smallest long long has no positive counterpart and
        // negating it as signed would overflow.
        unsigned long long u = negative ? 0ULL - static_cast<unsigned long long>(v)
                                        : static_cast<unsigned long long>(v);
        // Digits come out lowest first, so 305 is stored as 5, 0, 3 and printed backwards below.
        // The do loop makes zero print one digit.
        do {
            digits[n++] = static_cast<char>('0' + u % 10);
            u /= 10;
        } while (u);
        if (negative)
            put('-');
        // The width counts digits without the sign: 7 at width 2 gives "07", and -7 gives "-07".
        for (int i = n; i < width; ++i)
            put('0');
        while (n)
            put(digits[--n]);
        return *this;
    }
    Text &hex(unsigned long long v)
    {
        add("0x");
        for (int shift = 60; shift >= 0; shift -= 4)
            put("0123456789abcdef"[(v >> shift) & 0xf]);
        return *this;
    }
    const char *data() const { return m_data; }
    size_t length() const { return m_length; }
    bool overflow() const { return m_overflow; }

private:
    void put(char c)
    {
        // One byte is kept back for the terminator. Once the buffer is full, further characters
        // are dropped and only the flag tells.
        if (m_length + 1 < m_capacity) {
            m_data[m_length++] = c;
            m_data[m_length] = '\0';
        } else {
            m_overflow = true;
        }
    }
    char *m_data;
    size_t m_capacity;
    size_t m_length = 0;
    bool m_overflow = false;
};

bool writeAll(int fd, const char *data, size_t length)
{
    // write may accept only part of the data, so the loop goes on from where it stopped. An
    // interrupted call is repeated; a result of zero counts as failure and cannot loop forever.
    while (length) {
        const ssize_t n = ::write(fd, data, length);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        length -= static_cast<size_t>(n);
    }
    return true;
}

bool isFolder(const char *path)
{
    struct stat st;
    return ::stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

// ---- local time without the time-zone machinery ----------------------------

long utcOffsetOf(time_t t)
{
    // localtime_r may take locks and read zone files, so this is for installation time; the
    // handler uses the captured table instead.
    struct tm parts;
    return ::localtime_r(&t, &parts) ? parts.tm_gmtoff : 0;
}

void captureZones(Settings &s)
{
    ::tzset();
    const time_t now = ::time(nullptr);
    // The first entry reaches back to the smallest value, so localNow finds an offset for any
    // clock reading, even one set back before installation.
    s.zones[0] = {LLONG_MIN, utcOffsetOf(now)};
    s.zoneCount = 1;
    time_t previous = now;
    // Compares the offset day by day for 800 days, stopping early when the 16 entries are used up.
    for (int day = 1; day <= 800 && s.zoneCount < 16; ++day) {
        const time_t t = now + static_cast<time_t>(day) * 86400;
        const long offset = utcOffsetOf(t);
        const long before = s.zones[s.zoneCount - 1].offset;
        if (offset != before) {
            time_t lo = previous, hi = t; // offset(lo) == before, offset(hi) == offset
            // Halves the day until lo and hi are one second apart, about 17 rounds. hi is then the
            // first second with the new offset, which is what ZoneStep stores.
            while (hi - lo > 1) {
                const time_t mid = lo + (hi - lo) / 2;
                (utcOffsetOf(mid) == before ? lo : hi) = mid;
            }
            s.zones[s.zoneCount++] = {static_cast<long long>(hi), offset};
        }
        previous = t;
    }
}

struct LocalTime {
    int year, month, day, hour, minute, second, millisecond;
    long offset;
};

LocalTime localNow(const Settings &s)
{
    struct timespec ts;
    ::clock_gettime(CLOCK_REALTIME, &ts);
    long offset = s.zones[0].offset;
    // The steps are in ascending order, so the loop can stop at the first one still ahead; the
    // last one reached applies.
    for (int i = 1; i < s.zoneCount && ts.tv_sec >= s.zones[i].from; ++i)
        offset = s.zones[i].offset;
    const long long local = static_cast<long long>(ts.tv_sec) + offset;
    long long days = local / 86400;
    long long seconds = local % 86400;
    // Division truncates toward zero, so times before 1970 need a correction: -3600 gives day 0
    // and -3600 seconds, which becomes day -1 and 82800 seconds, or 23:00.
    if (seconds < 0) {
        seconds += 86400;
        --days;
    }
    // Civil date from days since 1970-01-01 (proleptic Gregorian).
    const long long z = days + 719468;
    // The shift by 719468 counts days from 1 March of year 0, and an era is 400 years or 146097
    // days. Years starting in March put the leap day last. For 29 February 2024, days is 19782, z
    // 739250, era 5 and doe 8765.
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March as 0, and 153 is the length of five of them. Continuing the example,
    // yoe is 23 and doy 365, so mp is 11, the day 29 and the month 2; January and February belong
    // to the next calendar year, hence 2024.
    const long long mp = (5 * doy + 2) / 153;
    const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    const int year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
    return {year, month, day, static_cast<int>(seconds / 3600), static_cast<int>(seconds / 60 % 60),
            static_cast<int>(seconds % 60), static_cast<int>(ts.tv_nsec / 1000000), offset};
}

// ---- the report --------------------------------------------------------------

const char *signalName(int sig)
{
    switch (sig) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGABRT: return "SIGABRT";
    default: return "?";
    }
}

void appendLogRecord(const LocalTime &t, const char *dumpPath, bool written)
{
    Text log(g_logPath, sizeof g_logPath);
    log.add(g_settings.folder).add("/CrashDmp.log");
    if (log.overflow())
        return;
    Text r(g_text, sizeof g_text);
    // The section name is the time down to the millisecond, as in [20240229_130507042].
    r.add("[").number(t.year, 4).number(t.month, 2).number(t.day, 2).add("_")
        .number(t.hour, 2).number(t.minute, 2).number(t.second, 2).number(t.millisecond, 3).add("]\n");
    r.add("Prefix=").value(g_settings.prefix).add("\n");
    r.add("DumpPath=").value(dumpPath).add("\n");
    r.add("ProcessId=").number(::getpid()).add("\n");
    r.add("CrashModulePath=").value(g_settings.modulePath).add("\n");
    r.add("SuccessWriteDump=").add(written ? "yes" : "no").add("\n\n");
    // O_APPEND keeps earlier records, and O_NOFOLLOW makes the open fail if the log's name is a
    // symbolic link.
    const int fd = ::open(g_logPath, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return;
    writeAll(fd, r.data(), r.length());
    ::close(fd);
}

bool copyFile(const char *path, int out)
{
    const int in = ::open(path, O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(in, g_io, sizeof g_io);
        if (n < 0 && errno == EINTR)
            continue;
        // A read error only marks the copy as failed here; the next test leaves the loop for both
        // an error and the end of the file.
        if (n < 0)
            ok = false;
        if (n <= 0)
            break;
        if (!writeAll(out, g_io, static_cast<size_t>(n))) {
            ok = false;
            break;
        }
    }
    ::close(in);
    return ok;
}

bool writeDump(int fd, int sig, const siginfo_t *info, const LocalTime &t)
{
    Text h(g_text, sizeof g_text);
    h.add("Crash report\nVersion: ").add(g_settings.version).add("\n");
    // The offset is split without its sign: -12600 seconds gives hours 3 and minutes 30, printed
    // as UTC-03:30.
    h.add("Time: ").number(t.year, 4).add("-").number(t.month, 2).add("-").number(t.day, 2).add(" ")
        .number(t.hour, 2).add(":").number(t.minute, 2).add(":").number(t.second, 2).add(".")
        .number(t.millisecond, 3).add(" UTC").add(t.offset < 0 ? "-" : "+")
        .number((t.offset < 0 ? -t.offset : t.offset) / 3600, 2).add(":")
        .number((t.offset < 0 ? -t.offset : t.offset) / 60 % 60, 2).add("\n");
    h.add("Process id: ").number(::getpid()).add("\n");
    h.add("Thread id: ").number(::syscall(SYS_gettid)).add("\n");
    h.add("Executable: ").add(g_settings.modulePath).add("\n");
    h.add("Signal: ").number(sig).add(" (").add(signalName(sig)).add(")\n");
    h.add("Signal code: ").number(info ? info->si_code : 0).add("\n");
    if (info && info->si_code <= 0) // sent by kill/raise/abort: no faulting address
        h.add("Sent by process: ").number(info->si_pid).add("\n");
    else
        h.add("Fault address: ").hex(reinterpret_cast<unsigned long long>(info ? info->si_addr : nullptr)).add("\n");
    h.add("\nBacktrace:\n");
    // The header reaches the file before the stack is walked, so it survives if unwinding a
    // damaged stack faults again.
    bool ok = writeAll(fd, h.data(), h.length());

    // Keeps at most 128 frames. The symbols go straight to the descriptor, since backtrace_symbols
    // would allocate its result.
    const int depth = ::backtrace(g_frames, static_cast<int>(sizeof g_frames / sizeof g_frames[0]));
    ::backtrace_symbols_fd(g_frames, depth, fd);

    static const char mapsHeading[] = "\nMemory map:\n";
    // The call stands before "&& ok", so each part is still attempted after an earlier one failed.
    ok = writeAll(fd, mapsHeading, sizeof mapsHeading - 1) && ok;
    ok = copyFile("/proc/self/maps", fd) && ok;
    return ok && depth > 0;
}

void writeReport(int sig, const siginfo_t *info)
{
    // The time comes first so that every record gets its own section.
    const LocalTime t = localNow(g_settings);
    if (!isFolder(g_settings.folder))
        return;
    // The veto is asked even when the mode already rules out a dump. Either way the record carries
    // an empty path and "no".
    if ((g_settings.veto && g_settings.veto(g_settings.vetoArgument) == 0) || g_settings.mode == -1) {
        appendLogRecord(t, "", false);
        return;
    }
    Text path(g_dumpPath, sizeof g_dumpPath);
    path.add(g_settings.folder).add("/");
    // Marks where the file name starts within the path, so the name alone can be passed to
    // pruneCrashDumps.
    const size_t nameStart = path.length();
    path.add(g_settings.prefix).add("(").add(g_settings.version).add(")_")
        .number(t.year, 4).number(t.month, 2).number(t.day, 2)
        .number(t.hour, 2).number(t.minute, 2).number(t.second, 2).add(".dmp");
    if (path.overflow()) {
        appendLogRecord(t, "", false);
        return;
    }
    // Opened before pruning, so a dump that cannot be created costs no older one.
    const int fd = ::open(g_dumpPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        appendLogRecord(t, g_dumpPath, false);
        return;
    }
    // The new dump itself is never a candidate for deletion.
    pruneCrashDumps(g_settings.folder, g_settings.prefix, g_settings.sizeLimit, g_dumpPath + nameStart);
    const bool written = writeDump(fd, sig, info, t);
    appendLogRecord(t, g_dumpPath, written);
    ::close(fd);
}

void crashHandler(int sig, siginfo_t *info, void *)
{
    const int savedErrno = errno;
    int expected = 0;
    // The exchange lets exactly one thread write, as the report buffers are shared.
    if (g_handling.compare_exchange_strong(expected, 1)) {
        writeReport(sig, info);
    } else {
        // Another thread is writing its report and will end the process.
        struct timespec second = {1, 0};
        // Waits up to about 30 seconds for the reporting thread; if the process is still alive
        // then, this thread ends it below.
        for (int i = 0; i < 30; ++i)
            ::nanosleep(&second, nullptr);
    }
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(sig, &fallback, nullptr);
    errno = savedErrno;
    // Pending until the handler returns; then the default action ends the
    // process with the original signal (and a core file where enabled).
    ::raise(sig);
}

void setUpAlternateStack()
{
    // The alternate stack is a per-thread setting. A repeated installation on the same thread
    // finds the one set earlier and leaves it.
    stack_t current = {};
    if (::sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE))
        return; // somebody (a sanitizer, say) already gave this thread one
    stack_t stack = {};
    stack.ss_sp = g_alternateStack;
    stack.ss_size = sizeof g_alternateStack;
    ::sigaltstack(&stack, nullptr);
}

} // namespace

int pruneCrashDumps(const char *folder, const char *prefix, long long sizeLimit, const char *keepName)
{
    if (!folder || !prefix)
        return 0;
    const size_t prefixLength = textLength(prefix);
    int deleted = 0;
    // Each round rereads the folder and removes one file, which needs no list in memory. With a
    // limit of 1048576 and dumps of 600000, 500000 and 300000 bytes, the first round deletes the
    // oldest and the second stops at 800000.
    for (int round = 0; round < 32; ++round) {
        const int dir = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir < 0)
            return deleted;
        long long total = 0;
        bool found = false;
        char oldest[256];
        alignas(struct dirent64) char entries[4096];
        for (;;) {
            // The raw call fills a stack buffer, whereas opendir would allocate.
            const ssize_t n = ::getdents64(dir, entries, sizeof entries);
            if (n <= 0)
                break;
            for (ssize_t pos = 0; pos < n;) {
                const auto *entry = reinterpret_cast<const struct dirent64 *>(entries + pos);
                // Records vary in length, so each one tells where the next begins.
                pos += entry->d_reclen;
                const char *name = entry->d_name;
                // The "(" right after the prefix keeps "App" from claiming the dumps of "AppTool".
                if (name[0] == '.' || !startsWith(name, prefix) || name[prefixLength] != '('
                    || !endsWith(name, ".dmp") || (keepName && compareText(name, keepName) == 0))
                    continue;
                struct stat st;
                if (::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
                    continue;
                total += st.st_size;
                // Within one version the fixed-width time makes name order equal age.
                if (!found || compareText(name, oldest) < 0) {
                    copyText(oldest, sizeof oldest, name);
                    found = true;
                }
            }
        }
        const bool done = !found || total < sizeLimit;
        // A failed deletion is not counted but still uses up a round, so the loop stays bounded.
        if (!done && ::unlinkat(dir, oldest, 0) == 0)
            ++deleted;
        ::close(dir);
        if (done)
            break;
    }
    return deleted;
}

bool installCrashReporter(const CrashReportSettings &settings)
{
    // Checked before anything changes, so a refusal leaves an earlier installation working.
    if (settings.dumpFolder.empty() || settings.dumpFolder.size() > kFolderMax
        || settings.prefix.size() > kPrefixMax || settings.versionText.size() > kVersionMax
        || settings.modulePath.size() > kModuleMax)
        return false;

    // The first backtrace() loads libgcc's unwinder, which allocates; do that now.
    void *warmUp[2];
    ::backtrace(warmUp, 2);

    // Keep crash signals away while the settings change.
    sigset_t crashSignals, previousMask;
    sigemptyset(&crashSignals);
    for (int sig : kSignals)
        sigaddset(&crashSignals, sig);
    ::pthread_sigmask(SIG_BLOCK, &crashSignals, &previousMask);

    copyText(g_settings.folder, sizeof g_settings.folder, settings.dumpFolder.c_str());
    copyText(g_settings.prefix, sizeof g_settings.prefix, settings.prefix.c_str());
    copyText(g_settings.version, sizeof g_settings.version, settings.versionText.c_str());
    copyText(g_settings.modulePath, sizeof g_settings.modulePath, settings.modulePath.c_str());
    g_settings.mode = settings.mode;
    g_settings.sizeLimit = settings.sizeLimit;
    g_settings.veto = settings.veto;
    g_settings.vetoArgument = settings.vetoArgument;
    // Must precede the registration below, because the handler reads the first zone entry without
    // checking that there is one.
    captureZones(g_settings);

    setUpAlternateStack();
    struct sigaction action = {};
    action.sa_sigaction = crashHandler;
    // SA_SIGINFO supplies the fault address and sender; SA_ONSTACK selects the alternate stack.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    action.sa_mask = crashSignals; // a second fault while reporting ends the process
    bool ok = true;
    for (int sig : kSignals)
        ok = ::sigaction(sig, &action, nullptr) == 0 && ok;

    ::pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
    return ok;
}

} // namespace platform
