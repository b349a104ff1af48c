// A small client of the engine for the console's scripted sessions: one page
// that shows the last input it got, the timer count and two system fields.
#include <cstdio>
#include <string>

#include "QvifConnection.h"
#include "qvif_system.h"

namespace {

constexpr int kMenuId = 99;
constexpr uint8_t kPageId = 7;

// The one state behind the screen. Each callback changes its part and then calls show, which sends
// the complete text again.
struct Shown {
    std::string lastInput = "none";
    bool open = false;
    int ticks = 0;
    int format = 0;
    int genlock = 0;
    std::string text;
} shown;

void show() {
    char line[160];
    // The length limit cuts an overlong screen instead of writing past the buffer.
    std::snprintf(line, sizeof line, "DEMO %s\n  input: %s\n  ticks: %d\n  format: %d\n  genlock: %d\n  text: \"%s\"\n",
                  shown.open ? "opened" : "closed", shown.lastInput.c_str(), shown.ticks, shown.format,
                  shown.genlock, shown.text.c_str());
    QvifConnection::instance().showScreen(line, "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"800\" height=\"480\"/>");
}

void onEvent(const QvifEvent& e) {
    QvifConnection& c = QvifConnection::instance();
    // Events of other kinds leave the open flag as it was.
    if (e.kind == QvifEvent::kPageOpened || e.kind == QvifEvent::kPageClosed) shown.open = e.kind == QvifEvent::kPageOpened;
    char text[64];
    std::snprintf(text, sizeof text, "event 0x%02x page %d code %d value %d", e.kind, e.pageId, e.code, e.value);
    shown.lastInput = text;
    if (e.kind == QvifEvent::kPadKey) {
        QvifSystem format;
        // Bit 0 marks the format field, so the request changes nothing else. The key code is cut
        // to 8 bits, and the screen shows the new format once onSystem gets a report.
        format.mask = 1u << 0;
        format.format = static_cast<uint8_t>(e.code);
        c.request(format);
    }
    if (e.kind == QvifEvent::kFunctionKey && e.source() == 0)
        c.beginTextEntry(1, "abc", 8, [](const QvifImeEvent& r) {
            // This runs later, when the reply arrives. By then onEvent has returned, so the new
            // text needs a show of its own.
            shown.text = r.text;
            show();
        });
    show();
}

void onKey(const QvifKeyEvent& e) {
    shown.lastInput = "key " + std::to_string(e.kind) + " " + std::to_string(e.key);
    show();
}

void onSystem(const QvifSystem& r) {
    shown.format = r.format;
    shown.genlock = r.genlock;
    show();
}

void onTimer(const QvifTimerEvent&) {
    ++shown.ticks;
    show();
}

}  // namespace

int main() {
    QvifConnection& c = QvifConnection::instance();
    // Pages and callbacks are set up after the connect has succeeded. A failed connect and the end
    // of run both give exit code 1.
    if (!c.connectWithVersion("ALL APP", "127.0.0.1", 2)) return 1;
    c.registerPage("DEMO", kMenuId, kPageId);
    c.setCallback(onEvent);
    c.setCallback(onKey);
    c.setCallback(onSystem);
    c.setCallback(onTimer, 30);
    c.flush();
    c.run();
    return 1;
}
