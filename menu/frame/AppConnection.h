// The apps' view of the one connection: handlers go into the calling app's
// own table, pages are named by the app's local ids. The calling app is
// AppRegister::current.
#pragma once

#include "AppRegister.h"

class QvifConnection;

class AppConnection {
public:
    AppConnection() = delete;

    static QvifConnection& instance();

    // The one real connection is main's; an app's own connect has nothing
    // left to do.
    static bool connect(const char* appName, const char* host);

    template <HandledKind Kind>
    static void setCallback(RecordHandler<Kind> handler) {
        AppRegister* app = AppRegister::at(AppRegister::current);
        if (app) app->handler<Kind>() = handler;
    }
    // Periods must be positive; another is refused with a message.
    static void setCallback(RecordHandler<QvifTimerEvent> handler, int periodMs);

    static void registerPage(const char* name, int menuId, int localId);
    static void openPage(int localId);
    static void changePage(int localId);

    static void registerGpiInFunction(const char* first, const char* second, int localId);
    static void registerGpiOutFunction(const char* first, const char* second, int localId);
    static void registerUserButtonFunction(const char* first, const char* second, int localId);
    static void setGpiOutFunctionState(int value, int localId);
    static void setUserButtonFunctionState(int value, int localId);
};
