// SPDX-License-Identifier: MIT
// Times the book's repaints as they reach the X server (DAMAGE events) while key presses turn it.
//
// Usage: bench_repaint [--idle SECONDS] [--step ROWS] [--times FILE] APP [ARGS...]
//
// Runs APP on $DISPLAY (a screen under a window manager, see bench/repaint.sh), waits for its
// window titled with the book's name, closes the first-run guide with Escape if it opens, and
// then either turns the book from the front cover to the back cover and back with the Right and
// Left arrows (XTEST), or, with --idle, opens the cover and watches the open spread at rest.
//
// A repaint is a burst of damage events on the window and its subwindows, none more than 4 ms
// after the one before. Every few rows of each repaint's bounding box (--step, default 8) are
// read back and compared with what the window showed before, which tells a repaint that changes
// the picture from one that draws the same pixels again. A turn lasts from its key press until
// nothing on screen has changed for half a second. With --times, every repaint of the turns is
// also written to FILE, one line each: the turn, ms from its key, whether it changed the picture,
// and its bounds (x y width height).
#include <xcb/damage.h>
#include <xcb/xcb.h>
#include <xcb/xproto.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <optional>
#include <poll.h>
#include <sstream>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Drives a program through the X server and times how its window is repainted. main connects a
// Session, forks the program, finds its windows by process id and title, and attaches to the
// book's window. From then on watch gathers damage events into Repaints, and each finished one is
// compared with the mirror, the last picture read back. The step must be set before attach, and
// attach must come before any watching, because it sizes and fills that mirror. The turns end in
// printTurns and writeTimes, while an idle run prints its own figures.
constexpr std::string_view bookTitle = "星河札記";
constexpr std::string_view guideTitle = "基礎操作說明";
constexpr auto burstGap = std::chrono::milliseconds(4);
constexpr auto settleQuiet = std::chrono::milliseconds(500);
// Caps one call of untilStill, so a picture that keeps changing cannot hold up the run.
constexpr auto turnLimit = std::chrono::seconds(6);
constexpr uint32_t keysymRight = 0xff53;
constexpr uint32_t keysymLeft = 0xff51;
constexpr uint32_t keysymEscape = 0xff1b;
constexpr int frontToBackTurns = 26; // all_book frames 1 to 27
constexpr double lastFrameParts = 8.0; // ms: half a display period

// Leaves through exit, so once endProgram is registered the started program is killed on this path
// too.
[[noreturn]] void die(const std::string &what)
{
    std::fprintf(stderr, "bench_repaint: %s\n", what.c_str());
    std::exit(1);
}

double msBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

struct Rect
{
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0; // half-open

    bool empty() const { return x1 <= x0 || y1 <= y0; }
    void unite(const Rect &r)
    {
        // The start value is empty and must be replaced, not merged, or each box would stretch to
        // the origin. Uniting {100,50,200,80} and then {150,70,260,90} gives {100,50,260,90}.
        if (empty()) {
            *this = r;
            return;
        }
        x0 = std::min(x0, r.x0);
        y0 = std::min(y0, r.y0);
        x1 = std::max(x1, r.x1);
        y1 = std::max(y1, r.y1);
    }
};

// One burst of damage. The time is when this process read the event, not a server time, and
// changed is only meaningful once finish has run.
struct Repaint
{
    Clock::time_point at; // the first damage event of the burst
    Rect bounds;
    int events = 0;
    bool changed = false;
};

// The library hands out replies from malloc that the caller must free. A failed request gives
// null, which the pointer holds without calling free, so callers test for it.
template<typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template<typename T>
Reply<T> own(T *p)
{
    return Reply<T>(p, &std::free);
}

