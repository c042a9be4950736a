#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

// A worker that calls one body function again and again until it is told to
// stop. The engine's players and the audio hand-off each own one.
class CSingleThread
{
public:
    // The body returns false to end the repetition early.
    using Body = bool (*)(void* arg);

    explicit CSingleThread(const char* name = nullptr);
    ~CSingleThread();
    CSingleThread(const CSingleThread&) = delete;
    CSingleThread& operator=(const CSingleThread&) = delete;

    // Starts the worker; false when one is already running. The two trailing
    // values are accepted for the callers' sake and not used.
    bool BeginThread(Body body, void* arg, int = 0, int = 0);
    // Ends the repetition and returns once the thread has finished. The body
    // in progress completes first; it must not block indefinitely.
    void StopThread();

    bool isRunning() const { return m_thread.joinable(); }
    // True once StopThread was called, for bodies that wait and want to
    // leave early.
    bool stopRequested() const { return m_stop.load(); }

private:
    std::string m_name;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
};

// A plain lock. Usable with std::lock_guard and std::unique_lock.
class CSync
{
public:
    explicit CSync(const char* = nullptr) {}
    CSync(const CSync&) = delete;
    CSync& operator=(const CSync&) = delete;

    void Lock() { m_mutex.lock(); }
    void Unlock() { m_mutex.unlock(); }

    void lock() { m_mutex.lock(); }
    void unlock() { m_mutex.unlock(); }
    bool try_lock() { return m_mutex.try_lock(); }

private:
    std::mutex m_mutex;
};

// The steady clock in nanoseconds, the one time base the engine's threads
// compare moments in.
int64_t steadyNs();
