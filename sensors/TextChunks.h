#pragma once

// Walks a recording's data list by chunk headers alone: text chunks are read,
// video and audio payloads are skipped, nothing is decoded. Each text line is
// handed out zero-terminated with the play position the player would give
// it (front frames before it x 1000 / front frame rate). Shared by the
// command line and the window, so both see the same lines at the same times.

#include <cstdint>
#include <functional>
#include <string>

using TextLineHandler = std::function<void(const char* text, int size, int64_t positionMs)>;

// False, with the reason in error, when the file cannot be opened or is not
// a readable AVI recording. A file cut short yields the lines before the cut.
bool ForEachTextLine(const std::string& path, std::string& error, const TextLineHandler& onLine);