// Owns the connection and everything learned about the watched window. Its size and the
// subwindows' places are taken once, in attach, and the later coordinate sums rely on them.
class Session
{
public:
    Session()
    {
        // This never returns null; a failed connection shows only through the error check that
        // follows.
        conn = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(conn))
            die("cannot open the display $DISPLAY");
        root = xcb_setup_roots_iterator(xcb_get_setup(conn)).data->root;
        const xcb_query_extension_reply_t *damageExt = xcb_get_extension_data(conn, &xcb_damage_id);
        if (!damageExt || !damageExt->present)
            die("the X server has no DAMAGE extension");
        // The server assigns extension event numbers at run time, so watch adds this base to
        // recognise damage events.
        damageEventBase = damageExt->first_event;
        const xcb_query_extension_reply_t *testExt = xcb_get_extension_data(conn, &xcb_test_id);
        if (!testExt || !testExt->present)
            die("the X server has no XTEST extension");
        // The reply is of no interest, but the server turns down further DAMAGE requests from a
        // client that has not announced its version.
        own(xcb_damage_query_version_reply(conn, xcb_damage_query_version(conn, 1, 1), nullptr));
        atomPid = atom("_NET_WM_PID");
        atomName = atom("_NET_WM_NAME");
        atomUtf8 = atom("UTF8_STRING");
    }
    ~Session() { xcb_disconnect(conn); }

    xcb_connection_t *conn = nullptr;
    xcb_window_t root = 0;
    xcb_window_t window = 0;
    int width = 0, height = 0;
    int step = 8;

    xcb_atom_t atom(const char *name)
    {
        auto r = own(xcb_intern_atom_reply(
            conn, xcb_intern_atom(conn, 0, static_cast<uint16_t>(std::strlen(name)), name),
            nullptr));
        if (!r)
            die(std::string("no atom ") + name);
        return r->atom;
    }

    // A viewable window of the process with exactly this title, the largest if several.
    xcb_window_t findWindow(pid_t pid, std::string_view title)
    {
        xcb_window_t best = 0;
        int bestArea = 0;
        // Searches the whole tree, because a window manager usually puts a program's window inside
        // a frame of its own, so it is no direct child of the root.
        std::vector<xcb_window_t> todo {root};
        while (!todo.empty()) {
            const xcb_window_t w = todo.back();
            todo.pop_back();
            // A window may vanish between being listed and being asked about. The reply is then
            // null and the window is skipped.
            auto tree = own(xcb_query_tree_reply(conn, xcb_query_tree(conn, w), nullptr));
            if (!tree)
                continue;
            const xcb_window_t *kids = xcb_query_tree_children(tree.get());
            todo.insert(todo.end(), kids, kids + xcb_query_tree_children_length(tree.get()));
            // A window without the process id property yields 0 from cardinal, which matches no
            // child process.
            if (w == root || cardinal(w, atomPid) != static_cast<uint32_t>(pid) || name(w) != title)
                continue;
            auto attrs = own(
                xcb_get_window_attributes_reply(conn, xcb_get_window_attributes(conn, w), nullptr));
            if (!attrs || attrs->map_state != XCB_MAP_STATE_VIEWABLE)
                continue;
            auto geo = own(xcb_get_geometry_reply(conn, xcb_get_geometry(conn, w), nullptr));
            if (geo && geo->width * geo->height > bestArea) {
                best = w;
                bestArea = geo->width * geo->height;
            }
        }
        return best;
    }

    // Searches at least once, then every 50 ms or so. Running out of time returns 0 and is left to
    // the caller, since a missing guide window is normal.
    xcb_window_t waitForWindow(pid_t pid, std::string_view title, std::chrono::milliseconds limit)
    {
        const auto end = Clock::now() + limit;
        do {
            if (const xcb_window_t w = findWindow(pid, title))
                return w;
            // Returns 0 while the program still runs, so this check does not block.
            if (waitpid(pid, nullptr, WNOHANG) == pid)
                die("the program ended before its window showed");
            usleep(50000);
        } while (Clock::now() < end);
        return 0;
    }

    void focus(xcb_window_t w)
    {
        xcb_set_input_focus(conn, XCB_INPUT_FOCUS_POINTER_ROOT, w, XCB_CURRENT_TIME);
        // The server handles one client's requests in order, so this reply proves the focus
        // request was processed before any key is sent.
        own(xcb_get_input_focus_reply(conn, xcb_get_input_focus(conn), nullptr));
    }

    // The key goes to whichever window has the focus, so focus has to be called first.
    void key(uint32_t keysym)
    {
        const xcb_keycode_t code = keycode(keysym);
        xcb_test_fake_input(conn, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, root, 0, 0, 0);
        xcb_test_fake_input(conn, XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, root, 0, 0, 0);
        // Requests wait in a local buffer; without the flush the key press could stay there.
        xcb_flush(conn);
    }

    // Watches the window and every subwindow it has now; reads back its first picture.
    void attach(xcb_window_t w)
    {
        window = w;
        auto geo = own(xcb_get_geometry_reply(conn, xcb_get_geometry(conn, w), nullptr));
        if (!geo)
            die("the book's window went away");
        width = geo->width;
        height = geo->height;
        std::vector<xcb_window_t> todo {w};
        while (!todo.empty()) {
            const xcb_window_t sub = todo.back();
            todo.pop_back();
            // Damage on a subwindow comes in its own coordinates, so its origin within the book's
            // window is kept for placed.
            auto tr = own(xcb_translate_coordinates_reply(
                conn, xcb_translate_coordinates(conn, sub, w, 0, 0), nullptr));
            const xcb_damage_damage_t d = xcb_generate_id(conn);
            // The raw level reports each damaged rectangle as it happens, with no need to clear
            // the damage before the next report.
            xcb_damage_create(conn, d, sub, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
            offsets.push_back({sub, tr ? tr->dst_x : 0, tr ? tr->dst_y : 0});
            auto tree = own(xcb_query_tree_reply(conn, xcb_query_tree(conn, sub), nullptr));
            if (tree) {
                const xcb_window_t *kids = xcb_query_tree_children(tree.get());
                todo.insert(todo.end(), kids, kids + xcb_query_tree_children_length(tree.get()));
            }
        }
        // One mirror row per sampled row, rounded up: at step 8 a height of 1080 needs 135 rows
        // and 1081 needs 136.
        mirror.assign(static_cast<size_t>(width) * ((height + step - 1) / step), 0);
        // Fills the mirror after the damage objects exist, so drawing that happens meanwhile is
        // still reported. The result means nothing here, as there is no earlier picture.
        readRows(Rect {0, 0, width, height});
        xcb_flush(conn);
    }

    // Collects repaints until `until` says stop or the limit passes. `until` sees every
    // finished repaint and the current time.
    template<typename Stop>
    std::vector<Repaint> watch(Clock::time_point limit, Stop until)
    {
        // A burst stays open until more than burstGap passes without an event. Events read at 0,
        // 2, 5 and 12 ms make two repaints, the first three events and the last one.
        std::vector<Repaint> done;
        std::optional<Repaint> open;
        Clock::time_point lastEvent {};
        pollfd pfd {xcb_get_file_descriptor(conn), POLLIN, 0};
        for (;;) {
            // Empties the library's queue before sleeping. Waiting for replies can pull events off
            // the socket into that queue, where poll would not see them.
            while (xcb_generic_event_t *ev = xcb_poll_for_event(conn)) {
                const auto now = Clock::now();
                // The mask drops the top bit, which marks events sent by another client.
                if ((ev->response_type & 0x7f) == damageEventBase + XCB_DAMAGE_NOTIFY) {
                    const auto *dn = reinterpret_cast<xcb_damage_notify_event_t *>(ev);
                    // Closes the old burst before this event is added. The time was taken before
                    // finish reads the screen, so the new burst's start does not include that
                    // delay.
                    if (open && now - lastEvent > burstGap) {
                        finish(*open);
                        done.push_back(*open);
                        open.reset();
                    }
                    if (!open)
                        open = Repaint {now, {}, 0, false};
                    open->bounds.unite(placed(dn->drawable, dn->area));
                    ++open->events;
                    lastEvent = now;
                }
                std::free(ev);
            }
            if (xcb_connection_has_error(conn))
                die("lost the X connection");
            const auto now = Clock::now();
            // The same check when no event arrived, so the last burst of a series is closed as
            // well.
            if (open && now - lastEvent > burstGap) {
                finish(*open);
                done.push_back(*open);
                open.reset();
            }
            // Returns only between bursts, so no half-gathered repaint is lost. The call can
            // therefore run a little past the limit.
            if (!open && (now >= limit || until(done, now)))
                return done;
            // With a burst open it wakes in time to close it. Otherwise it sleeps until the limit
            // but for at most half a second, so that the stop condition keeps being asked.
            auto wait = open ? burstGap
                             : std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::min(limit - now, Clock::duration(settleQuiet)));
            // A rest of less than 1 ms rounds down to 0, which would make the loop spin.
            const int ms = std::max<int>(1, static_cast<int>(wait.count()));
            if (poll(&pfd, 1, ms) < 0 && errno != EINTR)
                die("poll failed");
        }
    }

