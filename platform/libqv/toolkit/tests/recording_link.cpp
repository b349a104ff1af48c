/*
 * Implements the toolkit's link functions by appending each call's arguments to one process-wide
 * record, which tests read back and must empty between cases. Texts are copied because a
 * string_view need not outlive the call.
 */
#include "recording_link.h"

#include "QvtkLink.h"

namespace qvtk::testing {

Recorded& recorded() {
    static Recorded r;
    return r;
}

}  // namespace qvtk::testing

namespace qvtk::link {

// Both lists grow together, so screens[i] and svgs[i] describe the same screen.
void showScreen(std::string_view text, std::string_view svg) {
    testing::recorded().screens.emplace_back(text);
    testing::recorded().svgs.emplace_back(svg);
}

void openMenu(int menuId) { testing::recorded().menus.push_back(menuId); }

void padLamp(int key, int value) { testing::recorded().lamps.push_back({key, value}); }

void alarm(std::span<const uint8_t, 3> bytes) { testing::recorded().alarms.emplace_back(bytes.begin(), bytes.end()); }

void beginTextEntry(int mode, std::string_view text, int maxLength,
                    std::function<void(const QvifImeEvent&)> onReply) {
    testing::recorded().entries.push_back({mode, std::string(text), maxLength, std::move(onReply)});
}

}  // namespace qvtk::link
