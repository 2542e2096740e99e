// Whole runs of each program on a small BBS, with one call of the file layer
// made to fail in turn: every open, read, write, fsync, rename and close.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <set>
#include <sstream>

#include "cnames.h"
#include "console.h"
#include "faulty_disk.h"
#include "generator.h"
#include "scanner.h"
#include "session.h"
#include "setup.h"
#include "setup_state.h"
#include "test_bench.h"
#include "test_support.h"
#include "viewer.h"

namespace vx::test {
namespace {

using pc::faulty_disk::Call;

// What the programs write, as it stands after a run.
struct Files {
    std::string cfg, dat, menu;
    std::set<std::string> names;  // every file and folder under the BBS's folder
};

Files files_in(const fs::path& dir) {
    Files files{read_bytes(dir / "VORNEX.CFG"), read_bytes(dir / "VORNEX.DAT"), read_bytes(dir / "GEN/CNFN"), {}};
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        files.names.insert(fs::relative(entry.path(), dir).string());
    return files;
}

std::string cnames_of(const std::vector<std::array<const char*, 4>>& confs) {
    Int16LE length;
    set(length, static_cast<std::int16_t>(sizeof(scan::CNamesAtRecord)));
    std::string bytes(reinterpret_cast<const char*>(&length), 2);
    for (const auto& [name, blt, dir, door] : confs) {
        scan::CNamesAtRecord record{};
        set_text(record.ConfName, name);
        set_text(record.BltNameLoc, blt);
        set_text(record.DirNameLoc, dir);
        set_text(record.DrsFile, door);
        bytes += bytes_of(record);
    }
    return bytes;
}

// Conferences with no lists, enough that CNAMES.@@@ and
// VORNEX.DAT are each longer than the file layer's 64 KiB read-ahead: a later
// record is then a read of its own, which can fail.
constexpr int quiet_confs = 670;

// Conferences with records the sysop has worked on, the quiet ones, a new
// one last, and a menu from an earlier run.
void write_bbs(const fs::path& dir) {
    ConfigFile config{};
    set_text(config.CnamesAtLoc, "C:\\PCB\\CNAMES.@@@");
    set_text(config.CNFNLoc, "C:\\GEN\\CNFN");
    set_text(config.BBSName, "FAULTY BBS");
    set_text(config.PageSep, "@MORE@");
    for (auto field : config_colour_fields) set_code(config.*field, "@X1F");
    write_bytes(dir / "VORNEX.CFG", bytes_of(config));
    std::string dat = bytes_of(make_record(0, "MAIN", "Main board", "NET0", 9, 9, 9)) +
                      bytes_of(make_record(1, "CHAT", "Old chat", "NET1", 9, 9, 9));
    std::vector<std::array<const char*, 4>> confs = {{"MAIN", "C:\\PCB\\BLT", "C:\\PCB\\DIR", "C:\\PCB\\DOOR"},
                                                     {"CHAT", "C:\\PCB\\BLT2", "C:\\PCB\\DIR", ""}};
    for (int n = 2; n < 2 + quiet_confs; ++n) {
        confs.push_back({"QUIET", "", "", ""});
        dat += bytes_of(make_record(n, "QUIET", "Kept description", "NETQ"));
    }
    confs.push_back({"FILES", "", "C:\\PCB\\DIR2", "C:\\PCB\\DOOR"});  // new: no record yet
    write_bytes(dir / "VORNEX.DAT", dat);
    write_bytes(dir / "PCB/CNAMES.@@@", cnames_of(confs));
    write_bytes(dir / "PCB/BLT", std::string(2 * scan::blt_record_size, 'b'));
    write_bytes(dir / "PCB/BLT2", std::string(scan::blt_record_size, 'b'));
    write_bytes(dir / "PCB/DIR", std::string(3 * scan::dir_record_size, 'd'));
    write_bytes(dir / "PCB/DIR2", std::string(scan::dir_record_size, 'd') + "\r\n");
    write_bytes(dir / "PCB/DOOR", "one\r\ntwo\r\nthree\r\n");
    write_bytes(dir / "GEN/CNFN", "the menu of an earlier run\r\n");
}

struct Program {
    const char* name;
    std::function<int(pc::TestBench&)> run;
    bool records_in_order;  // writes VORNEX.DAT from the first record on
    bool on_screen = true;  // draws on the PC screen, and gives the cursor back
};

// The viewer on a display file that names the menu; what it writes to
// standard output and standard error is kept as the bench keeps the others'.
int run_viewer(pc::TestBench& bench) {
    write_bytes("GEN/SHOW", "@X1FThe menu:\r\n%C:\\GEN\\CNFN\r\nThe end\r\n");
    std::fflush(stdout);
    const int saved_out = dup(STDOUT_FILENO), saved_err = dup(STDERR_FILENO);
    const int out = ::open("viewer-stdout", O_RDWR | O_CREAT | O_TRUNC, 0600);
    const int err = ::open("viewer-stderr", O_RDWR | O_CREAT | O_TRUNC, 0600);
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    view::ViewOptions options;
    options.no_pause = true;
    options.file = "GEN/SHOW";
    const int status = view::view_main(options);
    std::fflush(stdout);
    dup2(saved_out, STDOUT_FILENO);
    dup2(saved_err, STDERR_FILENO);
    for (const int fd : {saved_out, saved_err, out, err}) ::close(fd);
    bench.stdout_text = read_bytes("viewer-stdout");
    fs::remove("viewer-stdout");
    std::istringstream lines(read_bytes("viewer-stderr"));
    fs::remove("viewer-stderr");
    for (std::string line; std::getline(lines, line);) bench.failures.push_back(line);
    return status;
}

// The setup through the settings form, a table edit, a range and a box save.
// Each Space answers the report of a save that failed, and is a key the menu
// ignores otherwise.
int run_setup(pc::TestBench& bench) {
    setup::state = {};
    bench.press("1 Enter Enter Enter Enter Enter Enter Space");
    bench.press("2 Down Right Right Enter");
    bench.type("Chat");
    bench.press("Enter Left Left F2 F6");
    bench.type("0\r2\r");
    bench.press("Esc Space 3 F2 Esc Space 4");
    return setup::setup_main();
}

const Program programs[] = {
    {"vornex",
     [](pc::TestBench& bench) {
         bench.clock = pc::DateTime{2024, 3, 5, 9, 7, 3};
         return gen::vornex_main();
     },
     false},
    {"gleantor", [](pc::TestBench&) { return scan::gleantor_main(); }, true},
    {"vornex-setup", run_setup, false},
    {"vornex-view", run_viewer, false, false},
};

struct Outcome {
    int status = -1;
    std::vector<std::string> failures;
    std::string shown;  // standard output
    bool script_ended = false;  // the program waited for a key the script did not give
    pc::CursorShape cursor = pc::CursorShape::hidden;
};

Outcome run_once(const Program& program) {
    pc::TestBench& bench = pc::start_test(program.name);
    Outcome outcome;
    try {
        outcome.status = program.run(bench);
    } catch (const pc::ScriptEnded&) {
        outcome.script_ended = true;
    }
    outcome.failures = bench.failures;
    outcome.shown = bench.stdout_text;
    outcome.cursor = pc::pc_screen().cursor;
    return outcome;
}

// Record n of a VORNEX.DAT, or empty where it has none.
std::string record_at(const std::string& dat, std::size_t n) {
    return n * 99 + 99 <= dat.size() ? dat.substr(n * 99, 99) : std::string();
}

// Every state the files pass through in a run with nothing failing: each save
// leaves one, and a run that fails must stop at one of them.
struct States {
    std::set<std::string> cfg, menu;
    std::vector<std::set<std::string>> records;  // of each record of VORNEX.DAT
    std::set<std::string> names;

