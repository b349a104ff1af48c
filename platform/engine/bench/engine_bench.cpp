// Figures of menuapp and the engine on loopback: start-up, one operator
// change round trip, a flood of system reports with a page shown, and the
// resident memory of both processes. Prints them; asserts nothing.
//
//   qvengine_bench MENUAPP [PAGE]     (PAGE: the page to show, default BKGD)
#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "Engine.h"
#include "SocketServer.h"

namespace {

using Clock = std::chrono::steady_clock;
using qvengine::Engine;

constexpr int kChanges = 1000;
constexpr int kFloodReports = 10000;
// Flood values run from 0 to 199 and start again, so successive reports always differ.
constexpr int kFieldRange = 200;

double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// VmRSS or VmHWM of a process, in MiB.
double memoryMiB(pid_t pid, const char* key) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0) return std::stod(line.substr(std::strlen(key) + 1)) / 1024.0;
    return -1;
}

// User and system CPU of a process so far, in ms.
double cpuMs(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), {});
    // The process name stands in parentheses and may itself hold spaces or parentheses, so fields
    // are counted from after the last closing one.
    std::istringstream rest(text.substr(text.rfind(')') + 2));
    std::string field;
    for (int i = 0; i < 11; ++i) rest >> field;  // state .. cmajflt
    double user = 0, system = 0;
    rest >> user >> system;
    // The times are in clock ticks: at 100 ticks a second, 250 ticks are 2500 ms.
    return (user + system) * 1000.0 / double(::sysconf(_SC_CLK_TCK));
}

// The parent gets the child's pid, or -1 if the fork failed. A child that cannot start the program
// leaves with _exit, so it neither flushes the parent's copied output nor runs its destructors.
pid_t startMenuapp(const char* path, int port) {
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    ::setenv("QV_ENGINE_PORT", std::to_string(port).c_str(), 1);
    ::execl(path, path, static_cast<char*>(nullptr));
    ::_exit(127);
}

// The machine's load average over the last minute.
std::string load() {
    std::ifstream in("/proc/loadavg");
    std::string oneMinute;
    in >> oneMinute;
    return oneMinute;
}

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: qvengine_bench MENUAPP [PAGE]\n";
        return 2;
    }
    const std::string page = argc > 2 ? argv[2] : "BKGD";
    std::signal(SIGPIPE, SIG_IGN);
    std::ostringstream log;
    // The server is declared before the engine, whose callback refers to it, and so outlives it;
    // attach() then closes the circle before any peer can be accepted.
    qvengine::SocketServer server(log);
    Engine engine([&server](const qvif::wire::Message& m) { server.write(m); }, log);
    server.attach(engine);
    engine.setDrivesTimer(true);  // no timer traffic of menuapp's own in the figures
    // Port 0 takes any free port, so runs side by side do not collide; menuapp learns the number
    // through its environment.
    if (!server.listen(0)) return 1;

    std::printf("load average at the start: %s (%ld processors)\n", load().c_str(), ::sysconf(_SC_NPROCESSORS_ONLN));
    const auto started = Clock::now();
    const pid_t menuapp = startMenuapp(argv[1], server.port());
    // Returns once the client is connected and both sides have come to rest, so the start-up
    // figure includes the exchange that follows the hello.
    if (!server.waitClient()) {
        std::cerr << "menuapp did not connect\n" << log.str();
        return 1;
    }
    const double startup = msSince(started);
    std::printf("start-up (fork to every page registered and the first reports applied): %.1f ms, %zu pages\n", startup,
                engine.pages().size());

    // Waiting for rest here keeps the page's opening traffic out of the first round trip.
    if (!engine.openMenu(std::string_view(page)) || !server.waitIdle()) {
        std::cerr << "no page " << page << "\n";
        return 1;
    }
    std::vector<double> trips;
    const uint64_t screensBefore = engine.screenCount();
    for (int i = 0; i < kChanges; ++i) {
        QvifEvent turn;
        turn.kind = QvifEvent::kEncoder;
        turn.code = 1;
        // Turns alternate between +1 and -1, so the value swings around its start instead of
        // running into a limit.
        turn.value = i % 2 ? -1 : 1;
        const auto t = Clock::now();
        engine.toOpenPage(turn);
        // The trip ends when both sides are at rest. If the engine sends anything in answer to the
        // turn, that takes at least two Sync exchanges, which the figure includes.
        server.waitIdle();
        trips.push_back(msSince(t));
    }
    std::printf("operator change round trip (encoder 2 on %s, %d changes, %llu screens changed): median %.3f ms, "
                "99th percentile %.3f ms\n",
                page.c_str(), kChanges, static_cast<unsigned long long>(engine.screenCount() - screensBefore),
                percentile(trips, 0.5), percentile(trips, 0.99));

    // CPU times are running totals since each process began, so both are read before the flood and
    // subtracted afterwards.
    rusage before{};
    ::getrusage(RUSAGE_SELF, &before);
    const double menuappCpuBefore = cpuMs(menuapp);
    const uint64_t screensBeforeFlood = engine.screenCount();
    const auto flood = Clock::now();
    // As a script sends them: each line waits only while much is held for menuapp.
    for (int i = 0; i < kFloodReports && engine.clientConnected(); ++i) {
        server.pace();
        const std::vector<std::string> value{std::to_string(i % kFieldRange)};
        engine.setField("QvifSystem.genlock", value);
    }
    // The clock stops only after this wait, so the time covers menuapp working off its backlog,
    // not just the sending.
    const bool rested = server.waitIdle();
    const double floodMs = msSince(flood);
    rusage after{};
    ::getrusage(RUSAGE_SELF, &after);
    const auto cpu = [](const timeval& a, const timeval& b) {
        // The microsecond part may be negative and still adds up: from 1.9 s to 2.1 s is 1000 -
        // 800 = 200 ms.
        return double(b.tv_sec - a.tv_sec) * 1000.0 + double(b.tv_usec - a.tv_usec) / 1000.0;
    };
    const double engineCpu = cpu(before.ru_utime, after.ru_utime) + cpu(before.ru_stime, after.ru_stime);
    std::printf("flood of %d QvifSystem reports sent unpaced with %s shown: %s in %.1f ms, %llu screens changed, "
                "at most %.1f KiB held for menuapp and %llu frames queued between two of its takes, %llu reports merged; "
                "CPU engine %.1f ms, menuapp %.1f ms\n",
                kFloodReports, page.c_str(), rested ? "handled" : "NOT handled", floodMs,
                static_cast<unsigned long long>(engine.screenCount() - screensBeforeFlood),
                double(server.mostHeldForClient()) / 1024.0, static_cast<unsigned long long>(server.mostQueuedUntaken()), static_cast<unsigned long long>(server.clientMerged()),
                engineCpu, cpuMs(menuapp) - menuappCpuBefore);

    if (!rested) std::cerr << log.str();
    std::printf("load average at the end: %s\n", load().c_str());
    // Read while menuapp still runs, because an ended process no longer lists its memory.
    std::printf("resident memory: engine %.1f MiB (peak %.1f), menuapp %.1f MiB (peak %.1f)\n",
                memoryMiB(::getpid(), "VmRSS:"), memoryMiB(::getpid(), "VmHWM:"), memoryMiB(menuapp, "VmRSS:"),
                memoryMiB(menuapp, "VmHWM:"));
    ::kill(menuapp, SIGTERM);
    // Waiting for the child after the signal leaves no zombie behind.
    int status = 0;
    ::waitpid(menuapp, &status, 0);
    return 0;
}
