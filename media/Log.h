#pragma once

// Diagnostics for every layer: one line each, printf-style, to standard
// error and never to standard output, which carries the programs' own output
// (JSON included). Silent unless a level is chosen (--verbose or
// TRAILVIEW_LOG). Safe to call from any thread; lines never interleave.

#include <functional>
#include <string_view>

namespace Log
{

enum class Level { Silent, Error, Warning, Info, Debug };

void setLevel(Level level);
Level level();
bool enabled(Level level);

// "silent", "error", "warning", "info" or "debug"; false for other text.
bool levelFromText(std::string_view text, Level& level);
// Takes the level from the environment variable TRAILVIEW_LOG when it is
// set; a text that names no level leaves it and says so on standard error.
void setLevelFromEnvironment();

void error(const char* format, ...) __attribute__((format(printf, 1, 2)));
void warning(const char* format, ...) __attribute__((format(printf, 1, 2)));
void info(const char* format, ...) __attribute__((format(printf, 1, 2)));
void debug(const char* format, ...) __attribute__((format(printf, 1, 2)));
// At a level chosen at run time (messages of other libraries).
void write(Level level, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Where enabled lines go instead of standard error (for tests); an empty
// function restores standard error. The message has no line break.
using Sink = std::function<void(Level level, std::string_view message)>;
void setSink(Sink sink);

} // namespace Log
