// DOS-style names, handles, directories and text streams on POSIX.
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>


#include "platform/ascii.h"
#include "platform/ports.h"
#include "platform/process.h"
namespace {

// lstat counts a dangling symbolic link as existing, so it is not replaced by a case variant.
bool path_exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// Splits "a/b//c" into its non-empty components.
std::vector<std::string> split_components(const std::string& path) {
    // Empty components from leading, doubled or trailing slashes are dropped; for example "/a//b/"
    // gives a and b. The caller puts back the leading and trailing slash.
    std::vector<std::string> parts;
    size_t i = 0;
    while (i < path.size()) {
        size_t j = path.find('/', i);
        if (j == std::string::npos) j = path.size();
        if (j > i) parts.push_back(path.substr(i, j - i));
        i = j + 1;
    }
    return parts;
}

// The entry of dir whose name equals name without regard to case; the smallest such
// name when there are several, so the choice does not depend on directory order.
bool find_case_variant(const std::string& dir, const std::string& name, std::string* found) {
    // An empty dir means the current directory. When both "Foo" and "FOO" exist, "FOO" is chosen
    // because it sorts first in byte order.
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return false;
    bool any = false;
    while (dirent* e = ::readdir(d)) {
        std::string entry = e->d_name;
        if (entry == "." || entry == "..") continue;
        if (ascii_equal_nocase(entry, name) && (!any || entry < *found)) {
            *found = entry;
            any = true;
        }
    }
    ::closedir(d);
    return any;
}

// Resolves each component as DOS did: an exact match first, else a case variant. Once a
// component is found nowhere the rest is kept as given.
std::string resolve_components(const std::string& posix) {
    // A path that exists exactly as given is returned unchanged, without scanning any directory.
    if (posix.empty() || path_exists(posix)) return posix;
    bool absolute = posix[0] == '/';
    std::string result = absolute ? "/" : "";
    std::vector<std::string> parts = split_components(posix);
    bool lost = false;
    for (size_t i = 0; i < parts.size(); ++i) {
        const std::string& part = parts[i];
        // result is the prefix resolved so far, ending in a slash, or empty for the first
        // component of a relative path, which is then looked up in ".".
        std::string dir = result.empty() ? "." : result;
        std::string next;
        // "." and ".." are kept literally. After the first component found nowhere, the rest are
        // copied as given, since no directory below it can be scanned.
        if (lost || part == "." || part == "..") {
            next = part;
        } else {
            std::string candidate = result + part;
            if (path_exists(candidate)) {
                next = part;
            } else {
                std::string variant;
                if (find_case_variant(dir, part, &variant)) {
                    next = variant;
                } else {
                    next = part;
                    lost = true;
                }
            }
        }
        result += next;
        // Components are rejoined with single slashes, so doubled slashes in the input collapse.
        if (i + 1 < parts.size()) result += '/';
    }
    // A trailing slash of the input is kept in the result.
    if (!posix.empty() && posix.back() == '/' && !result.empty() && result.back() != '/') result += '/';
    return result;
}

bool starts_with_korvin(const std::string& path, size_t* rest) {
    static const char kKorvin[] = "/korvin";
    // n leaves out the terminating null. The prefix matches without regard to case and only as a
    // whole component, so "/KORVIN/x" matches and "/korvinx" does not. rest receives the prefix
    // length, where the remainder starts.
    size_t n = sizeof kKorvin - 1;
    if (path.size() < n) return false;
    if (!ascii_equal_nocase(path.substr(0, n), kKorvin)) return false;
    if (path.size() == n) {
        *rest = n;
        return true;
    }
    if (path[n] != '/') return false;
    *rest = n;
    return true;
}

int open_flags(unsigned flags) {
    int f = O_CLOEXEC;
    // PLAT_APPEND counts as writing, so PLAT_READ with PLAT_APPEND opens read-write.
    bool r = flags & PLAT_READ, w = flags & (PLAT_WRITE | PLAT_APPEND);
    if (r && w) f |= O_RDWR;
    else if (w) f |= O_WRONLY;
    else f |= O_RDONLY;
    if (flags & PLAT_CREATE) f |= O_CREAT;
    if (flags & PLAT_TRUNCATE) f |= O_TRUNC;
    if (flags & PLAT_APPEND) f |= O_APPEND;
    // PLAT_EXCLUSIVE has effect only together with PLAT_CREATE.
    if ((flags & PLAT_EXCLUSIVE) && (flags & PLAT_CREATE)) f |= O_EXCL;
    return f;
}

// Owner read-write, others read-only; the process umask still applies to new files.
constexpr mode_t kFileMode = 0644;

// DOS wildcard match without regard to case: '*' any run, '?' one character. "*.*"
// also matches names without an extension, as DOS did.
bool wildcard_match(const char* pattern, const char* name) {
    // '*' remembers its place in star and where in the name it began in resume. On a mismatch the
    // star takes one more character and matching resumes after it. Tracing "a*c" against "abbc": a
    // matches, '*' is noted, c fails on b twice as the star grows, then c matches c.
    if (std::strcmp(pattern, "*.*") == 0) return true;
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*name) {
        if (*pattern == '*') {
            star = pattern++;
            resume = name;
        } else if (*pattern == '?' || (*pattern && ascii_lower(*pattern) == ascii_lower(*name))) {
            ++pattern;
            ++name;
        } else if (star) {
            pattern = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    while (*pattern == '*') ++pattern;
    return *pattern == '\0';
}

}  // namespace

std::string plat_install_root() {
    // Each PATH entry is walked component by component, and the prefix up to the first component
    // named korvin in any case is returned, so "/opt/Korvin/bin" gives "/opt/Korvin". The earliest
    // such entry wins, a relative entry gives a relative root, and an empty result means none was
    // found.
    const char* path = std::getenv("PATH");
    if (!path) return {};
    std::string all = path;
    size_t i = 0;
    // The bound i <= size lets an empty final entry after a trailing ':' be checked; the loop ends
    // once i passes the end.
    while (i <= all.size()) {
        size_t j = all.find(':', i);
        if (j == std::string::npos) j = all.size();
        std::string entry = all.substr(i, j - i);
        std::vector<std::string> parts = split_components(entry);
        std::string prefix = (!entry.empty() && entry[0] == '/') ? "/" : "";
        for (const std::string& part : parts) {
            prefix += part;
            if (ascii_equal_nocase(part, "korvin")) return prefix;
            prefix += '/';
        }
        i = j + 1;
    }
    return {};
}

std::string plat_posix_name(const char* dos_name) {
    if (!dos_name) return {};
    std::string name = dos_name;
    // Backslashes become slashes first, so drive paths and the install prefix are recognised in
    // either form.
    std::replace(name.begin(), name.end(), '\\', '/');
    if (name.size() >= 2 && name[1] == ':' &&
        ascii_is_letter(name[0])) {
        char drive = ascii_upper(name[0]);
        std::string rest = name.substr(2);
        // A drive maps to the directory named by CAE_DRIVE_ followed by the capital letter. With
        // CAE_DRIVE_C set to "/data", "c:\lib\x" becomes "c:/lib/x", rest is "/lib/x", and the
        // result is "/data/lib/x".
        std::string var = std::string("CAE_DRIVE_") + drive;
        const char* dir = std::getenv(var.c_str());
        if (dir && *dir) {
            std::string base = dir;
            if (rest.empty()) return base;
            // Exactly one slash joins base and rest, whichever of them carries it.
            if (base.back() == '/' && rest[0] == '/') base.pop_back();
            else if (base.back() != '/' && rest[0] != '/') base += '/';
            return base + rest;
        }
        // A drive with no mapping is dropped, leaving the rest of the path as given.
        name = rest;
    }
    size_t rest = 0;
    // A path under the /korvin prefix is moved under the install root found on PATH; with no root
    // found it stays as it is.
    if (starts_with_korvin(name, &rest)) {
        std::string root = plat_install_root();
        if (!root.empty()) return root + name.substr(rest);
    }
    return name;
}

std::string plat_resolve(const char* dos_name) { return resolve_components(plat_posix_name(dos_name)); }

std::string plat_resolve_create(const char* dos_name) { return resolve_components(plat_posix_name(dos_name)); }

bool plat_is_port_name(const char* dos_name) { return plat_port_number(dos_name) >= 0; }

// ---- File handles -------------------------------------------------------------------

int plat_open(const char* dos_name, unsigned flags) {
    if (!dos_name || !*dos_name) return -1;
    std::string path = (flags & PLAT_CREATE) ? plat_resolve_create(dos_name) : plat_resolve(dos_name);
    int fd;
    do {
        fd = ::open(path.c_str(), open_flags(flags), kFileMode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

long plat_read(int handle, void* buf, size_t count) {
    for (;;) {
        ssize_t n = ::read(handle, buf, count);
        if (n >= 0) return static_cast<long>(n);
        // An interrupted read is retried; 0 means end of file and other errors give -1.
        if (errno != EINTR) return -1;
    }
}

namespace {

// Write-failure injection: the countdown to the call that fails and the calls counted.
struct WriteFailures {
    // env_read makes the environment be read only once per process, on first use.
    bool env_read = false;
    bool from_env = false;     // set by CAE_WRITE_FAIL_AFTER: the failure is noted on stderr
    int64_t countdown = 0;
    int64_t calls = 0;
};

WriteFailures& write_failures() {
    static WriteFailures w;
    if (!w.env_read) {
        w.env_read = true;
        // A whole program run can be given its failing write from outside.
        if (const char* text = plat_getenv("CAE_WRITE_FAIL_AFTER")) {
            char* end = nullptr;
            long long n = std::strtoll(text, &end, 10);
            // Only a whole positive decimal number arms the countdown; "3x", "0" or an empty value
            // leave injection off.
            if (end != text && *end == '\0' && n > 0) {
                w.countdown = n;
                w.from_env = true;
            }
        }
    }
    return w;
}

// Writes count bytes, retrying short writes; the count written, -1 when nothing was.
long write_all(int handle, const void* buf, size_t count) {
    const char* p = static_cast<const char*>(buf);
    size_t done = 0;
    while (done < count) {
        ssize_t n = ::write(handle, p + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            // After partial progress, a failure reports the bytes written; a failure before any
            // byte gives -1 with errno set.
            return done > 0 ? static_cast<long>(done) : -1;
        }
        // A write of zero bytes would repeat forever, so it ends the loop with a short count.
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return static_cast<long>(done);
}

// True when this write call is the one chosen to fail.
bool this_write_fails() {
    WriteFailures& w = write_failures();
    ++w.calls;
    // Every call is counted. While positive, the countdown falls by one per write, and the write
    // that brings it to 0 fails, so a countdown of 3 fails the third write. Later writes pass,
    // since the countdown then stays 0.
    if (w.countdown <= 0 || --w.countdown != 0) return false;
    if (w.from_env) {
        // A test that runs a whole program learns that its chosen write was reached.
        static const char note[] = "injected write failure\n";
        ssize_t ignored = ::write(2, note, sizeof note - 1);
        (void)ignored;
    }
    return true;
}

}  // namespace

void plat_write_fail_after(int64_t n) {
    WriteFailures& w = write_failures();
    // A count set from code replaces one from the environment, silences the stderr note and
    // restarts the call count; 0 or a negative value disables injection.
    w.countdown = n > 0 ? n : 0;
    w.from_env = false;
    w.calls = 0;
}

bool plat_write_failure_pending() { return write_failures().countdown > 0; }

int64_t plat_write_calls() { return write_failures().calls; }

long plat_write(int handle, const void* buf, size_t count) {
    if (this_write_fails()) {
        // As a disk that fills up: the first half goes out, then the write is refused.
        long n = count / 2 > 0 ? write_all(handle, buf, count / 2) : 0;
        // errno is set after the half write, so callers see ENOSPC. A count of 1 writes nothing
        // and returns -1.
        errno = ENOSPC;
        return n > 0 ? n : -1;
    }
    return write_all(handle, buf, count);
}

long long plat_seek(int handle, long long offset, int whence) {
    // whence follows DOS: 1 is the current position, 2 the end, and any other value the start.
    int w = whence == 1 ? SEEK_CUR : whence == 2 ? SEEK_END : SEEK_SET;
    off_t r = ::lseek(handle, static_cast<off_t>(offset), w);
    return r < 0 ? -1 : static_cast<long long>(r);
}

int plat_close(int handle) { return ::close(handle) == 0 ? 0 : -1; }

bool plat_is_char_device(int handle) {
    struct stat st;
    return ::fstat(handle, &st) == 0 && S_ISCHR(st.st_mode);
}

int plat_sync(int handle) { return ::fsync(handle) == 0 ? 0 : -1; }

// ---- Whole files and directories -----------------------------------------------------

bool plat_exists(const char* dos_name) {
    if (!dos_name || !*dos_name) return false;
    struct stat st;
    return ::stat(plat_resolve(dos_name).c_str(), &st) == 0;
}

bool plat_is_directory(const char* dos_name) {
    if (!dos_name || !*dos_name) return false;
    struct stat st;
    return ::stat(plat_resolve(dos_name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

long long plat_file_size(const char* dos_name) {
    if (!dos_name || !*dos_name) return -1;
    struct stat st;
    if (::stat(plat_resolve(dos_name).c_str(), &st) != 0) return -1;
    return static_cast<long long>(st.st_size);
}

uint32_t plat_file_dos_stamp(const char* dos_name) {
    if (!dos_name || !*dos_name) return 0;
    struct stat st;
    if (::stat(plat_resolve(dos_name).c_str(), &st) != 0) return 0;
    std::tm tm{};
    time_t t = st.st_mtime;
    if (!::localtime_r(&t, &tm)) return 0;
    int year = tm.tm_year + 1900;
    // A DOS stamp holds the year as an offset from 1980 in seven bits, so years outside 1980 to
    // 2107 are clamped.
    if (year < 1980) year = 1980;
    if (year > 2107) year = 2107;
    // The date packs year - 1980 in bits 9 to 15, the month in 5 to 8 and the day in 0 to 4. The
    // time packs the hour in 11 to 15, the minute in 5 to 10 and half the seconds in 0 to 4, so
    // 13:53:38 gives 26624 + 1696 + 19 = 28339. The date takes the upper 16 bits.
    uint32_t date = static_cast<uint32_t>(((year - 1980) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
    uint32_t time = static_cast<uint32_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
    return (date << 16) | time;
}

bool plat_is_read_only(const char* dos_name) {
    if (!dos_name || !*dos_name) return false;
    struct stat st;
    // Read-only means the owner write bit is clear, whoever runs the process.
    return ::stat(plat_resolve(dos_name).c_str(), &st) == 0 && (st.st_mode & S_IWUSR) == 0;
}

int plat_set_file_size(const char* dos_name, long long size) {
    if (!dos_name || !*dos_name || size < 0) return -1;
    int result;
    // truncate can both shorten and lengthen the file; an interrupted call is retried.
    while ((result = ::truncate(plat_resolve(dos_name).c_str(), static_cast<off_t>(size))) != 0 && errno == EINTR) {
    }
    return result == 0 ? 0 : -1;
}

int plat_remove(const char* dos_name) {
    if (!dos_name || !*dos_name) return -1;
    return ::unlink(plat_resolve(dos_name).c_str()) == 0 ? 0 : -1;
}

int plat_rename(const char* from_dos_name, const char* to_dos_name) {
    if (!from_dos_name || !to_dos_name || !*from_dos_name || !*to_dos_name) return -1;
    std::string from = plat_resolve(from_dos_name);
    // The destination is resolved for creation, since it need not exist yet.
    std::string to = plat_resolve_create(to_dos_name);
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : -1;
}

int plat_make_directory(const char* dos_name) {
    if (!dos_name || !*dos_name) return -1;
    return ::mkdir(plat_resolve_create(dos_name).c_str(), 0755) == 0 ? 0 : -1;
}

std::vector<std::string> plat_find_files(const char* dos_pattern) {
    std::vector<std::string> names;
    if (!dos_pattern || !*dos_pattern) return names;
    std::string posix = plat_posix_name(dos_pattern);
    std::string dir, pattern;
    // The part up to the last slash is the directory, resolved without regard to case; the last
    // component is the pattern. With no slash, the current directory is searched.
    size_t slash = posix.rfind('/');
    if (slash == std::string::npos) {
        dir = ".";
        pattern = posix;
    } else {
        dir = posix.substr(0, slash + 1);
        pattern = posix.substr(slash + 1);
        dir = resolve_components(dir);
    }
    // A pattern ending in a slash lists every entry of that directory.
    if (pattern.empty()) pattern = "*";
    DIR* d = ::opendir(dir.c_str());
    if (!d) return names;
    while (dirent* e = ::readdir(d)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        if (wildcard_match(pattern.c_str(), e->d_name)) names.emplace_back(e->d_name);
    }
    ::closedir(d);
    // Names are sorted in byte order, so the result does not depend on directory order.
    std::sort(names.begin(), names.end());
    return names;
}

std::string plat_temp_name_beside(const char* dos_name) {
    std::string target = plat_resolve_create(dos_name ? dos_name : "");
    std::string dir;
    std::string base = target;
    size_t slash = target.rfind('/');
    if (slash != std::string::npos) {
        dir = target.substr(0, slash + 1);
        base = target.substr(slash + 1);
    }
    static unsigned counter = 0;
    for (;;) {
        // The temporary file is a hidden name in the target's own directory, so the later rename
        // stays on one file system. The process id and a counter kept across calls keep names
        // distinct, and names that already exist are skipped.
        std::string candidate = dir + "." + base + "." + std::to_string(::getpid()) + "." +
                                std::to_string(++counter) + ".tmp";
        if (!path_exists(candidate)) return candidate;
    }
}

int plat_read_file(const char* dos_name, std::string& bytes) {
    bytes.clear();
    int h = plat_open(dos_name, PLAT_READ);
    if (h < 0) return -1;
    char chunk[65536];
    long n;
    while ((n = plat_read(h, chunk, sizeof chunk)) > 0) bytes.append(chunk, static_cast<size_t>(n));
    plat_close(h);
    // After a read error the bytes are cleared, so the caller never sees partial content.
    if (n < 0) {
        bytes.clear();
        return -1;
    }
    return 0;
}

int plat_replace_file(const char* dos_name, const void* bytes, size_t count) {
    if (!dos_name || !*dos_name) return -1;
    std::string target = plat_resolve_create(dos_name);
    std::string temp = plat_temp_name_beside(dos_name);
    // O_EXCL ensures an existing file is never reused as the temporary file.
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kFileMode);
    if (fd < 0) return -1;
    // Write, fsync, close and rename run in that order, so the target is replaced only once the
    // new content is on disk. On any failure the temporary file is removed and the old target is
    // left as it was.
    bool ok = plat_write(fd, bytes, count) == static_cast<long>(count);
    if (ok && ::fsync(fd) != 0) ok = false;
    if (::close(fd) != 0) ok = false;
    if (ok && ::rename(temp.c_str(), target.c_str()) != 0) ok = false;
    if (!ok) {
        ::unlink(temp.c_str());
        return -1;
    }
    return 0;
}

// ---- Text streams ----------------------------------------------------------------------

struct PlatStream {
    int fd = -1;
    bool reading = false;
    bool text = false;          // reading: CR LF comes back as LF
    bool failed = false;        // a write failed
    long long base = 0;         // file offset of buf[0]
    size_t pos = 0;             // next byte of buf
    size_t len = 0;             // bytes in buf (reading) or pending (writing)
    char buf[4096];
};

namespace {

bool stream_flush(PlatStream* s) {
    // A reading stream has nothing to write; the result then reports only an earlier failure,
    // which stays set for good.
    if (s->reading || s->len == 0) return !s->failed;
    long n = plat_write(s->fd, s->buf, s->len);
    if (n != static_cast<long>(s->len)) s->failed = true;
    // base moves forward by what reached the file, and the pending bytes are dropped whether or
    // not all were written.
    s->base += n > 0 ? n : 0;
    s->len = 0;
    return !s->failed;
}

// Refills the read buffer keeping the unread bytes; false when nothing more came.
bool stream_more(PlatStream* s) {
    size_t unread = s->len - s->pos;
    // Unread bytes move to the front, and base grows by the consumed bytes, so base + pos still
    // gives the file offset of the next byte.
    if (unread > 0 && s->pos > 0) std::memmove(s->buf, s->buf + s->pos, unread);
    s->base += static_cast<long long>(s->pos);
    s->pos = 0;
    s->len = unread;
    // A buffer full of unread bytes has no room to read into, yet still has data to give.
    if (s->len == sizeof s->buf) return true;
    long n = plat_read(s->fd, s->buf + s->len, sizeof s->buf - s->len);
    if (n <= 0) return false;
    s->len += static_cast<size_t>(n);
    return true;
}

int stream_raw_getc(PlatStream* s) {
    if (s->pos >= s->len && !stream_more(s)) return -1;
    // The byte is returned as unsigned, so 0xFF is not mistaken for the -1 of end of input.
    return static_cast<unsigned char>(s->buf[s->pos++]);
}

}  // namespace

PlatStream* plat_stream_open(const char* dos_name, PlatStreamMode mode) {
    if (!dos_name || !*dos_name) return nullptr;
    unsigned flags;
    bool reading = false, text = false;
    switch (mode) {
        case PLAT_STREAM_READ:
            flags = PLAT_READ;
            reading = text = true;
            break;
        case PLAT_STREAM_READ_BYTES:
            flags = PLAT_READ;
            reading = true;
            break;
        case PLAT_STREAM_WRITE:
            flags = PLAT_WRITE | PLAT_CREATE | PLAT_TRUNCATE;
            break;
        case PLAT_STREAM_APPEND:
            flags = PLAT_WRITE | PLAT_CREATE | PLAT_APPEND;
            break;
        default:
            return nullptr;
    }
    int fd = plat_open(dos_name, flags);
    if (fd < 0) return nullptr;
    PlatStream* s = new PlatStream;
    s->fd = fd;
    s->reading = reading;
    s->text = text;
    // An append stream starts base at the file's end, so tell reports file offsets; O_APPEND sends
    // writes there anyway.
    if (flags & PLAT_APPEND) {
        long long end = plat_seek(fd, 0, 2);
        s->base = end < 0 ? 0 : end;
    }
    return s;
}

int plat_stream_getc(PlatStream* s) {
    if (!s || !s->reading) return -1;
    int c = stream_raw_getc(s);
    // In text mode CR followed by LF comes back as one LF. The buffer is refilled when the CR was
    // its last byte, so a pair split across refills is still joined; a lone CR comes back as CR.
    if (c == '\r' && s->text) {
        if (s->pos >= s->len) stream_more(s);
        if (s->pos < s->len && s->buf[s->pos] == '\n') {
            ++s->pos;
            return '\n';
        }
    }
    return c;
}

bool plat_stream_gets(char* buf, size_t cap, PlatStream* s) {
    // At least one byte and the terminator must fit. Like fgets, the line end is kept in buf.
    if (!buf || cap < 2 || !s || !s->reading) return false;
    size_t n = 0;
    while (n + 1 < cap) {
        int c = plat_stream_getc(s);
        if (c < 0) break;
        buf[n++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    buf[n] = '\0';
    // False only when nothing at all was read.
    return n > 0;
}

bool plat_stream_getline(PlatStream* s, std::string& line) {
    line.clear();
    if (!s || !s->reading) return false;
    bool any = false;
    for (int c; (c = plat_stream_getc(s)) >= 0;) {
        any = true;
        if (c == '\n') break;
        // A CR reaches here in byte mode or, in text mode, alone, since text mode already turned
        // CR LF into LF.
        if (c == '\r') {
            // CR LF is one line end; a CR alone ends the line too.
            if (s->pos >= s->len) stream_more(s);
            if (s->pos < s->len && s->buf[s->pos] == '\n') ++s->pos;
            break;
        }
        line.push_back(static_cast<char>(c));
    }
    return any;
}

bool plat_stream_write(PlatStream* s, const void* bytes, size_t count) {
    if (!s || s->reading) return false;
    const char* p = static_cast<const char*>(bytes);
    while (count > 0) {
        // The buffer is written only when full, so small writes go out in blocks of its size;
        // after any failed flush, every later write returns false.
        if (s->len == sizeof s->buf && !stream_flush(s)) return false;
        size_t room = sizeof s->buf - s->len;
        size_t take = count < room ? count : room;
        std::memcpy(s->buf + s->len, p, take);
        s->len += take;
        p += take;
        count -= take;
    }
    return !s->failed;
}

long long plat_stream_tell(PlatStream* s) {
    if (!s) return -1;
    // For reading, the offset of the next byte to be returned; for writing, the offset just past
    // the pending bytes.
    return s->base + static_cast<long long>(s->reading ? s->pos : s->len);
}

bool plat_stream_seek(PlatStream* s, long long offset) {
    if (!s || offset < 0) return false;
    // Pending writes go out before the move, and the buffer is emptied so reads refill from the
    // new offset.
    if (!s->reading && !stream_flush(s)) return false;
    if (plat_seek(s->fd, offset, 0) < 0) return false;
    s->base = offset;
    s->pos = s->len = 0;
    return true;
}

int plat_stream_close(PlatStream* s) {
    if (!s) return -1;
    // The stream is always closed and freed; the result is -1 when the flush, the close or an
    // earlier write failed.
    bool ok = stream_flush(s);
    if (plat_close(s->fd) != 0) ok = false;
    delete s;
    return ok ? 0 : -1;
}
