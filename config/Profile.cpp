/*
 * Reads and edits INI-style profile text in memory, and reads and writes whole files. locate walks
 * the text line by line, finds the first section with a given name (ASCII case-insensitive) and
 * the first key within it, and records byte offsets. get reads the value at those offsets. set
 * replaces the value in place, inserts a key line after the section's last key, or appends a new
 * section. Either way the rest of the text, comments and line breaks included, stays byte for
 * byte. load and save go through ReadWholeFile and WriteFileAtomically, and the two free wrappers
 * pair one load with one get, or one set and a save.
 */
#include "config/Profile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Byte offsets into the text. For "a=1\r\nb" at 0: begin 0, contentEnd 3, end 5, hasBreak true;
// the next line starts at 5 and has contentEnd and end both 6.
struct Line {
    size_t begin = 0;      // first byte
    size_t contentEnd = 0; // before "\r\n" or "\n"
    size_t end = 0;        // after the line break, or the end of the text
    bool hasBreak = false;
};

Line lineAt(const std::string& text, size_t pos)
{
    Line line;
    line.begin = pos;
    const size_t nl = text.find('\n', pos);
    if (nl == std::string::npos) {
        line.contentEnd = line.end = text.size();
    } else {
        line.hasBreak = true;
        line.end = nl + 1;
        line.contentEnd = (nl > pos && text[nl - 1] == '\r') ? nl - 1 : nl;
    }
    return line;
}

// A stray carriage return (a last line cut after it) counts as a blank.
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

std::string_view trim(std::string_view s)
{
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Only ASCII letters are folded; bytes of any other encoding compare exactly.
char lowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (lowerAscii(a[i]) != lowerAscii(b[i]))
            return false;
    }
    return true;
}

// Where one key or one section stands in the text.
struct Location {
    bool sectionFound = false;
    // Moved past every key line of the section, so a new key lands right after the last one, ahead
    // of any trailing blank or comment lines.
    size_t insertAt = 0; // after the section's last key line (or header)
    // False when that line ends the text without a break; set then puts the break before the new
    // line instead of after it.
    bool insertLineHasBreak = true;
    bool keyFound = false;
    size_t valueBegin = 0; // the value's bytes, blanks around it excluded
    size_t valueEnd = 0;
};

Location locate(const std::string& text, std::string_view section, std::string_view key)
{
    // Names are compared as the file's lines are read: without blanks around.
    section = trim(section);
    key = trim(key);
    Location loc;
    bool inSection = false;
    size_t pos = 0;
    // A byte-order mark in front of the first line is not part of it.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        pos = 3;
    while (pos < text.size()) {
        const Line line = lineAt(text, pos);
        pos = line.end;
        const std::string_view content =
            trim(std::string_view(text).substr(line.begin, line.contentEnd - line.begin));
        if (content.empty())
            continue;
        if (content.front() == '[') {
            if (inSection)
                break; // only the first section of that name counts
            // The last ']' closes the name, so "[ Main ] x" reads as "Main". Without a ']', the
            // rest of the line is the name.
            const size_t close = content.rfind(']');
            const std::string_view name = trim(content.substr(
                1, close == std::string_view::npos ? std::string_view::npos : close - 1));
            inSection = equalsNoCase(name, section);
            if (inSection) {
                loc.sectionFound = true;
                loc.insertAt = line.end;
                loc.insertLineHasBreak = line.hasBreak;
            }
            continue;
        }
        // Comments, and lines outside the section, neither match a key nor move insertAt.
        if (!inSection || content.front() == ';' || content.front() == '#')
            continue;
        const size_t eq = content.find('=');
        if (eq == std::string_view::npos)
            continue;
        loc.insertAt = line.end;
        loc.insertLineHasBreak = line.hasBreak;
        // Only the first line with the key counts; later duplicates are never read or changed.
        if (!loc.keyFound && equalsNoCase(trim(content.substr(0, eq)), key)) {
            loc.keyFound = true;
            const size_t contentBegin = static_cast<size_t>(content.data() - text.data());
            const std::string_view value = trim(content.substr(eq + 1));
            // For "key =", the value is empty and its offset is just past the '=', so set writes
            // the new value there.
            loc.valueBegin = value.empty() ? contentBegin + content.size()
                                           : static_cast<size_t>(value.data() - text.data());
            loc.valueEnd = loc.valueBegin + value.size();
            return loc;
        }
    }
    return loc;
}

// The file's own line break; files that have none get CRLF, as the
// recorder's platform writes them.
std::string_view lineBreakOf(const std::string& text)
{
    const size_t nl = text.find('\n');
    if (nl == std::string::npos)
        return "\r\n";
    return (nl > 0 && text[nl - 1] == '\r') ? std::string_view("\r\n") : std::string_view("\n");
}

// A CR, LF or NUL would split the written line or cut the text, so such names and values are
// refused.
bool fits(std::string_view s)
{
    return s.find_first_of("\r\n", 0) == std::string_view::npos &&
           s.find('\0') == std::string_view::npos;
}

std::string errnoText(const std::string& what, const std::string& path)
{
    return what + " " + path + ": " + std::strerror(errno);
}
} // namespace

// Reads in 16 KB chunks until read returns 0, retrying reads cut short by a signal (EINTR).
bool ReadWholeFile(const std::string& path, std::string& bytes, std::string* error)
{
    bytes.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        if (error)
            *error = errnoText("cannot open", path);
        errno = err; // the caller tells a missing file from an unreadable one
        return false;
    }
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (error)
                *error = errnoText("cannot read", path);
            ::close(fd);
            return false;
        }
        if (n == 0)
            break;
        bytes.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return true;
}

bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string* error)
{
    // "cfg/a.ini" gives dir "cfg/" and temp "cfg/.a.ini.XXXXXX". "a.ini" gives dir "." and temp
    // ".a.ini.XXXXXX". The temporary file sits beside the target, so rename stays within one file
    // system.
    const size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string temp = (slash == std::string::npos ? std::string() : dir) + "." + base + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        if (error)
            *error = errnoText("cannot create a temporary file beside", path);
        return false;
    }
    // Closes the descriptor and removes the temporary file, leaving the target untouched.
    auto fail = [&](const char* what) {
        if (error)
            *error = errnoText(what, path);
        ::close(fd);
        ::unlink(temp.c_str());
        return false;
    };
    // Keep the permissions of the file being replaced (mkstemp makes 0600).
    struct stat st;
    // The mode keeps the permission bits, setuid, setgid and sticky included. A new file gets
    // 0644.
    if (::stat(path.c_str(), &st) == 0)
        (void)::fchmod(fd, st.st_mode & 07777);
    else
        (void)::fchmod(fd, 0644);
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail("cannot write");
        }
        written += static_cast<size_t>(n);
    }
    // Flushed before the rename, so the target name never points at data that has not reached the
    // disk.
    if (::fsync(fd) != 0)
        return fail("cannot flush");
    // Handled apart from fail, because the descriptor is already gone and must not be closed
    // twice.
    if (::close(fd) != 0) {
        if (error)
            *error = errnoText("cannot write", path);
        ::unlink(temp.c_str());
        return false;
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        if (error)
            *error = errnoText("cannot replace", path);
        ::unlink(temp.c_str());
        return false;
    }
    // Make the rename itself durable; not every file system allows this.
    const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        (void)::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

// A missing file (ENOENT, which ReadWholeFile leaves in errno) loads as empty text, so a later set
// and save create it. Any other read error fails the load.
bool ProfileFile::load(const std::string& path, std::string* error)
{
    std::string bytes;
    if (!ReadWholeFile(path, bytes, error)) {
        if (errno != ENOENT)
            return false;
        bytes.clear();
    }
    m_text = std::move(bytes);
    return true;
}

bool ProfileFile::save(const std::string& path, std::string* error) const
{
    return WriteFileAtomically(path, m_text, error);
}

// maxChars caps the result, the default included. "'abc'" reads as abc, while "\"x'" keeps its
// quotes because they do not match.
std::string ProfileFile::get(std::string_view section, std::string_view key,
                             std::string_view defaultValue, size_t maxChars) const
{
    const Location loc = locate(m_text, section, key);
    if (!loc.keyFound)
        return std::string(defaultValue.substr(0, maxChars));
    std::string_view value(m_text.data() + loc.valueBegin, loc.valueEnd - loc.valueBegin);
    // A value in matching quotes is read without them.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return std::string(value.substr(0, maxChars));
}

// Refused inputs are those that would not read back as the same section and key: blank names, line
// breaks, '=' in the key, ']' in the section, or a key that would start a header or comment.
bool ProfileFile::set(std::string_view section, std::string_view key, std::string_view value)
{
    if (trim(section).empty() || trim(key).empty() || !fits(section) || !fits(key) ||
        !fits(value) || key.find('=') != std::string_view::npos ||
        section.find(']') != std::string_view::npos || trim(key).front() == '[' ||
        trim(key).front() == ';' || trim(key).front() == '#')
        return false;
    section = trim(section);
    key = trim(key);
    const Location loc = locate(m_text, section, key);
    if (loc.keyFound) {
        // Only the value's bytes change: "Key = 1" set to 2 becomes "Key = 2", keeping the file's
        // spelling of the key and its spacing.
        m_text.replace(loc.valueBegin, loc.valueEnd - loc.valueBegin, value);
        return true;
    }
    const std::string_view br = lineBreakOf(m_text);
    std::string keyLine = std::string(key) + "=" + std::string(value);
    if (loc.sectionFound) {
        // After a last line without a break, the break goes in front, so the text still ends
        // without one.
        const std::string insert =
            loc.insertLineHasBreak ? keyLine + std::string(br) : std::string(br) + keyLine;
        m_text.insert(loc.insertAt, insert);
        return true;
    }
    // The new section starts on its own line even when the text lacks a final break.
    if (!m_text.empty() && m_text.back() != '\n')
        m_text += br;
    m_text.append("[").append(section).append("]").append(br);
    m_text.append(keyLine).append(br);
    return true;
}

// A missing file loads as empty and gets the default from get. Any other failure returns the
// default directly, capped the same way.
std::string GetProfileString(const std::string& path, std::string_view section,
                             std::string_view key, std::string_view defaultValue)
{
    ProfileFile profile;
    if (!profile.load(path))
        return std::string(defaultValue.substr(0, ProfileFile::kMaxValueChars));
    return profile.get(section, key, defaultValue);
}

// Loads, edits and saves in one go. A missing file is created, holding just the new section and
// key.
bool WriteProfileString(const std::string& path, std::string_view section, std::string_view key,
                        std::string_view value, std::string* error)
{
    ProfileFile profile;
    if (!profile.load(path, error))
        return false;
    if (!profile.set(section, key, value)) {
        if (error)
            *error = "a profile line cannot hold that section, key or value";
        return false;
    }
    return profile.save(path, error);
}
