#include "core/text_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tav {

namespace {

bool renameFailsForTests = false;

// Windows-1252 bytes 0x80 to 0x9F; the undefined five keep their own value.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

bool StartsWith(std::string_view bytes, std::string_view mark) {
    return bytes.size() >= mark.size() && bytes.substr(0, mark.size()) == mark;
}

Text DecodeUtf16Le(std::string_view bytes) {
    Text out;
    out.reserve(bytes.size() / 2 + 1);
    size_t i = 0;
    for (; i + 1 < bytes.size(); i += 2)
        out.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                            (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    if (i < bytes.size())
        out.push_back(0xFFFD); // a lone last byte is no character
    return out;
}

std::string FolderOf(const std::string &path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

bool WriteAll(int fd, std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

} // namespace

Text DecodeCp1252(std::string_view bytes) {
    Text out;
    out.reserve(bytes.size());
    for (char c : bytes) {
        auto b = static_cast<unsigned char>(c);
        out.push_back(b >= 0x80 && b <= 0x9F ? kCp1252High[b - 0x80] : char16_t(b));
    }
    return out;
}

std::string EncodeCp1252(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char16_t u : text) {
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            out.push_back(static_cast<char>(u));
            continue;
        }
        char byte = '?';
        for (int k = 0; k < 32; ++k)
            if (kCp1252High[k] == u) {
                byte = static_cast<char>(0x80 + k);
                break;
            }
        out.push_back(byte);
    }
    return out;
}

std::string EncodeLatin1(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char16_t u : text)
        out.push_back(u <= 0xFF ? static_cast<char>(u) : '?');
    return out;
}

