#include "AppRegister.h"

// Constant-initialised, so static initialisers of any app source may
// register before this file's own dynamic initialisation would run.
constinit AppRegister* AppRegister::apps[AppRegister::kMaxApps] = {};
constinit int AppRegister::count = 0;
constinit int AppRegister::current = 0;
constinit int restoreMode = 0;

AppRegister::AppRegister() {
    if (count >= kMaxApps) return;
    apps[count] = this;
    ++count;
}

AppRegister* AppRegister::at(int index) {
    if (index < 0 || index >= count) return nullptr;
    return apps[index];
}
