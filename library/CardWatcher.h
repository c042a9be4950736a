#pragma once

// Watches the mount table so the window learns when the card it shows is
// pulled or unmounted, and when a card is inserted while none is open. The
// kernel marks /proc/self/mountinfo readable-with-priority (POLLPRI) on every
// change; a thread waits for that and compares the table with the last look.
// Plain C++: the callbacks run on the watch thread (or on whoever calls
// check()), so a window hands them over to its own thread.

#include <atomic>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>

class CardWatcher
{
public:
    struct Roots {
        std::string mountInfo = "/proc/self/mountinfo";
        std::string sysClassBlock = "/sys/class/block";
    };
    using CardGone = std::function<void(const std::string& root)>;
    using CardOffered = std::function<void(const std::string& root)>;

    CardWatcher(Roots roots, CardGone onGone, CardOffered onOffered);
    ~CardWatcher();
    CardWatcher(const CardWatcher&) = delete;
    CardWatcher& operator=(const CardWatcher&) = delete;

    // The card being viewed (its root, ending in "/"), or "" for none. Its
    // removal is reported once; while one is set, no other card is offered.
    void setCurrentCard(const std::string& root);
    // Looks at the table once and reports what changed since the last look.
    // A removable volume is offered when it is new and has the card layout.
    void check();
    // Starts the watch thread. fallbackMs > 0 also looks that often, for a
    // table that cannot signal (a plain file in tests). False when the table
    // cannot be opened.
    bool start(int fallbackMs = -1);
    void stop();

private:
    void run(int fd, int fallbackMs);

    const Roots m_roots;
    const CardGone m_onGone;
    const CardOffered m_onOffered;
    std::mutex m_mutex;
    std::string m_card;      // "" when none is viewed
    std::string m_cardMount; // mount point holding m_card when it was set
    std::set<std::string> m_seenVolumes;
    std::thread m_thread;
    int m_wakeFd = -1; // eventfd that ends the thread's wait
};