    void add(const Files& files) {
        cfg.insert(files.cfg);
        menu.insert(files.menu);
        names.insert(files.names.begin(), files.names.end());
        records.resize(std::max(records.size(), files.dat.size() / 99 + 1));
        for (std::size_t n = 0; n < records.size(); ++n) records[n].insert(record_at(files.dat, n));
    }
};

class DiskFaults : public ScratchDir {
protected:
    void TearDown() override {
        pc::faulty_disk::stop();
        ScratchDir::TearDown();
    }

    std::string clean_shown;  // what the run with nothing failing wrote to standard output

    // The run with nothing failing, its states and the calls it makes.
    States clean_run(const Program& program, std::array<int, pc::faulty_disk::every_call.size()>& counts,
                     Files& old, Files& end) {
        write_bbs(dir);
        old = files_in(dir);
        States states;
        states.add(old);
        pc::faulty_disk::start();
        pc::faulty_disk::watch([&](Call call) {
            if (call == Call::write || call == Call::rename) states.add(files_in(dir));
        });
        const Outcome outcome = run_once(program);
        pc::faulty_disk::watch(nullptr);
        EXPECT_EQ(outcome.status, 0) << program.name << " without faults";
        clean_shown = outcome.shown;
        for (const Call call : pc::faulty_disk::every_call)
            counts[static_cast<std::size_t>(call)] = pc::faulty_disk::calls(call);
        end = files_in(dir);
        states.add(end);
        return states;
    }

