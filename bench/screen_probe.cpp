// bench-screen-probe: watches an X display and a growing file from outside
// a player, stamping what it sees with CLOCK_MONOTONIC (the clock Python's
// time.monotonic() reads), for benchmarks that must not trust the player's
// own counters.
//
//   bench-screen-probe locate [--seconds S]
//       Grabs the whole screen every 40 ms and prints the rectangles that
//       flash (go from dark to white and back), largest first:
//       "rect X Y W H".
//   bench-screen-probe watch [--region X,Y,W,H]... [--file PATH] [--window]
//                            [--seconds S]
//       Polls every millisecond until S seconds have passed or SIGTERM:
//       "region I T_MS MEAN" when any pixel of region I changes (a new
//       picture), with the region's mean brightness (0..255);
//       "file T_MS SIZE" when the file's size changes;
//       with --window, "window T_MS mapped X Y W H" when the first large
//       top-level window is mapped and "window T_MS painted" when it first
//       shows anything but black.
//
// The display is $DISPLAY. Output is line-buffered on standard output.
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <sched.h>
#include <string>
#include <sys/stat.h>
#include <vector>
#include <xcb/xcb.h>

namespace
{

volatile std::sig_atomic_t g_stop = 0;

void onSignal(int)
{
    g_stop = 1;
}

double nowMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) * 1e-6;
}

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
};

class Screen
{
public:
    bool connect()
    {
        int screenNumber = 0;
        m_c = xcb_connect(nullptr, &screenNumber);
        if (xcb_connection_has_error(m_c))
            return false;
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(m_c));
        for (int i = 0; i < screenNumber && it.rem; ++i)
            xcb_screen_next(&it);
        if (!it.rem)
            return false;
        m_root = it.data->root;
        m_width = it.data->width_in_pixels;
        m_height = it.data->height_in_pixels;
        return true;
    }
    ~Screen()
    {
        if (m_c)
            xcb_disconnect(m_c);
    }

    int width() const { return m_width; }
    int height() const { return m_height; }

    // Brightness (mean of R, G and B) of every pixel of r, row by row; empty
    // when the grab failed. Not inlined: inlined into look(), GCC 12 warns of
    // a use after free that cannot happen (-Wuse-after-free).
    [[gnu::noinline]] std::vector<uint8_t> grab(const Rect& r)
    {
        std::vector<uint8_t> out;
        xcb_get_image_cookie_t cookie =
            xcb_get_image(m_c, XCB_IMAGE_FORMAT_Z_PIXMAP, m_root, int16_t(r.x), int16_t(r.y),
                          uint16_t(r.w), uint16_t(r.h), ~0u);
        std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> reply(
            xcb_get_image_reply(m_c, cookie, nullptr), &std::free);
        if (!reply)
            return out;
        const uint8_t* p = xcb_get_image_data(reply.get());
        const int length = xcb_get_image_data_length(reply.get());
        // 24-bit depth comes as 32 bits a pixel: blue, green, red, pad.
        if (length < r.w * r.h * 4)
            return out;
        out.resize(size_t(r.w) * r.h);
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = uint8_t((p[4 * i] + p[4 * i + 1] + p[4 * i + 2]) / 3);
        return out;
    }

    // Mean brightness of r and a hash of its pixels; false when the grab failed.
    bool look(const Rect& r, double& mean, uint64_t& hash)
    {
        const std::vector<uint8_t> v = grab(r);
        if (v.empty())
            return false;
        double sum = 0;
        hash = 1469598103934665603ULL; // FNV-1a
        for (uint8_t b : v) {
            sum += b;
            hash = (hash ^ b) * 1099511628211ULL;
        }
        mean = sum / double(v.size());
        return true;
    }

    // The first viewable top-level window at least 100x100, if any.
    bool findWindow(Rect& found)
    {
        std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
            xcb_query_tree_reply(m_c, xcb_query_tree(m_c, m_root), nullptr), &std::free);
        if (!tree)
            return false;
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        const int n = xcb_query_tree_children_length(tree.get());
        for (int i = 0; i < n; ++i) {
            std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attrs(
                xcb_get_window_attributes_reply(m_c, xcb_get_window_attributes(m_c, children[i]),
                                                nullptr),
                &std::free);
            if (!attrs || attrs->map_state != XCB_MAP_STATE_VIEWABLE)
                continue;
            std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
                xcb_get_geometry_reply(m_c, xcb_get_geometry(m_c, children[i]), nullptr),
                &std::free);
            if (geometry && geometry->width >= 100 && geometry->height >= 100) {
                found = {geometry->x, geometry->y, geometry->width, geometry->height};
                found.w = std::min(found.w, m_width - found.x);
                found.h = std::min(found.h, m_height - found.y);
                return found.w > 0 && found.h > 0;
            }
        }
        return false;
    }