private:
    struct Offset
    {
        xcb_window_t window;
        int dx, dy;
    };
    std::vector<Offset> offsets;
    // Pixel x of sampled row y is at (y / step) * width + x, with the top byte cleared.
    std::vector<uint32_t> mirror; // every step-th row of the window as last read back
    uint8_t damageEventBase = 0;
    xcb_atom_t atomPid = 0, atomName = 0, atomUtf8 = 0;

    uint32_t cardinal(xcb_window_t w, xcb_atom_t prop)
    {
        auto r = own(xcb_get_property_reply(
            conn, xcb_get_property(conn, 0, w, prop, XCB_ATOM_CARDINAL, 0, 1), nullptr));
        // Anything but a single 32-bit value counts as absent.
        if (!r || xcb_get_property_value_length(r.get()) != 4)
            return 0;
        return *static_cast<uint32_t *>(xcb_get_property_value(r.get()));
    }

    std::string name(xcb_window_t w)
    {
        // Asks for UTF-8 text only, at most 256 units of four bytes. A title stored under another
        // type comes back empty and so matches nothing.
        auto r = own(xcb_get_property_reply(
            conn, xcb_get_property(conn, 0, w, atomName, atomUtf8, 0, 256), nullptr));
        if (!r)
            return {};
        // The value has no closing zero, so the length must be passed along.
        return std::string(static_cast<const char *>(xcb_get_property_value(r.get())),
                           static_cast<size_t>(xcb_get_property_value_length(r.get())));
    }

    // The mapping is a flat list with a fixed number of symbols per key, so the index divided by
    // that number gives the key. With first key 8 and 7 symbols each, index 740 is key 8 + 105 =
    // 113.
    xcb_keycode_t keycode(uint32_t keysym)
    {
        const xcb_setup_t *setup = xcb_get_setup(conn);
        const int first = setup->min_keycode;
        const int count = setup->max_keycode - first + 1;
        auto map = own(xcb_get_keyboard_mapping_reply(
            conn,
            xcb_get_keyboard_mapping(conn, static_cast<xcb_keycode_t>(first),
                                     static_cast<uint8_t>(count)),
            nullptr));
        if (!map)
            die("no keyboard mapping");
        const xcb_keysym_t *syms = xcb_get_keyboard_mapping_keysyms(map.get());
        const int per = map->keysyms_per_keycode;
        for (int i = 0; i < count * per; ++i) {
            if (syms[i] == keysym)
                return static_cast<xcb_keycode_t>(first + i / per);
        }
        die("no key for keysym " + std::to_string(keysym));
    }

    // Turns position and size into half-open edges in the book window. For a subwindow at (10,
    // 40), an area of 100 x 20 at (5, 6) becomes {15,46,115,66}. A drawable not on the list is
    // taken as lying at the origin.
    Rect placed(xcb_drawable_t drawable, const xcb_rectangle_t &area) const
    {
        int dx = 0, dy = 0;
        for (const Offset &o : offsets) {
            if (o.window == drawable) {
                dx = o.dx;
                dy = o.dy;
                break;
            }
        }
        return Rect {area.x + dx, area.y + dy, area.x + dx + area.width, area.y + dy + area.height};
    }

    // Reads back the sampled rows inside r; true when any of them differs from before.
    bool readRows(Rect r)
    {
        // The server refuses to read outside the window, and the mirror has no room for it, so the
        // box is clipped first.
        r.x0 = std::max(r.x0, 0);
        r.y0 = std::max(r.y0, 0);
        r.x1 = std::min(r.x1, width);
        r.y1 = std::min(r.y1, height);
        if (r.empty())
            return false;
        std::vector<std::pair<int, xcb_get_image_cookie_t>> asked;
        // Starts at the first sampled row at or below the top: at step 8, 13 becomes 16. A repaint
        // lying wholly between two sampled rows therefore counts as unchanged.
        for (int y = (r.y0 + step - 1) / step * step; y < r.y1; y += step) {
            // All rows are requested before any reply is awaited, which costs about one round trip
            // instead of one per row.
            asked.emplace_back(y,
                               xcb_get_image(conn, XCB_IMAGE_FORMAT_Z_PIXMAP, window,
                                             static_cast<int16_t>(r.x0), static_cast<int16_t>(y),
                                             static_cast<uint16_t>(r.x1 - r.x0), 1, ~0u));
        }
        bool changed = false;
        for (auto &[y, cookie] : asked) {
            auto img = own(xcb_get_image_reply(conn, cookie, nullptr));
            // The comparison needs four bytes per pixel; a failed or shorter reply leaves its
            // mirror row as it was.
            if (!img || xcb_get_image_data_length(img.get()) < (r.x1 - r.x0) * 4)
                continue;
            const auto *px = reinterpret_cast<const uint32_t *>(xcb_get_image_data(img.get()));
            uint32_t *row = mirror.data() + static_cast<size_t>(y / step) * width + r.x0;
            for (int i = 0; i < r.x1 - r.x0; ++i) {
                const uint32_t v = px[i] & 0xffffffu;
                // Carries on after the first difference, because the mirror has to take over every
                // new pixel for the next comparison.
                if (row[i] != v) {
                    row[i] = v;
                    changed = true;
                }
            }
        }
        return changed;
    }

    // Reads the window as it is at this moment, so pixels drawn since the burst ended are credited
    // to this repaint.
    void finish(Repaint &p) { p.changed = readRows(p.bounds); }
};

