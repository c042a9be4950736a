/*
 * Tracks the card being viewed and the removable volumes from one look at the mount table to the
 * next. It reports when the viewed card leaves and offers a newly arrived card when none is open.
 * start opens the table and an eventfd, and run waits on both on its own thread. Each wake calls
 * check, which compares the table with m_card, m_cardMount and m_seenVolumes under m_mutex and
 * then runs the callbacks after releasing it. stop signals the eventfd and joins. setCurrentCard
 * stores the card together with the mount point it lies on, which check later looks for.
 */
#include "library/CardWatcher.h"

#include "library/CardLayout.h"
#include "library/RemovableVolumes.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <vector>

namespace
{
// Empty becomes "/". The trailing slash makes prefix tests stop at a name boundary, so
// "/media/u/CARD/" never matches inside "/media/u/CARDX/".
std::string withSlash(std::string path)
{
    if (path.empty() || path.back() != '/')
        path += '/';
    return path;
}

// The longest mount point that holds path ("/" itself when nothing else does).
std::string mountOf(const std::string& path, const std::vector<std::string>& points)
{
    // Stays empty when no point is a prefix, for example when the table has no "/" entry.
    std::string best;
    for (const std::string& point : points) {
        const std::string prefix = withSlash(point);
        // rfind at position 0 is a starts-with test. For "/media/u/CARD/x/" with points "/" and
        // "/media/u/CARD", the prefixes have lengths 1 and 14, so the longer one wins.
        if (path.rfind(prefix, 0) == 0 && prefix.size() > best.size())
            best = prefix;
    }
    return best;
}

bool contains(const std::vector<std::string>& points, const std::string& mount)
{
    for (const std::string& point : points) {
        // Compares in the slash-ended form that mountOf stores in m_cardMount.
        if (withSlash(point) == mount)
            return true;
    }
    return false;
}
} // namespace

CardWatcher::CardWatcher(Roots roots, CardGone onGone, CardOffered onOffered)
    : m_roots(std::move(roots)), m_onGone(std::move(onGone)), m_onOffered(std::move(onOffered))
{
}

CardWatcher::~CardWatcher()
{
    stop();
}

void CardWatcher::setCurrentCard(const std::string& root)
{
    // The card root is normalized first so that a card mounted exactly at its root matches its own
    // mount prefix.
    const std::string card = root.empty() ? std::string() : withSlash(root);
    const std::string mount =
        card.empty() ? std::string() : mountOf(card, MountPoints(m_roots.mountInfo));
    // The table is read before the lock is taken, so the lock covers only the field updates.
    std::lock_guard lock(m_mutex);
    m_card = card;
    m_cardMount = mount;
}

void CardWatcher::check()
{
    const std::vector<std::string> points = MountPoints(m_roots.mountInfo);
    const std::vector<RemovableVolume> volumes =
        FindRemovableVolumes(m_roots.mountInfo, m_roots.sysClassBlock);
    std::string gone;
    std::vector<std::string> offers;
    {
        std::lock_guard lock(m_mutex);
        if (!m_card.empty()) {
            // A mount point other than "/" that left the table took the card
            // with it; a card folder that vanished (or a dead device that
            // fails every stat) is gone as well.
            const bool unmounted = m_cardMount.size() > 1 && !contains(points, m_cardMount);
            if (unmounted || !HasCardLayout(m_card)) {
                gone = m_card;
                m_card.clear();
                m_cardMount.clear();
            }
        }
        std::set<std::string> now;
        for (const RemovableVolume& v : volumes) {
            const std::string root = withSlash(v.mountPoint);
            now.insert(root);
            // The first look after construction sees every volume as new. A volume is offered only
            // while no card is viewed and none left in this same look.
            if (m_card.empty() && gone.empty() && !m_seenVolumes.count(root) && HasCardLayout(root))
                offers.push_back(root);
        }
        // The set is replaced rather than merged, so a volume that leaves and later returns is
        // offered again.
        m_seenVolumes = std::move(now);
    }
    // The callbacks run outside the lock, so they can call setCurrentCard without deadlocking on
    // the non-recursive mutex.
    if (!gone.empty() && m_onGone)
        m_onGone(gone);
    for (const std::string& root : offers) {
        if (m_onOffered)
            m_onOffered(root);
    }
}

bool CardWatcher::start(int fallbackMs)
{
    // A second start keeps the running thread and reports success.
    if (m_thread.joinable())
        return true;
    const int fd = ::open(m_roots.mountInfo.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    m_wakeFd = ::eventfd(0, EFD_CLOEXEC);
    if (m_wakeFd < 0) {
        ::close(fd);
        return false;
    }
    // The thread owns fd and closes it when it exits. m_wakeFd is set before the thread reads it.
    m_thread = std::thread([this, fd, fallbackMs] { run(fd, fallbackMs); });
    return true;
}

void CardWatcher::stop()
{
    if (!m_thread.joinable())
        return;
    const uint64_t one = 1;
    // Adding to the eventfd counter makes it readable, which ends the thread's poll. The write is
    // retried on EINTR.
    while (::write(m_wakeFd, &one, sizeof one) < 0 && errno == EINTR) {
    }
    m_thread.join();
    ::close(m_wakeFd);
    m_wakeFd = -1;
}

void CardWatcher::run(int fd, int fallbackMs)
{
    for (;;) {
        pollfd fds[2] = {{fd, POLLPRI, 0}, {m_wakeFd, POLLIN, 0}};
        // A timeout of -1 waits with no limit. With fallbackMs set, a timeout returns 0 and still
        // reaches check.
        const int n = ::poll(fds, 2, fallbackMs > 0 ? fallbackMs : -1);
        if (n < 0 && errno == EINTR)
            continue;
        // Any poll failure other than EINTR, or the wake signal, ends the loop.
        if (n < 0 || (fds[1].revents & POLLIN))
            break;
        if (n > 0 && (fds[0].revents & (POLLPRI | POLLERR))) {
            // The change stays signalled until the table is read through
            // this descriptor again.
            char buffer[4096];
            ::lseek(fd, 0, SEEK_SET);
            while (::read(fd, buffer, sizeof buffer) > 0) {
            }
        }
        // check runs on every wake, including timeouts and wakes with no table change.
        check();
    }
    ::close(fd);
}
