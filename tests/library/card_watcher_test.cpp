// The card watcher on a fake mount table and device tree: cards that come
// and go are reported once each, by direct checks and by the watch thread.

#include "library/CardWatcher.h"
#include "tests/support/fake_mounts.h"
#include "tests/support/scratch.h"

#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <vector>

namespace fs = std::filesystem;

namespace
{

class CardWatcherTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_dir = ScratchDir();
        m_roots.sysClassBlock = MakeFakeBlockDevices(m_dir / "sys").string();
        m_roots.mountInfo = (m_dir / "mountinfo").string();
        fs::create_directories(m_dir / "CARD" / "DRIVING");
        fs::create_directories(m_dir / "STICK" / "photos");
        mount({});
    }

    // Rewrites the table: the root file system plus the named volumes.
    void mount(const std::vector<std::string>& volumes)
    {
        std::string table = "22 1 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw\n";
        int id = 30;
        for (const std::string& v : volumes) {
            const char* numbers = v == "CARD" ? "179:1" : "8:17";
            table += std::to_string(id++) + " 22 " + numbers + " / " + (m_dir / v).string() +
                     " rw - vfat /dev/x rw\n";
        }
        WriteFakeFile(m_roots.mountInfo, table);
    }

    std::string card() const { return (m_dir / "CARD").string() + "/"; }

    void record(std::vector<std::string>& list, const std::string& root)
    {
        std::lock_guard lock(m_mutex);
        list.push_back(root);
        m_changed.notify_all();
    }

    fs::path m_dir;
    CardWatcher::Roots m_roots;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_gone;
    std::vector<std::string> m_offered;
};

TEST_F(CardWatcherTest, OffersANewCardOnceAndReportsItsRemovalOnce)
{
    CardWatcher w(
        m_roots, [this](const std::string& root) { record(m_gone, root); },
        [this](const std::string& root) { record(m_offered, root); });
    w.check();
    EXPECT_TRUE(m_offered.empty());

    // The stick has no card layout; only the card is offered, and only once.
    mount({"STICK", "CARD"});
    w.check();
    w.check();
    EXPECT_EQ(m_offered, std::vector<std::string>{card()});

    // While a card is open nothing else is offered; its unmount is reported once.
    w.setCurrentCard(card());
    mount({"STICK"});
    w.check();
    w.check();
    EXPECT_EQ(m_gone, std::vector<std::string>{card()});

    // Inserted again with nothing open: offered again.
    mount({"STICK", "CARD"});
    w.check();
    EXPECT_EQ(m_offered.size(), 2u);

    // A card copied to a disk has no mount of its own: its folder vanishing
    // is what counts.
    const fs::path copy = m_dir / "copy";
    fs::create_directories(copy / "DRIVING");
    w.setCurrentCard(copy.string());
    w.check();
    EXPECT_EQ(m_gone.size(), 1u);
    fs::remove_all(copy);
    w.check();
    EXPECT_EQ(m_gone.size(), 2u);
    EXPECT_EQ(m_gone.back(), copy.string() + "/");
}

TEST_F(CardWatcherTest, WatchThreadReportsAndStops)
{
    CardWatcher w(
        m_roots, [this](const std::string& root) { record(m_gone, root); },
        [this](const std::string& root) { record(m_offered, root); });
    ASSERT_TRUE(w.start(10)); // a plain file cannot signal: look every 10 ms
    mount({"CARD"});
    {
        std::unique_lock lock(m_mutex);
        ASSERT_TRUE(m_changed.wait_for(lock, std::chrono::seconds(10),
                                       [this] { return !m_offered.empty(); }));
    }
    w.stop();
    w.stop(); // twice is fine

    // The real table: waits for the kernel's signal and still stops at once.
    CardWatcher real(CardWatcher::Roots{}, nullptr, nullptr);
    ASSERT_TRUE(real.start());
    real.stop();

    CardWatcher missing(CardWatcher::Roots{(m_dir / "none").string(), ""}, nullptr, nullptr);
    EXPECT_FALSE(missing.start());
}

} // namespace