// Watches until nothing has changed for settleQuiet after the last change, or, when nothing
// changes at all, for `firstChangeWait`.
std::vector<Repaint> untilStill(Session &s, Clock::time_point from,
                                std::chrono::milliseconds firstChangeWait)
{
    // Repaints that draw the same pixels again do not prolong the wait, but they stay in the
    // returned list.
    return s.watch(from + turnLimit, [&](const std::vector<Repaint> &done, Clock::time_point now) {
        auto last
            = std::find_if(done.rbegin(), done.rend(), [](const Repaint &p) { return p.changed; });
        if (last == done.rend())
            return now - from > firstChangeWait;
        return now - last->at > settleQuiet;
    });
}

// Interpolates between the two nearest ranks. For 10, 20, 30, 40 the median has rank 1.5 and comes
// to 20 + 10 x 0.5 = 25. An empty list gives 0, and the list is a copy because it gets sorted.
double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const double rank = p / 100.0 * (static_cast<double>(v.size()) - 1);
    const auto lo = static_cast<size_t>(std::floor(rank));
    // Keeps the upper neighbour inside the list for the 100th percentile or a single value.
    const auto hi = std::min(lo + 1, v.size() - 1);
    return v[lo] + (v[hi] - v[lo]) * (rank - static_cast<double>(lo));
}