    void check(const Program& program, const Outcome& outcome, const States& states, const Files& old,
               const Files& clean) {
        const Files now = files_in(dir);
        EXPECT_FALSE(outcome.script_ended) << "waited for a key after the failure";
        if (program.on_screen) {
            EXPECT_EQ(outcome.cursor, pc::CursorShape::normal) << "the cursor is given back";
        }
        for (const std::string& name : now.names) {
            EXPECT_EQ(name.find(".vornex-new-"), std::string::npos) << "a new file left behind: " << name;
            EXPECT_TRUE(states.names.contains(name)) << "a file left behind: " << name;
        }
        EXPECT_TRUE(states.cfg.contains(now.cfg)) << "VORNEX.CFG is neither old nor wholly new";
        EXPECT_TRUE(states.menu.contains(now.menu)) << "the menu is neither old nor wholly new";
        const std::string reason = std::string(std::strerror(EIO)).substr(1);  // after a name, lower case
        const bool told = std::any_of(outcome.failures.begin(), outcome.failures.end(),
                                      [&](const std::string& line) { return line.find(reason) != std::string::npos; });
        const bool all_new = now.cfg == clean.cfg && now.dat == clean.dat && now.menu == clean.menu &&
                             outcome.shown == clean_shown;
        if (outcome.status == 0 && !all_new) {
            // A list or a display file that cannot be opened counts 0 or shows as a
            // note, with status 0 and a line that says why.
            EXPECT_TRUE(told) << "a run with status 0 lost what it was to write or show";
            return;
        }
        EXPECT_TRUE(outcome.status == 0 || outcome.status == 1) << "status " << outcome.status;
        if (outcome.status == 1) {
            EXPECT_TRUE(told) << "status 1 without the reason on standard error";
        }
        std::set<std::string> lines;
        for (const std::string& line : outcome.failures)
            EXPECT_TRUE(lines.insert(line).second) << "said twice on standard error: " << line;
        EXPECT_EQ(now.dat.size() % 99, 0u) << "VORNEX.DAT holds part of a record";
        EXPECT_LE(now.dat.size() / 99, states.records.size());
        bool old_seen = false;  // a record after one that stayed old
        for (std::size_t n = 0; n < states.records.size(); ++n) {
            const std::string record = record_at(now.dat, n);
            EXPECT_TRUE(states.records[n].contains(record)) << "record " << n << " is neither old nor wholly new";
            if (old_seen && record != record_at(old.dat, n)) ADD_FAILURE() << "record " << n << " was written after a failure";
            if (program.records_in_order && record != record_at(clean.dat, n)) old_seen = true;
        }
    }

    void sweep(const Program& program, bool unnamed_files) {
        pc::faulty_disk::refuse_unnamed_files(!unnamed_files);
        std::array<int, pc::faulty_disk::every_call.size()> counts{};
        Files old, clean;
        const States states = clean_run(program, counts, old, clean);
        for (const Call call : pc::faulty_disk::every_call) {
            for (int nth = 1; nth <= counts[static_cast<std::size_t>(call)]; ++nth) {
                SCOPED_TRACE(std::string(program.name) + (unnamed_files ? "" : ", new files named") + ": " +
                             std::string(pc::faulty_disk::name_of(call)) + " " + std::to_string(nth) + " fails");
                fs::remove_all(dir / "PCB");
                fs::remove_all(dir / "GEN");
                write_bbs(dir);
                pc::faulty_disk::start(call, nth);
                const Outcome outcome = run_once(program);
                ASSERT_TRUE(pc::faulty_disk::fault_made());
                pc::faulty_disk::start();  // the checks read the files on a sound disk
                check(program, outcome, states, old, clean);
                if (HasFailure()) return;  // the first case that fails says it all
            }
        }
    }
};

TEST_F(DiskFaults, EveryCallOfEveryProgramFailsInTurn) {
    for (const Program& program : programs)
        for (const bool unnamed_files : {true, false}) {
            sweep(program, unnamed_files);
            if (HasFailure()) return;
        }
}

}  // namespace
}  // namespace vx::test
