/*
 * Replaces the keyboard, clock, speaker, child programs and output streams with functions that
 * work on one TestBench. start_test clears that bench and plugs bench_calls into devices(); key
 * reads then take bytes off the front of `keys` and log them in `reads`, while tones, child names
 * and output text pile up beside them. A test queues its script with press, type and mouse before
 * it runs the program. The plugged-in functions dereference bench_in_use directly, so start_test
 * has to come first.
 */
#include "test_bench.h"

#include <algorithm>
#include <array>
#include <string>

#include "console.h"
#include "data_lock.h"
#include "devices.h"
#include "folder_index.h"
#include "run_state.h"

namespace pc {

namespace {

// Null until the first start_test, and not reset by stop_test or end_test, which is why
// test_bench() asks devices() whether a bench is plugged in.
TestBench* bench_in_use = nullptr;

TestBench& bench_storage() {
    static TestBench bench;
    return bench;
}

int scripted_key(std::optional<MouseEvent>& mouse) {
    TestBench& bench = *bench_in_use;
    if (bench.keys.empty())
        throw ScriptEnded("the program asked for a key after the script's last one, at " + bench.position());
    ScriptByte next = std::move(bench.keys.front());
    bench.keys.pop_front();
    mouse = next.mouse;
    // Once `reads_kept` entries are held, the oldest makes room: with a limit of 2, the third read
    // drops the first and reads_dropped becomes 1. The second condition keeps a limit of 0 from
    // erasing out of an empty vector.
    if (bench.reads.size() >= bench.reads_kept && !bench.reads.empty()) {
        bench.reads.erase(bench.reads.begin());
        ++bench.reads_dropped;
    }
    bench.reads.push_back({std::move(next.key), pc_screen()});
    return next.byte;
}

// Throws rather than answering false, so a program that polls for a key ends with its script
// instead of polling on for ever.
bool scripted_key_ready() {
    if (bench_in_use->keys.empty())
        throw ScriptEnded("the program waited for a key after the script's last one, at " + bench_in_use->position());
    return true;
}

bool set_time(DateTime& now) {
    if (!bench_in_use->clock) return false;
    now = *bench_in_use->clock;
    return true;
}

void recorded_tone(int hz, int ms) { bench_in_use->tones.push_back({hz, ms}); }

int recorded_child(std::string_view name) {
    bench_in_use->children.emplace_back(name);
    return bench_in_use->child_status;
}

void recorded_output(std::string_view text) { bench_in_use->stdout_text += text; }

void recorded_failure(std::string line) { bench_in_use->failures.push_back(std::move(line)); }

constexpr BenchCalls bench_calls = {scripted_key,   scripted_key_ready, set_time,        recorded_tone,
                                    recorded_child, recorded_output,    recorded_failure};

struct NamedByte {
    std::string_view name;
    int byte;
};

// Keys that are one ordinary byte.
constexpr std::array<NamedByte, 5> byte_keys = {{
    {"Enter", enter_key}, {"Esc", esc_key}, {"Backspace", backspace_key}, {"Tab", tab_key}, {"Space", ' '},
}};

struct NamedKey {
    std::string_view name;
    Key key;
};

constexpr std::array<NamedKey, 19> extended_keys = {{
    {"F1", Key::f1},     {"F2", Key::f2},       {"F3", Key::f3},     {"F4", Key::f4},     {"F5", Key::f5},
    {"F6", Key::f6},     {"F7", Key::f7},       {"F8", Key::f8},     {"F9", Key::f9},     {"Home", Key::home},
    {"Up", Key::up},
    {"PgUp", Key::pgup}, {"Left", Key::left},   {"Right", Key::right}, {"End", Key::end}, {"Down", Key::down},
    {"PgDn", Key::pgdn}, {"Ins", Key::insert},  {"Del", Key::del},
}};

// The key has to be in extended_keys, since the search result is used as it is. Key::mouse is not
// there; mouse() builds its own name.
std::string_view name_of(Key key) {
    const auto* named = std::find_if(extended_keys.begin(), extended_keys.end(),
                                     [key](const NamedKey& k) { return k.key == key; });
    return named->name;
}

}  // namespace

void TestBench::press(Key key) {
    const std::string name(name_of(key));
    // An extended key is two bytes, 0 and then its scan code, both under one name, so it fills two
    // entries of `reads`.
    keys.push_back({0, name});
    keys.push_back({scan_code(key), name});
}

void TestBench::mouse(MouseEvent event) {
    const std::string name = "mouse " + std::to_string(event.col) + "," + std::to_string(event.row);
    keys.push_back({0, name});
    keys.push_back({scan_code(Key::mouse), name, event});
}

void TestBench::press(std::string_view names) {
    while (!names.empty()) {
        const auto start = names.find_first_not_of(' ');
        if (start == std::string_view::npos) break;
        names.remove_prefix(start);
        const std::string_view name = names.substr(0, names.find(' '));
        names.remove_prefix(name.size());
        const auto* ext = std::find_if(extended_keys.begin(), extended_keys.end(),
                                       [name](const NamedKey& k) { return k.name == name; });
        const auto* ord = std::find_if(byte_keys.begin(), byte_keys.end(),
                                       [name](const NamedByte& k) { return k.name == name; });
        if (ext != extended_keys.end())
            press(ext->key);
        else if (ord != byte_keys.end())
            keys.push_back({ord->byte, std::string(name)});
        else if (name.size() == 1)
            type(name);
        else
            throw std::invalid_argument("unknown key name in a test script: " + std::string(name));
    }
}

void TestBench::type(std::string_view text) {
    // Goes through unsigned char so that a byte above 127 stays positive where char is signed:
    // 0x81 becomes 129, not -127.
    for (const char ch : text) keys.push_back({static_cast<unsigned char>(ch), std::string(1, ch)});
}

std::string TestBench::position() const {
    // Dropped reads count too: with 2 dropped, 1 kept and 2 bytes still queued, the text says "key
    // byte 3 of 5".
    const auto read = reads_dropped + reads.size();
    const auto total = read + keys.size();
    std::string text = "key byte " + std::to_string(read) + " of " + std::to_string(total);
    if (!reads.empty()) text += " (" + reads.back().key + ")";
    return text;
}

TestBench& start_test(std::string_view program) {
    TestBench& bench = bench_storage();
    bench = TestBench{};
    bench_in_use = &bench;
    auto& state = detail::run_state();
    state = detail::RunState{};
    state.program = std::string(program);
    state.route = detail::StdoutRoute::bench;
    devices().bench = &bench_calls;
    pc_screen() = Screen{};
    forget_lock_file();  // the lock file of the folder the last test ran in
    detail::start_lookups();
    return bench;
}

TestBench* test_bench() { return devices().bench != nullptr ? bench_in_use : nullptr; }

void end_test() {
    bench_storage() = TestBench{};
    forget_lock_file();
    detail::start_lookups();
    stop_test();
}

// Leaves the bench's records readable through the reference start_test gave, while test_bench()
// now returns nullptr.
void stop_test() {
    detail::run_state() = detail::RunState{};
    devices().bench = nullptr;
}

}  // namespace pc