// utime + stime of the process, in clock ticks.
long long cpuTicks(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The program's name stands in parentheses and may itself hold spaces or parentheses, so
    // counting fields is reliable only after the last one.
    const auto close = text.rfind(')');
    if (close == std::string::npos)
        die("cannot read /proc/" + std::to_string(pid) + "/stat");
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    long long utime = 0, stime = 0;
    for (int i = 3; fields >> field; ++i) { // field 3 is the state
        if (i == 14)
            utime = std::stoll(field);
        if (i == 15) {
            stime = std::stoll(field);
            break;
        }
    }
    return utime + stime;
}

// Kept outside main because an exit handler takes no arguments.
pid_t program = 0;

// Kills the program, then collects it so that no zombie is left. Setting the id to 0 makes a
// second call do nothing.
void endProgram()
{
    if (program > 0) {
        kill(program, SIGKILL);
        waitpid(program, nullptr, 0);
        program = 0;
    }
}

void writeTimes(const char *path, const std::vector<std::vector<Repaint>> &all,
                const std::vector<Clock::time_point> &keys)
{
    std::FILE *out = std::fopen(path, "w");
    if (!out)
        die(std::string("cannot write ") + path);
    for (size_t t = 0; t < all.size(); ++t) {
        for (const Repaint &p : all[t])
            std::fprintf(out, "%zu %.3f %d %d %d %d %d\n", t + 1, msBetween(keys[t], p.at),
                         p.changed ? 1 : 0, p.bounds.x0, p.bounds.y0, p.bounds.x1 - p.bounds.x0,
                         p.bounds.y1 - p.bounds.y0);
    }
    std::fclose(out);
}

