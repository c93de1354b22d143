// A stand-in plug-in module for the tests of qvnplay's message boxes: it registers
// video/qvn, and every 100 ms of the clock paints its window in the next of a run of
// colours and reports "frame N" as the real plug-in does, so that the trace shows whether
// the animation goes on. At tick QVN_TEST_BOX_AT (default 5) it shows one box with the
// exclamation icon, from inside its timer, as the real plug-in's reports do: caption
// "Warning" or, with QVN_TEST_BOX=fatal, "Fatal", after which it stops as ReportFatal does.
// The real plug-in has no input that reaches a fatal report, and holds its frames while
// its own boxes are open, so these two things are shown with this one.
#include "platform/kernel/debug_output.h"
#include "platform/kernel/termination.h"
#include "platform/windows.h"
#include "src/plugin/npapi.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr win::UINT kTimerId = 7;
constexpr win::UINT kTickMilliseconds = 100;

win::HWND movieWindow;
int ticks = 0;
bool boxShown = false;

int BoxTick() {
    const char* at = std::getenv("QVN_TEST_BOX_AT");
    return at && *at ? std::atoi(at) : 5;
}

bool FatalBox() {
    const char* kind = std::getenv("QVN_TEST_BOX");
    return kind && std::strcmp(kind, "fatal") == 0;
}

void Tick(win::HWND window, win::UINT, win::UINT, win::DWORD) {
    ++ticks;
    static const win::COLORREF colours[] = {win::RGB(200, 40, 40), win::RGB(40, 160, 40),
                                            win::RGB(40, 40, 200), win::RGB(200, 200, 40)};
    win::RECT client;
    win::GetClientRect(window, &client);
    win::HDC dc = win::GetDC(window);
    win::HBRUSH brush = win::CreateSolidBrush(colours[ticks % 4]);
    win::FillRect(dc, &client, brush);
    win::DeleteObject(brush);
    win::ReleaseDC(window, dc);
    char text[64];
    std::snprintf(text, sizeof text, "frame %d hwnd %x", ticks, window.value);
    win::OutputDebugString(text);
    if (ticks == BoxTick() && !boxShown) {
        boxShown = true;
        const bool fatal = FatalBox();
        win::MessageBox(win::HWND(), fatal ? "Test stop." : "Test warning.",
                        fatal ? "Fatal" : "Warning", win::MB_OK | win::MB_ICONEXCLAMATION);
        if (fatal) {
            win::AbnormalTermination();
        }
    }
}

NPError New(NPMIMEType, NPP, uint16_t, int16_t, char*[], char*[], NPSavedData*) {
    return NPERR_NO_ERROR;
}

NPError Destroy(NPP, NPSavedData**) {
    if (movieWindow) {
        win::KillTimer(movieWindow, kTimerId);
        movieWindow = win::HWND();
    }
    return NPERR_NO_ERROR;
}

NPError SetWindow(NPP, NPWindow* window) {
    if (window && window->window && !movieWindow) {
        movieWindow = window->window;
        win::SetTimer(movieWindow, kTimerId, kTickMilliseconds, Tick);
    }
    return NPERR_NO_ERROR;
}

NPError NewStream(NPP, NPMIMEType, NPStream*, NPBool, uint16_t* streamType) {
    *streamType = NP_NORMAL;
    return NPERR_NO_ERROR;
}

NPError DestroyStream(NPP, NPStream*, NPReason) {
    return NPERR_NO_ERROR;
}

void AsFile(NPP, NPStream*, const char*) {}

int32_t WriteReady(NPP, NPStream*) {
    return 0x10000;
}

int32_t Write(NPP, NPStream*, int32_t, int32_t length, void*) {
    return length;
}

void Print(NPP, NPPrint*) {}

} // namespace

extern "C" {

__attribute__((visibility("default"))) NPError NP_GETENTRYPOINTS(NPPluginFuncs* functions) {
    if (!functions) {
        return NPERR_INVALID_FUNCTABLE_ERROR;
    }
    functions->version = (NP_VERSION_MAJOR << 8) | NP_VERSION_MINOR;
    functions->newp = New;
    functions->destroy = Destroy;
    functions->setwindow = SetWindow;
    functions->newstream = NewStream;
    functions->destroystream = DestroyStream;
    functions->asfile = AsFile;
    functions->writeready = WriteReady;
    functions->write = Write;
    functions->print = Print;
    functions->event = nullptr;
    return NPERR_NO_ERROR;
}

__attribute__((visibility("default"))) NPError NP_INITIALIZE(NPNetscapeFuncs*) {
    return NPERR_NO_ERROR;
}

__attribute__((visibility("default"))) NPError NP_SHUTDOWN() {
    return NPERR_NO_ERROR;
}

__attribute__((visibility("default"))) const char* NP_GetMIMEDescription() {
    return "video/qvn:qvn:qvnplay test plug-in";
}
}
