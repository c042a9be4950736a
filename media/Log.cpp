/*
 * Keeps a process-wide level and an optional sink. Each logging call formats its message, strips
 * trailing line breaks, and under one mutex either hands it to the sink or writes one prefixed
 * line to standard error. The level is atomic and read without the lock, so setLevel needs no
 * mutex.
 */
#include "media/Log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

namespace Log
{
namespace
{
// Starts Silent, so nothing is written until setLevel or setLevelFromEnvironment picks a level.
std::atomic<Level> g_level{Level::Silent};
std::mutex g_mutex; // guards g_sink and keeps lines whole on standard error
Sink g_sink;

// These are the names levelFromText accepts. Silent leaves the switch and reaches the final
// return.
const char* levelName(Level level)
{
    switch (level) {
    case Level::Error:
        return "error";
    case Level::Warning:
        return "warning";
    case Level::Info:
        return "info";
    case Level::Debug:
        return "debug";
    case Level::Silent:
        break;
    }
    return "silent";
}

// Formats first into a 512-byte stack buffer. Only a longer message, say 700 characters, takes a
// second pass into a string sized n + 1 for the terminator, which is then trimmed to n.
void vwrite(Level level, const char* format, va_list args)
{
    if (!enabled(level))
        return;
    va_list copy;
    // args is read twice for a long message, so the first pass consumes a copy.
    va_copy(copy, args);
    char small[512];
    const int n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (n < 0)
        return;
    std::string message;
    if (static_cast<size_t>(n) < sizeof small) {
        message.assign(small, static_cast<size_t>(n));
    } else {
        message.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(message.data(), message.size(), format, args);
        message.resize(static_cast<size_t>(n));
    }
    // Callers may end their format with a line break; the line gets one.
    while (!message.empty() && message.back() == '\n')
        message.pop_back();

    // The lock is taken only after formatting, so only the sink call or the write is serialised.
    // The sink runs under this lock and so must not log itself.
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_sink) {
        g_sink(level, message);
        return;
    }
    std::fprintf(stderr, "trailview %s: %s\n", levelName(level), message.c_str());
}
} // namespace

void setLevel(Level level)
{
    g_level.store(level, std::memory_order_relaxed);
}

Level level()
{
    return g_level.load(std::memory_order_relaxed);
}

bool enabled(Level wanted)
{
    // Enumerators run from least to most verbose. At Warning, Error and Warning pass while Info
    // and Debug do not; Silent never passes.
    return wanted != Level::Silent && wanted <= level();
}

bool levelFromText(std::string_view text, Level& level)
{
    // An exact, case-sensitive match, so "Error" fails.
    for (Level l : {Level::Silent, Level::Error, Level::Warning, Level::Info, Level::Debug}) {
        if (text == levelName(l)) {
            level = l;
            return true;
        }
    }
    return false;
}

void setLevelFromEnvironment()
{
    const char* text = std::getenv("TRAILVIEW_LOG");
    Level l;
    // An unset variable leaves the level alone.
    if (!text)
        return;
    if (levelFromText(text, l))
        setLevel(l);
    else
        std::fprintf(stderr,
                     "trailview: TRAILVIEW_LOG=%s names no level (silent, error, warning, "
                     "info, debug)\n",
                     text);
}

void setSink(Sink sink)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_sink = std::move(sink);
}

void write(Level level, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    vwrite(level, format, args);
    va_end(args);
}

// Defines error, warning, info and debug; they differ only in the fixed level each passes to
// vwrite.
#define TRAILVIEW_LOG_AT(name, lvl)                                                                \
    void name(const char* format, ...)                                                             \
    {                                                                                              \
        va_list args;                                                                              \
        va_start(args, format);                                                                    \
        vwrite(lvl, format, args);                                                                 \
        va_end(args);                                                                              \
    }
TRAILVIEW_LOG_AT(error, Level::Error)
TRAILVIEW_LOG_AT(warning, Level::Warning)
TRAILVIEW_LOG_AT(info, Level::Info)
TRAILVIEW_LOG_AT(debug, Level::Debug)
#undef TRAILVIEW_LOG_AT

} // namespace Log
