// The engine's operator console: one command per line, typed or from a
// script. Scripted runs are deterministic: `wait` and `tick` block until
// menuapp has handled everything sent to it.
#pragma once

#include <filesystem>
#include <functional>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "Engine.h"
#include "kromo/kromo.h"

namespace qvengine {

// What the console needs from whoever carries the messages: qvengine's
// socket loop, or the in-process harness.
class Pump {
public:
    virtual ~Pump() = default;
    // Returns once the client has handled everything sent to it and the
    // engine has answered all it sent back. False when the client is gone.
    virtual bool waitIdle() = 0;
    // Delivers one timer event to the client (without waiting).
    virtual bool deliverTimer() = 0;
    // Waits for a client to connect and settle; false after the time-out.
    virtual bool waitClient() = 0;
    // Before each command: lets the client catch up with what it has been
    // sent, so a long script cannot pile up output faster than it reads.
    virtual void pace() {}
    // What holds the client slot, for a message about a client that does
    // not answer.
    virtual std::string slotHolder() const { return "the connected client"; }
};

// Cuts input into lines in time linear in its length, holding at most
// kMaxLine bytes of a line: a longer one is refused whole, only its start
// kept for the message, the rest dropped as it comes.
class LineAssembler {
public:
    static constexpr size_t kMaxLine = 64 * 1024;

    // Takes `input` from the front up to and including the first line end;
    // true when a line ended there.
    bool take(std::string_view& input);
    // At the end of input: true when a last line without its newline is left.
    bool finish();
    const std::string& line() const { return line_; }
    bool tooLong() const { return tooLong_; }

private:
    std::string line_;
    bool tooLong_ = false;
    bool complete_ = false;
};

class Console {
public:
    enum class Result { Ok, Failed, Quit };

    Console(Engine& engine, Pump& pump, std::ostream& out, std::filesystem::path outputDir);

    Result execute(std::string_view line);
    // The line `lines` has just completed; one too long is refused.
    Result execute(const LineAssembler& lines);
    // Runs a script; stops at the first failing command. 0 when it all passed
    // (or quit), 1 otherwise.
    int runScript(std::istream& in, std::string_view scriptName);
    // Prints the screen whenever it changes.
    void setAutoShow(bool on) { autoShow_ = on; }
    void printScreen();
    // A menuapp was started: commands that act on it wait for it to connect.
    void setClientExpected(bool expected) { clientExpected_ = expected; }
    // How `restart` starts menuapp again; gives the empty string on success.
    void setRestart(std::function<std::string()> restart) { restart_ = std::move(restart); }
    std::string restartClient();
    bool canRestart() const { return bool(restart_); }

    static const char* const kHelp;

private:
    Result terminalKey(std::string_view line);

    Engine& engine_;
    Pump& pump_;
    std::ostream& out_;
    std::filesystem::path outputDir_;
    bool autoShow_ = true;
    std::optional<P_Data_QVSW> keyerMark_;  // the set-up `keyer mark` remembered
    bool clientExpected_ = false;
    std::string printed_;  // the screen text printed last
    std::function<std::string()> restart_;
};

// Splits a console line into words; "double quotes" keep blanks, and inside
// them \" stands for a quote and \\ for a backslash; `#` starts a comment.
std::vector<std::string> splitWords(std::string_view line);

// Writes `content` to the plain file `name` inside `dir`: no directories in the
// name, no following of a link. Gives the empty string on success.
std::string writeInside(const std::filesystem::path& dir, std::string_view name, std::string_view content);

}  // namespace qvengine
