// Small apps for the frame's own tests: each records what the frame did to
// it. Tests reset the registry first, so a test binary may also run all its
// cases in one process.
#pragma once

#include <vector>

#include "AppRegister.h"
#include "PageIds.h"

struct CallLog {
    struct Call {
        int app;
        int current;
        int value;
    };
    std::vector<Call> calls;
};

inline CallLog& callLog() {
    static CallLog log;
    return log;
}

class ProbeApp final : public AppRegister {
public:
    explicit ProbeApp(int appTag) : tag(appTag) {}
    int init(int, char**) override {
        callLog().calls.push_back({tag, current, -1});
        return 1;
    }
    int tag;
};

inline void resetFrameState() {
    AppRegister::count = 0;
    AppRegister::current = 0;
    for (AppRegister*& app : AppRegister::apps) app = nullptr;
    globalIdTable().fill(GlobalIdEntry{});
    callLog().calls.clear();
}

// Shortens the table again to its length at construction, so that apps a
// test adds to the linked ones do not outlive the test in the table.
struct KeepRegistry {
    const int count = AppRegister::count;
    ~KeepRegistry() {
        for (int i = count; i < AppRegister::count; ++i) AppRegister::apps[i] = nullptr;
        AppRegister::count = count;
    }
};

// A base for fixtures whose apps are members: the reset has to come before
// the apps register.
struct FreshFrame {
    FreshFrame() { resetFrameState(); }
};
