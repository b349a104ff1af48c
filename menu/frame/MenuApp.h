// menuapp's start-up: options, the one connection, every app's init, the
// frame's dispatchers, the event loop.
#pragma once

class QvifConnection;

// main: returns 1 when the loop ends or no engine answers; exits with 1
// after the usage text.
int runMenuApp(int argc, char** argv);

// Every registered app's init in table order, with current set to its index.
void initApps(int argc, char** argv);

// The page-event router, the broadcast dispatchers, the key-event router
// and the 30 ms timer fan-out, in that order.
void installDispatchers(QvifConnection& connection);
