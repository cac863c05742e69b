#pragma once
// The few X calls the timing benchmarks need, loaded from the system's X libraries at run
// time: XTest to press the pointer button as a finger would, XInput 2 raw events to see when
// the X server hands a press to its clients, and MIT-SHM to read a piece of the screen's
// framebuffer without copying it through the socket. Each thread opens its own connection.

#include "benchsupport.h"

#include <dlfcn.h>

// The station has its own Font; Xlib's is renamed while its headers are read.
#define Font XlibFont
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>
#undef Font

namespace bench {

class XLibrary {
public:
    // For a benchmark named `what`: true when there is an X display and the libraries are
    // here; otherwise prints why the benchmark is skipped.
    bool loadForBenchmark(const QString& what) {
        const char* problem = nullptr;
        if (qEnvironmentVariableIsEmpty("DISPLAY")) {
            print(QStringLiteral("%1: skipped, no X display (run it through ./do bench, which starts Xvfb, or set "
                                 "DISPLAY)")
                      .arg(what));
            return false;
        }
        if (!load(problem)) {
            print(QStringLiteral("%1: skipped, %2").arg(what, QString::fromUtf8(problem)));
            return false;
        }
        initThreads();
        return true;
    }

    // Loads the libraries; `problem` says what is missing when it returns false.
    bool load(const char*& problem) {
        x11_ = dlopen("libX11.so.6", RTLD_NOW | RTLD_GLOBAL);
        xtst_ = dlopen("libXtst.so.6", RTLD_NOW);
        xi_ = dlopen("libXi.so.6", RTLD_NOW);
        xext_ = dlopen("libXext.so.6", RTLD_NOW);
        if (!x11_ || !xtst_ || !xi_ || !xext_) {
            problem = "the X libraries libX11, libXtst, libXi and libXext are needed (Debian: libx11-6 libxtst6 "
                      "libxi6 libxext6)";
            return false;
        }
        initThreads = sym<decltype(&::XInitThreads)>(x11_, "XInitThreads");
        openDisplay = sym<decltype(&::XOpenDisplay)>(x11_, "XOpenDisplay");
        closeDisplay = sym<decltype(&::XCloseDisplay)>(x11_, "XCloseDisplay");
        flush = sym<decltype(&::XFlush)>(x11_, "XFlush");
        sync = sym<decltype(&::XSync)>(x11_, "XSync");
        pending = sym<decltype(&::XPending)>(x11_, "XPending");
        nextEvent = sym<decltype(&::XNextEvent)>(x11_, "XNextEvent");
        getEventData = sym<decltype(&::XGetEventData)>(x11_, "XGetEventData");
        freeEventData = sym<decltype(&::XFreeEventData)>(x11_, "XFreeEventData");
        queryExtension = sym<decltype(&::XQueryExtension)>(x11_, "XQueryExtension");
        connectionNumber = sym<decltype(&::XConnectionNumber)>(x11_, "XConnectionNumber");
        defaultRootWindow = sym<decltype(&::XDefaultRootWindow)>(x11_, "XDefaultRootWindow");
        fakeMotion = sym<decltype(&::XTestFakeMotionEvent)>(xtst_, "XTestFakeMotionEvent");
        fakeButton = sym<decltype(&::XTestFakeButtonEvent)>(xtst_, "XTestFakeButtonEvent");
        selectEvents = sym<decltype(&::XISelectEvents)>(xi_, "XISelectEvents");
        queryVersion = sym<decltype(&::XIQueryVersion)>(xi_, "XIQueryVersion");
        defaultScreen = sym<decltype(&::XDefaultScreen)>(x11_, "XDefaultScreen");
        defaultVisual = sym<decltype(&::XDefaultVisual)>(x11_, "XDefaultVisual");
        defaultDepth = sym<decltype(&::XDefaultDepth)>(x11_, "XDefaultDepth");
        shmQueryExtension = sym<decltype(&::XShmQueryExtension)>(xext_, "XShmQueryExtension");
        shmCreateImage = sym<decltype(&::XShmCreateImage)>(xext_, "XShmCreateImage");
        shmAttach = sym<decltype(&::XShmAttach)>(xext_, "XShmAttach");
        shmDetach = sym<decltype(&::XShmDetach)>(xext_, "XShmDetach");
        shmGetImage = sym<decltype(&::XShmGetImage)>(xext_, "XShmGetImage");
        if (!ok_) problem = "the X libraries lack a function this benchmark uses";
        return ok_;
    }

    decltype(&::XInitThreads) initThreads = nullptr;
    decltype(&::XOpenDisplay) openDisplay = nullptr;
    decltype(&::XCloseDisplay) closeDisplay = nullptr;
    decltype(&::XFlush) flush = nullptr;
    decltype(&::XSync) sync = nullptr;
    decltype(&::XPending) pending = nullptr;
    decltype(&::XNextEvent) nextEvent = nullptr;
    decltype(&::XGetEventData) getEventData = nullptr;
    decltype(&::XFreeEventData) freeEventData = nullptr;
    decltype(&::XQueryExtension) queryExtension = nullptr;
    decltype(&::XConnectionNumber) connectionNumber = nullptr;
    decltype(&::XDefaultRootWindow) defaultRootWindow = nullptr;
    decltype(&::XTestFakeMotionEvent) fakeMotion = nullptr;
    decltype(&::XTestFakeButtonEvent) fakeButton = nullptr;
    decltype(&::XISelectEvents) selectEvents = nullptr;
    decltype(&::XIQueryVersion) queryVersion = nullptr;
    decltype(&::XDefaultScreen) defaultScreen = nullptr;
    decltype(&::XDefaultVisual) defaultVisual = nullptr;
    decltype(&::XDefaultDepth) defaultDepth = nullptr;
    decltype(&::XShmQueryExtension) shmQueryExtension = nullptr;
    decltype(&::XShmCreateImage) shmCreateImage = nullptr;
    decltype(&::XShmAttach) shmAttach = nullptr;
    decltype(&::XShmDetach) shmDetach = nullptr;
    decltype(&::XShmGetImage) shmGetImage = nullptr;

private:
    template <class F>
    F sym(void* lib, const char* name) {
        auto f = reinterpret_cast<F>(dlsym(lib, name));
        if (!f) ok_ = false;
        return f;
    }
    void* x11_ = nullptr;
    void* xtst_ = nullptr;
    void* xi_ = nullptr;
    void* xext_ = nullptr;
    bool ok_ = true;
};

}  // namespace bench

// Xlib's macros that clash with Qt's names.
#undef None
#undef Bool
#undef Status
#undef KeyPress
#undef KeyRelease
#undef FocusIn
#undef FocusOut
#undef Expose
#undef Unsorted
#undef CursorShape
#undef Always
#undef Success
#undef GrayScale
#undef FontChange
