#pragma once

#include <string>
#include <string_view>

// Initialization-file ("[section]" / "key=value") access with the behaviour
// of the classic profile functions: section and key names match without
// regard to case, a value is read up to 9 characters with "0" as the default,
// and a write changes only the bytes of the value it replaces or the line it
// adds; comments, spacing, unknown keys and CRLF line endings stay as they
// were.
class ProfileFile
{
public:
    // Characters of a value that a read returns (a 10-byte buffer).
    static constexpr size_t kMaxValueChars = 9;

    // Reads the file; a missing file is an empty profile. False, with the
    // reason in error, when the file exists but cannot be read.
    bool load(const std::string& path, std::string* error = nullptr);
    // Replaces the file with the current text, atomically.
    bool save(const std::string& path, std::string* error = nullptr) const;

    const std::string& text() const { return m_text; }
    void setText(std::string text) { m_text = std::move(text); }

    // The key's value, at most maxChars characters; defaultValue (cut the
    // same way) when the section or key is missing.
    std::string get(std::string_view section, std::string_view key,
                    std::string_view defaultValue = "0", size_t maxChars = kMaxValueChars) const;
    // Replaces the value where it stands, or adds the key at the end of its
    // section, or the section at the end of the text. False (text unchanged)
    // for names or values that a line cannot hold (line breaks, "=" in a key,
    // "]" in a section, empty names).
    bool set(std::string_view section, std::string_view key, std::string_view value);

private:
    std::string m_text;
};

// One-shot equivalents of the two profile functions. Each write loads,
// changes one value and saves atomically; a missing file is created.
std::string GetProfileString(const std::string& path, std::string_view section,
                             std::string_view key, std::string_view defaultValue = "0");
bool WriteProfileString(const std::string& path, std::string_view section, std::string_view key,
                        std::string_view value, std::string* error = nullptr);

// Writes bytes to a temporary file beside path, flushes it to the device and
// renames it over path, so that path holds either the old or the new bytes.
bool WriteFileAtomically(const std::string& path, std::string_view bytes,
                         std::string* error = nullptr);
// Whole file into bytes; false with the reason when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string& bytes, std::string* error = nullptr);