private:
    xcb_connection_t* m_c = nullptr;
    xcb_window_t m_root = 0;
    int m_width = 0;
    int m_height = 0;
};

// Sleeps to the next whole period after the previous tick.
void tick(timespec& next, long periodNs)
{
    next.tv_nsec += periodNs;
    while (next.tv_nsec >= 1000000000L) {
        next.tv_nsec -= 1000000000L;
        ++next.tv_sec;
    }
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Behind by more than a period (the machine was busy): don't catch up.
    if (now.tv_sec > next.tv_sec || (now.tv_sec == next.tv_sec && now.tv_nsec > next.tv_nsec))
        next = now;
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr) == EINTR && !g_stop) {
    }
}

int locate(Screen& screen, double seconds)
{
    constexpr int kBlock = 8;
    const int bw = screen.width() / kBlock, bh = screen.height() / kBlock;
    std::vector<uint8_t> lo(size_t(bw) * bh, 255), hi(size_t(bw) * bh, 0);
    const Rect all{0, 0, screen.width(), screen.height()};
    const double end = nowMs() + seconds * 1000;
    timespec next{};
    clock_gettime(CLOCK_MONOTONIC, &next);
    while (!g_stop && nowMs() < end) {
        const std::vector<uint8_t> v = screen.grab(all);
        if (v.empty())
            return 1;
        for (int by = 0; by < bh; ++by)
            for (int bx = 0; bx < bw; ++bx) {
                int sum = 0;
                for (int y = 0; y < kBlock; ++y)
                    for (int x = 0; x < kBlock; ++x)
                        sum += v[size_t(by * kBlock + y) * all.w + bx * kBlock + x];
                const auto m = uint8_t(sum / (kBlock * kBlock));
                const size_t k = size_t(by) * bw + bx;
                lo[k] = std::min(lo[k], m);
                hi[k] = std::max(hi[k], m);
            }
        tick(next, 40 * 1000000L);
    }
    // Flashing blocks grouped into 4-connected regions.
    std::vector<int> label(lo.size(), -1);
    std::vector<Rect> rects;
    auto flashing = [&](size_t k) {
        return hi[k] > 200 && lo[k] < 120;
    };
    for (size_t start = 0; start < lo.size(); ++start) {
        if (label[start] >= 0 || !flashing(start))
            continue;
        const int id = int(rects.size());
        int x0 = bw, y0 = bh, x1 = -1, y1 = -1;
        std::vector<size_t> stack{start};
        label[start] = id;
        while (!stack.empty()) {
            const size_t k = stack.back();
            stack.pop_back();
            const int x = int(k % bw), y = int(k / bw);
            x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
            const int nx[4] = {x - 1, x + 1, x, x}, ny[4] = {y, y, y - 1, y + 1};
            for (int d = 0; d < 4; ++d) {
                if (nx[d] < 0 || ny[d] < 0 || nx[d] >= bw || ny[d] >= bh)
                    continue;
                const size_t n = size_t(ny[d]) * bw + nx[d];
                if (label[n] < 0 && flashing(n)) {
                    label[n] = id;
                    stack.push_back(n);
                }
            }
        }
        rects.push_back({x0 * kBlock, y0 * kBlock, (x1 - x0 + 1) * kBlock, (y1 - y0 + 1) * kBlock});
    }
    std::sort(rects.begin(), rects.end(),
              [](const Rect& a, const Rect& b) { return a.w * a.h > b.w * b.h; });
    for (const Rect& r : rects)
        std::printf("rect %d %d %d %d\n", r.x, r.y, r.w, r.h);
    return 0;
}

