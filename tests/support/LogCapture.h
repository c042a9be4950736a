#pragma once

// Collects what the log says during a test, one line per message, and puts
// the log back as it was afterwards.

#include "media/Log.h"

#include <mutex>
#include <string>

class LogCapture
{
public:
    explicit LogCapture(Log::Level level = Log::Level::Debug) : m_previous(Log::level())
    {
        Log::setSink([this](Log::Level, std::string_view message) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_text.append(message).append("\n");
        });
        Log::setLevel(level);
    }
    ~LogCapture()
    {
        Log::setLevel(m_previous);
        Log::setSink({});
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::string text() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_text;
    }

private:
    const Log::Level m_previous;
    mutable std::mutex m_mutex;
    std::string m_text;
};