Text LineEndsToLf(const Text &text) {
    Text out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r') {
            out.push_back(u'\n');
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

Text DecodeTextFileBytes(std::string_view bytes) {
    // Plain ASCII without a mark (most files) reads the same in every encoding: one pass
    // that also makes the line ends LF.
    Text text;
    text.resize(bytes.size());
    char16_t *out = text.data();
    const char *in = bytes.data(), *end = in + bytes.size();
    for (; in != end; ++in) {
        const auto b = static_cast<unsigned char>(*in);
        if (b >= 0x80)
            break;
        if (b == '\r') {
            *out++ = u'\n';
            if (in + 1 != end && in[1] == '\n')
                ++in;
        } else {
            *out++ = char16_t(b);
        }
    }
    if (in == end) {
        text.resize(size_t(out - text.data()));
        return text;
    }
    if (StartsWith(bytes, "\xEF\xBB\xBF"))
        text = Utf8ToText(bytes.substr(3));
    else if (StartsWith(bytes, std::string_view("\xFF\xFE\x00\x00", 4)))
        text = Utf8ToText(bytes.substr(4)); // UTF-32 mark: skipped, the rest read as UTF-8
    else if (StartsWith(bytes, "\xFF\xFE"))
        text = DecodeUtf16Le(bytes.substr(2));
    else if (StartsWith(bytes, "\xFE\xFF"))
        text = Utf8ToText(bytes.substr(2));
    else if (StartsWith(bytes, std::string_view("\x00\x00\xFE\xFF", 4)))
        text = Utf8ToText(bytes.substr(4));
    else if (IsValidUtf8(bytes))
        text = Utf8ToText(bytes);
    else
        text = DecodeCp1252(bytes);
    return LineEndsToLf(text);
}

std::string EncodeTextFileCrlf(std::u16string_view text) {
    Text crlf;
    crlf.reserve(text.size() + text.size() / 16);
    for (char16_t u : text) {
        if (u == u'\n')
            crlf.push_back(u'\r');
        crlf.push_back(u);
    }
    return TextToUtf8(crlf);
}

bool ReadWholeFile(const std::string &path, std::string &bytes, int64_t maxBytes,
                   bool *tooLarge) {
    bytes.clear();
    if (tooLarge)
        *tooLarge = false;
    if (path.empty())
        return false;
    // Only a regular file is opened (a pipe or device could block or be disturbed).
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    const size_t limit = size_t(std::max<int64_t>(0, maxBytes));
    if (uint64_t(st.st_size) > limit) {
        if (tooLarge)
            *tooLarge = true;
        return false;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // The size is a first guess: a file that grows meanwhile is read to its end, and
    // refused once it holds more than the limit.
    bytes.resize(size_t(st.st_size) + 1);
    size_t done = 0;
    bool ok = true;
    for (;;) {
        if (done > limit) {
            ok = false;
            if (tooLarge)
                *tooLarge = true;
            break;
        }
        if (done == bytes.size())
            bytes.resize(std::min(bytes.size() * 2, limit + 1));
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        done += size_t(n);
    }
    bytes.resize(ok ? done : 0);
    ::close(fd);
    return ok;
}

bool ReadTextFile(const std::string &path, Text &text, int64_t maxBytes, bool *tooLarge) {
    text.clear();
    std::string bytes;
    if (!ReadWholeFile(path, bytes, maxBytes, tooLarge))
        return false;
    text = DecodeTextFileBytes(bytes);
    return true;
}

bool ReadTextFile(std::u16string_view path, Text &text, int64_t maxBytes, bool *tooLarge) {
    return ReadTextFile(TextToUtf8(path), text, maxBytes, tooLarge);
}

bool WriteTextFileCrlf(const std::string &path, std::u16string_view text) {
    return WriteFileAtomically(path, EncodeTextFileCrlf(text));
}

bool WriteTextFileCrlf(std::u16string_view path, std::u16string_view text) {
    return WriteTextFileCrlf(TextToUtf8(path), text);
}

void SetAtomicRenameFailsForTests(bool fails) { renameFailsForTests = fails; }

namespace {

// Puts the finished temporary file at path only when no file of that name exists: one
// step where the file system can (rename without replacing), else a second name (link)
// that fails the same way on an existing file. errno is EEXIST when the name was taken.
bool MoveToNewName(const std::string &temp, const std::string &path) {
    if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    if (::link(temp.c_str(), path.c_str()) != 0)
        return false;
    ::unlink(temp.c_str());
    return true;
}

// The temporary file, the rename and the permissions of WriteFileAtomically; fill writes
// the new content to the temporary file's descriptor. With mustBeNew an existing file at
// path is left alone and the write fails (errno EEXIST).
template <typename Fill>
bool ReplaceFile(const std::string &givenPath, unsigned mode, bool forceMode, Fill fill,
                 bool mustBeNew = false) {
    if (givenPath.empty() || givenPath.back() == '/')
        return false;
    // A symbolic link is followed, so the file it names is replaced, not the link.
    std::string path = givenPath;
    struct stat link {};
    const bool named = ::lstat(givenPath.c_str(), &link) == 0;
    if (named && mustBeNew) {
        errno = EEXIST; // also a link, even one that leads nowhere
        return false;
    }
    if (named && S_ISLNK(link.st_mode)) {
        char *resolved = ::realpath(givenPath.c_str(), nullptr);
        if (!resolved)
            return false;
        path = resolved;
        std::free(resolved);
    }
    struct stat old {};
    bool replacing = ::stat(path.c_str(), &old) == 0;
    if (replacing && S_ISDIR(old.st_mode))
        return false;

    std::string folder = FolderOf(path);
    std::string base = path.substr(path.find_last_of('/') + 1);
    static unsigned counter = 0;
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = folder + "/." + base + ".tmp" + std::to_string(::getpid()) + "-" +
               std::to_string(++counter);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode & 07777);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;

    bool ok = fill(fd);
    if (ok && forceMode)
        ok = ::fchmod(fd, mode & 07777) == 0;
    else if (ok && replacing && S_ISREG(old.st_mode))
        ::fchmod(fd, old.st_mode & 07777); // keep the replaced file's permission
    if (ok)
        ok = ::fsync(fd) == 0;
    if (::close(fd) != 0)
        ok = false;
    if (ok && renameFailsForTests)
        ok = false;
    if (ok)
        ok = mustBeNew ? MoveToNewName(temp, path) : ::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) {
        const int saved = errno;
        ::unlink(temp.c_str());
        errno = saved;
        return false;
    }
    // Make the rename itself durable; a failure here leaves a complete file either way.
    int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

} // namespace

bool WriteFileAtomically(const std::string &path, std::string_view bytes, unsigned mode,
                         bool forceMode) {
    return ReplaceFile(path, mode, forceMode, [&](int fd) { return WriteAll(fd, bytes); });
}

NewFileResult WriteNewFile(const std::string &path, std::string_view bytes) {
    errno = 0;
    if (ReplaceFile(path, 0666, false, [&](int fd) { return WriteAll(fd, bytes); }, true))
        return NewFileResult::Written;
    return errno == EEXIST ? NewFileResult::NameTaken : NewFileResult::Failed;
}

bool CopyFileAtomically(const std::string &from, const std::string &to) {
    struct stat st {};
    if (from.empty() || ::stat(from.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    const bool ok = ReplaceFile(to, 0666, false, [&](int fd) {
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::read(in, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return n == 0;
            if (!WriteAll(fd, std::string_view(buffer, size_t(n))))
                return false;
        }
    });
    ::close(in);
    return ok;
}

} // namespace tav