// The three lists run in parallel: entry t of each belongs to the same key press. Turns without a
// change are counted but stay out of the medians and gaps.
void printTurns(const std::vector<std::string> &names, const std::vector<std::vector<Repaint>> &all,
                const std::vector<Clock::time_point> &keys)
{
    std::vector<double> gaps, firstDamage, firstChange;
    // The same gaps less each turn's last one: the leaf lies landed and
    // still for a frame before the last frame puts the toolbar back. That
    // frame may reach the screen as two hand-overs a few milliseconds apart
    // (on a busy machine the parts of its change can be looked at in two
    // goes); while the leaf moves, frames come at least half a display
    // period apart, so closer ones at the end are that one frame.
    std::vector<double> moving;
    int unchangedTurns = 0;
    for (size_t t = 0; t < all.size(); ++t) {
        const auto &ps = all[t];
        auto first = std::find_if(ps.begin(), ps.end(), [](const Repaint &p) { return p.changed; });
        auto lastRev
            = std::find_if(ps.rbegin(), ps.rend(), [](const Repaint &p) { return p.changed; });
        const double dmg = ps.empty() ? -1 : msBetween(keys[t], ps.front().at);
        if (first == ps.end()) {
            ++unchangedTurns;
            std::printf("turn %2zu %-5s first damage %6.1f ms, nothing changed\n", t + 1,
                        names[t].c_str(), dmg);
            continue;
        }
        // Turns the reverse iterator into a forward one on the same element; base() alone points
        // one past it.
        const auto last = lastRev.base() - 1;
        auto landed = last;
        // With repaints at 100, 133, 190 and 195 ms, the last two are 5 ms apart and count as one
        // frame, so landed moves back to 190.
        while (landed != first && msBetween((landed - 1)->at, landed->at) < lastFrameParts)
            --landed;
        const double chg = msBetween(keys[t], first->at);
        firstDamage.push_back(dmg);
        firstChange.push_back(chg);
        int frames = 0;
        double longest = 0;
        std::vector<std::string> hitches;
        // Counts every repaint from the first change to the last, including those in between that
        // changed nothing. A turn with a single change adds no gap.
        for (auto it = first; it != last; ++it) {
            gaps.push_back(msBetween(it->at, (it + 1)->at));
            longest = std::max(longest, gaps.back());
            // Leaves out the gap that leads to the landed frame and those after it. In the example
            // above only 133 - 100 = 33 ms is kept.
            if (it + 1 < landed) {
                moving.push_back(gaps.back());
                if (gaps.back() > 33.0) {
                    char line[160];
                    std::snprintf(
                        line, sizeof line,
                        "  long gap %5.1f ms after repaint %td, %6.1f ms after the key "
                        "(monotonic clock %.1f ms)\n",
                        gaps.back(), it - first + 1, msBetween(keys[t], it->at),
                        std::chrono::duration<double, std::milli>(it->at.time_since_epoch())
                            .count());
                    hitches.emplace_back(line);
                }
            }
            ++frames;
        }
        // The loop counted gaps, so the number of repaints is one more.
        std::printf("turn %2zu %-5s first damage %6.1f ms, first change %6.1f ms, %3d repaints "
                    "over %6.1f ms, longest gap %5.1f ms\n",
                    t + 1, names[t].c_str(), dmg, chg, frames + 1, msBetween(first->at, last->at),
                    longest);
        for (const std::string &line : hitches)
            std::fputs(line.c_str(), stdout);
    }
    const auto over = std::count_if(gaps.begin(), gaps.end(), [](double g) { return g > 33.0; });
    std::printf("turns: %zu (%d without a change on screen)\n", all.size(), unchangedTurns);
    std::printf("key to first damage: median %.1f ms, max %.1f ms\n", percentile(firstDamage, 50),
                firstDamage.empty() ? 0.0
                                    : *std::max_element(firstDamage.begin(), firstDamage.end()));
    std::printf("key to first change: median %.1f ms, max %.1f ms, over 16 ms in %zu turns\n",
                percentile(firstChange, 50),
                firstChange.empty() ? 0.0
                                    : *std::max_element(firstChange.begin(), firstChange.end()),
                static_cast<size_t>(std::count_if(firstChange.begin(), firstChange.end(),
                                                  [](double v) { return v > 16.0; })));
    std::printf("gaps between repaints during turns: %zu\n", gaps.size());
    std::printf("gap median: %.2f ms\n", percentile(gaps, 50));
    std::printf("gap p99: %.2f ms\n", percentile(gaps, 99));
    std::printf("gap max: %.2f ms\n",
                gaps.empty() ? 0.0 : *std::max_element(gaps.begin(), gaps.end()));
    std::printf("gaps over 33 ms: %td\n", over);
    std::printf("without each turn's last gap (the landed leaf standing still): %zu gaps, median "
                "%.2f ms, p99 %.2f ms, max %.2f ms, over 33 ms: %td\n",
                moving.size(), percentile(moving, 50), percentile(moving, 99),
                moving.empty() ? 0.0 : *std::max_element(moving.begin(), moving.end()),
                std::count_if(moving.begin(), moving.end(), [](double g) { return g > 33.0; }));
}

} // namespace