int watch(Screen& screen, const std::vector<Rect>& regions, const std::string& file, bool window,
          double seconds)
{
    std::vector<uint64_t> last(regions.size(), 0);
    long long lastSize = -1;
    bool mapped = false, painted = false;
    Rect windowRect;
    const double end = nowMs() + seconds * 1000;
    timespec next{};
    clock_gettime(CLOCK_MONOTONIC, &next);
    while (!g_stop && nowMs() < end) {
        if (!file.empty()) {
            struct stat st {
            };
            const long long size = ::stat(file.c_str(), &st) == 0 ? (long long)st.st_size : -1;
            if (size != lastSize) {
                std::printf("file %.3f %lld\n", nowMs(), size);
                lastSize = size;
            }
        }
        for (size_t i = 0; i < regions.size(); ++i) {
            double mean = 0;
            uint64_t hash = 0;
            if (screen.look(regions[i], mean, hash) && hash != last[i]) {
                std::printf("region %zu %.3f %.1f\n", i, nowMs(), mean);
                last[i] = hash;
            }
        }
        if (window && !mapped && screen.findWindow(windowRect)) {
            mapped = true;
            std::printf("window %.3f mapped %d %d %d %d\n", nowMs(), windowRect.x, windowRect.y,
                        windowRect.w, windowRect.h);
        }
        if (window && mapped && !painted) {
            const std::vector<uint8_t> v = screen.grab(windowRect);
            if (std::any_of(v.begin(), v.end(), [](uint8_t b) { return b != 0; })) {
                painted = true;
                std::printf("window %.3f painted\n", nowMs());
            }
        }
        tick(next, 1000000L);
    }
    return 0;
}

bool parseRect(const char* text, Rect& r)
{
    return std::sscanf(text, "%d,%d,%d,%d", &r.x, &r.y, &r.w, &r.h) == 4 && r.w > 0 && r.h > 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench-screen-probe locate|watch [options]\n");
        return 2;
    }
    const std::string mode = argv[1];
    double seconds = 3600;
    std::vector<Rect> regions;
    std::string file;
    bool window = false;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        Rect r;
        if (a == "--seconds" && hasValue)
            seconds = std::atof(argv[++i]);
        else if (a == "--region" && hasValue && parseRect(argv[i + 1], r)) {
            regions.push_back(r);
            ++i;
        } else if (a == "--file" && hasValue)
            file = argv[++i];
        else if (a == "--window")
            window = true;
        else {
            std::fprintf(stderr, "bench-screen-probe: bad argument '%s'\n", a.c_str());
            return 2;
        }
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::signal(SIGTERM, onSignal);
    std::signal(SIGINT, onSignal);
    // A millisecond poll that the scheduler delays is a wrong time stamp:
    // take a real-time priority when allowed (it sleeps between polls).
    sched_param param{};
    param.sched_priority = 10;
    if (sched_setscheduler(0, SCHED_FIFO, &param) != 0)
        std::fprintf(stderr, "bench-screen-probe: no real-time priority (%s)\n",
                     std::strerror(errno));
    Screen screen;
    if (!screen.connect()) {
        std::fprintf(stderr, "bench-screen-probe: cannot open the display\n");
        return 1;
    }
    if (mode == "locate")
        return locate(screen, seconds);
    if (mode == "watch")
        return watch(screen, regions, file, window, seconds);
    std::fprintf(stderr, "bench-screen-probe: unknown mode '%s'\n", mode.c_str());
    return 2;
}
