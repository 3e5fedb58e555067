#pragma once
// Start-up settings of the web engine; must run before the application object exists.
#include <QByteArray>

// The engine flags for the program: every panel in one renderer process, software
// compositing, and no sandbox only when running as root (the engine refuses to
// start sandboxed then).
// Flags already given by the user are kept.
QByteArray WebEngineChromiumFlags(const QByteArray &existing, bool runningAsRoot);

// The program runs without the engine (the web panels switched off): no OpenGL
// at all, since merely linking the engine makes a GL context at start-up and a
// software GL driver alone costs tens of megabytes. Call before the application
// object exists; a user's own choice of GL integration is kept.
void PrepareWithoutWebEngine();

// Sets the flags in the environment and, before the application object exists,
// the attribute the engine needs and drawing without OpenGL (Qt Quick's software
// renderer, no GL integration; the user's own settings are kept). The engine reads
// the flags when it starts, at the first browser, so a late call (a test that never
// called it) still works.
void PrepareWebEngine();