int main(int argc, char **argv)
{
    const char *const usage
        = "usage: bench_repaint [--idle SECONDS] [--step ROWS] [--times FILE] APP [ARGS...]";
    double idleSeconds = 0;
    int step = 8;
    const char *timesPath = nullptr;
    int arg = 1;
    // Stops at the first argument without a dash, so options after APP are passed to the program
    // untouched.
    for (; arg < argc && argv[arg][0] == '-'; ++arg) {
        const std::string_view a = argv[arg];
        if (a == "--idle" && arg + 1 < argc)
            idleSeconds = std::atof(argv[++arg]);
        else if (a == "--step" && arg + 1 < argc)
            step = std::max(1, std::atoi(argv[++arg]));
        else if (a == "--times" && arg + 1 < argc)
            timesPath = argv[++arg];
        else
            die(usage);
    }
    if (arg >= argc)
        die(usage);

    // Connecting before the fork means that a bad display ends the run before any program is
    // started.
    Session s;
    s.step = step;
    program = fork();
    if (program < 0)
        die("fork failed");
    if (program == 0) {
        // The program's own chatter (no sound device under Xvfb) would bury the figures.
        if (const int null = open("/dev/null", O_WRONLY); null >= 0) {
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
        }
        // Takes a path and does not search PATH. The tail of argv already ends in the null pointer
        // that execv needs.
        execv(argv[arg], argv + arg);
        std::perror("bench_repaint: exec");
        // Ends the child at once, without flushing output buffers it copied from the parent.
        _exit(127);
    }
    // Registered after the fork, so only the parent holds it. From here on a normal return and die
    // both end the program.
    std::atexit(endProgram);

    const xcb_window_t book = s.waitForWindow(program, bookTitle, std::chrono::seconds(20));
    if (!book)
        die("no window titled with the book's name");
    if (const xcb_window_t guide = s.waitForWindow(program, guideTitle, std::chrono::seconds(3))) {
        s.focus(guide);
        s.key(keysymEscape);
        // Gives the guide up to 60 x 50 ms, three seconds, to close.
        for (int i = 0; i < 60 && s.findWindow(program, guideTitle); ++i)
            usleep(50000);
    }
    s.focus(book);
    usleep(500000);
    s.attach(book);
    std::printf("window: %dx%d, pid %d\n", s.width, s.height, static_cast<int>(program));
    // Lets the repaints of starting up pass, so they are not charged to the first turn.
    untilStill(s, Clock::now(), std::chrono::milliseconds(1000));

    if (idleSeconds > 0) {
        const auto key = Clock::now();
        s.key(keysymRight);
        const auto opening = untilStill(s, key, std::chrono::milliseconds(3000));
        if (std::none_of(opening.begin(), opening.end(),
                         [](const Repaint &p) { return p.changed; }))
            die("the cover did not open");
        const long tick = sysconf(_SC_CLK_TCK);
        const long long cpu0 = cpuTicks(program);
        const auto from = Clock::now();
        const auto end = from + std::chrono::milliseconds(static_cast<long>(idleSeconds * 1000));
        // Never asks to stop, so it watches for the whole idle time.
        const auto rest = s.watch(end, [](const auto &, Clock::time_point) { return false; });
        // Uses the time that really passed, since watch may overrun its limit to finish a burst.
        const double seconds = msBetween(from, Clock::now()) / 1000.0;
        const long long cpu1 = cpuTicks(program);
        const auto changed
            = std::count_if(rest.begin(), rest.end(), [](const Repaint &p) { return p.changed; });
        int events = 0;
        double area = 0;
        for (const Repaint &p : rest) {
            events += p.events;
            area += static_cast<double>(p.bounds.x1 - p.bounds.x0) * (p.bounds.y1 - p.bounds.y0);
        }
        std::printf("idle seconds: %.1f\n", seconds);
        // For example, 12 ticks at 100 per second over 10 seconds are 0.12 / 10 = 1.2 % of a core.
        std::printf("idle cpu: %.2f %% of one core\n",
                    100.0 * static_cast<double>(cpu1 - cpu0) / static_cast<double>(tick) / seconds);
        std::printf("idle repaints per second: %.2f\n", static_cast<double>(rest.size()) / seconds);
        std::printf("idle damage events per second: %.2f\n", events / seconds);
        std::printf("idle repaints that changed the picture: %td\n", changed);
        std::printf("idle repainted area per repaint: %.0f %% of the window\n",
                    rest.empty() ? 0.0
                                 : 100.0 * area / static_cast<double>(rest.size())
                            / (static_cast<double>(s.width) * s.height));
        return 0;
    }

    std::vector<std::string> names;
    std::vector<std::vector<Repaint>> all;
    std::vector<Clock::time_point> keys;
    // Goes through the book with Right, then back with Left: 2 x 26 = 52 turns.
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < frontToBackTurns; ++i) {
            // The clock is read before the key is sent, so each delay includes looking up the key
            // code and the trip to the server.
            const auto key = Clock::now();
            s.key(pass == 0 ? keysymRight : keysymLeft);
            keys.push_back(key);
            names.emplace_back(pass == 0 ? "Right" : "Left");
            // Returns only once the picture is still or the limit is reached, so the next key
            // normally meets a book at rest.
            all.push_back(untilStill(s, key, std::chrono::milliseconds(3000)));
        }
    }
    printTurns(names, all, keys);
    if (timesPath)
        writeTimes(timesPath, all, keys);
    return 0;
}
