/*
 * Runs a body function in a loop on a std::thread until the body returns false or the atomic stop
 * flag is set, and reads a monotonic clock in nanoseconds.
 */
#include "media/Threading.h"

#include <chrono>
#include <pthread.h>

CSingleThread::CSingleThread(const char* name) : m_name(name ? name : "") {}

CSingleThread::~CSingleThread()
{
    StopThread();
}

bool CSingleThread::BeginThread(Body body, void* arg, int, int)
{
    if (m_thread.joinable() || !body)
        return false;
    m_stop = false;
    m_thread = std::thread([this, body, arg] {
        if (!m_name.empty()) {
            // Linux keeps at most 15 characters of a thread name.
            pthread_setname_np(pthread_self(), m_name.substr(0, 15).c_str());
        }
        while (!m_stop.load()) {
            if (!body(arg))
                break;
        }
    });
    return true;
}

void CSingleThread::StopThread()
{
    m_stop = true;
    // Called from the worker itself, StopThread only sets the flag, since a thread cannot join
    // itself; the worker then leaves after its current body call.
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
}

int64_t steadyNs()
{
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}
