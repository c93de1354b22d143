/*
 * Hosts a browser plug-in in a simulated window system, one session per process at a time. Start
 * builds a session and Begin installs the platform, window classes, observers and message sources
 * before it exchanges function tables with the plug-in. Embed or Play then creates instances on
 * pages, and Run or Pump turns the message loop: DoDueWork closes pages, releases held keys and
 * delivers stream data, and Handle dispatches what the queue yields. Plug-in calls go through
 * CallPlugin, which turns a SessionTerminated exception into a lasting terminated state. The
 * destructor undoes Begin in an order that keeps the module loaded until the last window is gone.
 */
#include "host/browser.h"

#include "host/movie_size.h"
#include "platform/kernel/debug_output.h"
#include "platform/mmsystem/mci_service.h"
#include "platform/user/input.h"
#include "platform/user/reset.h"
#include "platform/user/user_observers.h"
#include "platform/windows.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <optional>
#include <string_view>

namespace qvn::host {
namespace {

// Used where neither the options nor the movie's bytes nor a page of fixed size give one.
constexpr win::SIZE DefaultMovieSize{640, 480};
// Pixels between instances placed side by side: one ending at x = 640 puts the next at 650.
constexpr int InstanceGap = 10;
// The plug-in's movie timer, as the trace reports it.
constexpr win::UINT MovieTimerId = 1000;
// Marks the thread message by which the loop is woken for work of its own.
constexpr win::LPARAM WakeMarker = 0x71766E;
// The major version is in the high byte and the minor in the low one, so this is 0.9, the number
// 9.
constexpr uint16_t BrowserVersion = (0 << 8) | 9;
// The colours of the page and of a plug-in window before the plug-in draws in it.
constexpr win::COLORREF PageColour = win::RGB(255, 255, 255);
constexpr win::COLORREF PluginWindowColour = win::RGB(192, 192, 192);

// The functions handed to the plug-in are plain C functions without a session argument, so they
// find the session here. It is set first in Begin and cleared last in the destructor, and while it
// is set Start refuses a second session.
Browser* activeSession = nullptr;
// Blocks given out by BrowserMemAlloc and not yet returned through BrowserMemFree. Nothing resets
// it between sessions, so compare two readings rather than expect zero.
int liveAllocations = 0;

// Signed distance between two tick counts, negative when the second is earlier. The unsigned
// subtraction keeps it right when the counter wraps: from 0xFFFFFFF0 to 0x10 gives 32, not a huge
// negative number. It holds for distances below 2^31 ms, about 24 days.
int32_t TicksUntil(win::DWORD from, win::DWORD to) {
    return static_cast<int32_t>(to - from);
}

bool IsKeyMessage(win::UINT message) {
    return message >= win::WM_KEYFIRST && message <= win::WM_KEYLAST;
}

// A null message to no window could come from elsewhere, so the marker in lParam must match as
// well.
bool IsWake(const win::MSG& message) {
    return message.message == win::WM_NULL && !message.hwnd && message.lParam == WakeMarker;
}

// The system's 8-bit text (the Windows Latin-1 code page) as UTF-8, for the trace.
std::string Utf8FromLatin1(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            out += c;
        } else {
            // A byte from 0x80 up becomes two: 0xE9 gives 0xC0 | 3 = 0xC3 and 0x80 | 0x29 = 0xA9.
            out += static_cast<char>(0xC0 | (byte >> 6));
            out += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return out;
}

// The browser's services: a browser without fetching, posting or streams of the plug-in's
// own answers their calls with failures; memory and the status line are real.
NPError BrowserGetURL(NPP, const char*, const char*) {
    return NPERR_GENERIC_ERROR;
}
NPError BrowserPostURL(NPP, const char*, const char*, uint32_t, const char*, NPBool) {
    return NPERR_GENERIC_ERROR;
}
NPError BrowserRequestRead(NPStream*, NPByteRange*) {
    return NPERR_GENERIC_ERROR;
}
NPError BrowserNewStream(NPP, NPMIMEType, const char*, NPStream**) {
    return NPERR_GENERIC_ERROR;
}
int32_t BrowserWrite(NPP, NPStream*, int32_t, void*) {
    return -1;
}
// A null message, or one that arrives outside a session, is dropped.
void BrowserStatus(NPP, const char* message) {
    if (activeSession && message) {
        activeSession->GetTrace().Record("status", {{"text", Utf8FromLatin1(message)}});
    }
}
const char* BrowserUserAgent(NPP) {
    return "qvn-host/1.0";
}
void* BrowserMemAlloc(uint32_t size) {
    // malloc(0) may return null, which the plug-in would take for exhausted memory, so an empty
    // request gets one byte.
    void* memory = std::malloc(size > 0 ? size : 1);
    if (memory) {
        ++liveAllocations;
    }
    return memory;
}
void BrowserMemFree(void* memory) {
    // A null pointer must not reach the count, or it would fall below the number of live blocks.
    if (memory) {
        --liveAllocations;
        std::free(memory);
    }
}
uint32_t BrowserMemFlush(uint32_t) {
    return 0;
}
void BrowserReloadPlugins(NPBool) {}

// The browser's own procedure of the windows it lends: everything has default processing
// (painting the class background, the class cursor).
win::LRESULT PluginWindowProcedure(win::HWND window, win::UINT message, win::WPARAM wParam,
                                   win::LPARAM lParam) {
    return win::DefWindowProc(window, message, wParam, lParam);
}

} // namespace

// ---------------------------------------------------------------------------------------
// Message sources of the session.

// Wakes the loop when work of the session falls due: deliveries, the end of a run, pages
// to close. The work itself is done by the loop at its outermost level.
class Browser::Wakeup final : public win::MessageSource {
public:
    explicit Wakeup(Browser& browser) : browser(browser) {}

    void Poll() override {
        // At most one wake is in the queue at a time. Without this flag each poll would post
        // another while the same work is still waiting; DoDueWork clears it.
        if (posted) {
            return;
        }
        std::optional<win::DWORD> next = browser.NextWorkTime();
        if (next && TicksUntil(win::GetTickCount(), *next) <= 0) {
            // The flag follows the result of the post, so a failed post is tried again at the next
            // poll.
            posted = win::PostMessage(nullptr, win::WM_NULL, 0, WakeMarker) != 0;
        }
    }

    // Reports future times only; work already due is announced by the message that Poll posts.
    std::optional<win::DWORD> NextDueTime() override {
        std::optional<win::DWORD> next = browser.NextWorkTime();
        if (next && TicksUntil(win::GetTickCount(), *next) > 0) {
            return next;
        }
        return std::nullopt;
    }

    bool posted = false;

private:
    Browser& browser;
};

// Delivers scripted input through the platform's input at its times.
class Browser::ScriptedInput final : public win::MessageSource {
public:
    explicit ScriptedInput(Browser& browser) : browser(browser) {}

    // Times count from the start of the session. The sort is stable, so a key and a click both set
    // for 500 ms are delivered in the order they were added.
    void Add(const std::vector<InputEvent>& added) {
        events.insert(events.end(), added.begin(), added.end());
        std::stable_sort(events.begin(), events.end(),
                         [](const InputEvent& a, const InputEvent& b) { return a.time < b.time; });
    }
    bool IsEmpty() const { return events.empty(); }

    void Poll() override {
        while (!events.empty() && TicksUntil(browser.Elapsed(), events.front().time) <= 0) {
            // The event is copied and removed before delivery, so a poll nested inside the
            // delivery cannot deliver it twice.
            InputEvent event = events.front();
            events.pop_front();
            Deliver(event);
        }
    }

    std::optional<win::DWORD> NextDueTime() override {
        if (events.empty()) {
            return std::nullopt;
        }
        // Turns session time into an absolute tick: with a start at tick 10000, an event at 250 is
        // due at 10250.
        return browser.start + events.front().time;
    }

private:
    // Sends one event through the platform's input and records it. An event is recorded as dropped
    // when its instance is unknown or destroyed, or when a click or move has no window to land in.
    // A key or a close needs no plug-in window.
    void Deliver(const InputEvent& event) {
        using Action = InputEvent::Action;
        // Indexed by the numeric value of Action, so the order of the names must follow that of
        // the enumeration.
        static constexpr const char* kNames[] = {"click", "move", "key", "close"};
        TraceEvent fields{{"action", kNames[static_cast<int>(event.action)]},
                          {"instance", event.instance}};
        Instance* instance = browser.FindInstance(event.instance);
        const bool aimed = event.action == Action::Click || event.action == Action::Move;
        if (!instance || instance->IsDestroyed() || (aimed && !win::IsWindow(instance->Window()))) {
            fields["dropped"] = true;
            browser.trace.Record("input", fields);
            return;
        }
        win::POINT point;
        if (aimed) {
            const win::RECT rect = instance->WindowRect();
            // Without a given point the middle of the window is used: (320, 240) for a window of
            // 640 by 480.
            point = event.point.value_or(
                win::POINT{(rect.right - rect.left) / 2, (rect.bottom - rect.top) / 2});
            fields["x"] = point.x;
            fields["y"] = point.y;
            // The input layer takes screen coordinates, while the trace has already recorded the
            // position relative to the plug-in's window. Converting earlier would make the trace
            // depend on where the window stands.
            win::ClientToScreen(instance->Window(), &point);
        }
        switch (event.action) {
        case Action::Click:
            win::input::MouseButton(win::input::Button::Left, win::input::Transition::Down, point);
            win::input::MouseButton(win::input::Button::Left, win::input::Transition::Up, point);
            break;
        case Action::Move:
            win::input::MouseMove(point);
            break;
        case Action::Key:
            fields["key"] = event.keyName;
            win::input::Key(event.virtualKey, win::input::Transition::Down);
            win::input::Key(event.virtualKey, win::input::Transition::Up);
            break;
        case Action::Close:
            win::input::Close(instance->OwnerPage().Window());
            break;
        }
        browser.trace.Record("input", fields);
    }

    Browser& browser;
    std::deque<InputEvent> events;
};

// Records every message box in the trace, then lets the configured presenter show it, or,
// for a box of the sound layer when those are quiet, writes it to the box log and answers
// OK at once.
class Browser::TracingPresenter final : public win::MessageBoxPresenter {
public:
    TracingPresenter(Trace& trace, win::MessageBoxPresenter& shown, const HostConfig& config)
        : trace(trace), shown(shown), soundBoxes(config.soundBoxes), quietLog(config.quietBoxLog) {}

    int Present(const win::MessageBoxRequest& request, win::ModalLoop& loop) override {
        // The setting is tested first because IsSoundLayerBox forgets the failed command when it
        // matches.
        const bool quiet = soundBoxes == SoundBoxes::Quiet && IsSoundLayerBox(request);
        TraceEvent fields{{"caption", Utf8FromLatin1(request.caption)},
                          {"text", Utf8FromLatin1(request.text)}};
        if (quiet) {
            fields["quiet"] = true;
        }
        trace.Record("box", fields);
        if (!quiet) {
            return shown.Present(request, loop);
        }
        if (quietLog) {
            quietLog(request);
        } else {
            std::string text = request.text;
            // Line breaks become spaces so that a box takes one line of the error output.
            std::replace(text.begin(), text.end(), '\n', ' ');
            std::fprintf(stderr, "%s: %s\n", request.caption.c_str(), text.c_str());
        }
        return win::IDOK;
    }

    // Every command the plug-in sends passes here, so the one a box may report is known.
    void OnCommand(const win::mci::CommandRecord& record) {
        // A success forgets the earlier failure, so a later box that happens to carry the old text
        // is shown normally.
        if (record.result == 0) {
            failedCommand.reset();
            return;
        }
        char errorText[256] = {};
        win::mciGetErrorString(record.result, errorText, sizeof errorText);
        // The form in which a box opens: a failed command "play x" is kept as "play x:" and a line
        // break.
        failedCommand = record.command + ":\n";
        failedError = errorText;
    }

private:
    // The text is the command that has just failed, ":\n", and that command's error text
    // as far as the sound layer's buffer held it. Each failed command has one such box.
    bool IsSoundLayerBox(const win::MessageBoxRequest& request) {
        if (!failedCommand || !request.text.starts_with(*failedCommand)) {
            return false;
        }
        const std::string_view error = std::string_view(request.text).substr(failedCommand->size());
        // The test runs from the full error to the box's text, because the box may hold a
        // shortened copy. For the error "device not open", a box ending in "device not" matches;
        // one with no error text, or with other words after it, does not.
        if (error.empty() || !std::string_view(failedError).starts_with(error)) {
            return false;
        }
        // Spent by the first match, so a second box with the same text is not silenced.
        failedCommand.reset();
        return true;
    }

    Trace& trace;
    win::MessageBoxPresenter& shown;
    SoundBoxes soundBoxes;
    std::function<void(const win::MessageBoxRequest&)> quietLog;
    // Empty when the last command succeeded or its box has already been matched.
    std::optional<std::string> failedCommand;
    std::string failedError;
};

// ---------------------------------------------------------------------------------------
// The session.

int Browser::LiveAllocations() {
    return liveAllocations;
}

Browser::Browser(const HostConfig& config) : trace(config.trace) {}

// Returns null on failure and, if error is not null, may leave a reason there. The module is taken
// over in any case.
std::unique_ptr<Browser> Browser::Start(const HostConfig& config, PluginModule module,
                                        std::string* error) {
    if (activeSession) {
        if (error) {
            *error = "another browser session is running";
        }
        return nullptr;
    }
    if (!module.IsValid()) {
        if (error) {
            *error = "the plug-in module has no entry points";
        }
        return nullptr;
    }
    std::unique_ptr<Browser> browser(new Browser(config));
    // When Begin fails part way, the destructor of this object takes down whatever had been set
    // up, guided by begun, initialized and the pointers that are set.
    if (!browser->Begin(config, std::move(module), error)) {
        return nullptr;
    }
    return browser;
}

bool Browser::Begin(const HostConfig& config, PluginModule plugin, std::string* error) {
    // Set before anything can fail, because the destructor cleans up only for the session named
    // here.
    activeSession = this;
    if (!platform.Install(config, error)) {
        return false;
    }
    // From here on the destructor must take down windows, observers and brushes; before this point
    // only the session slot is given back.
    begun = true;
    // The zero of the session's clock: trace times and scripted input count from here.
    start = win::GetTickCount();
    trace.SetOrigin(start);

    pageBrush = win::CreateSolidBrush(PageColour);
    pluginWindowBrush = win::CreateSolidBrush(PluginWindowColour);
    win::WNDCLASS pageClass;
    pageClass.lpfnWndProc = Page::Procedure;
    pageClass.lpszClassName = PageWindowClass;
    pageClass.hCursor = win::LoadCursor(nullptr, win::IDC_ARROW);
    pageClass.hbrBackground = pageBrush;
    const bool pageRegistered = win::RegisterClass(&pageClass) != 0;
    win::WNDCLASS pluginClass;
    pluginClass.lpfnWndProc = PluginWindowProcedure;
    pluginClass.lpszClassName = PluginWindowClass;
    pluginClass.hCursor = win::LoadCursor(nullptr, win::IDC_ARROW);
    pluginClass.hbrBackground = pluginWindowBrush;
    if (!pageRegistered || !win::RegisterClass(&pluginClass)) {
        if (error) {
            *error = "the browser's window classes are taken";
        }
        return false;
    }

    // Wraps the platform's own presenter, which still shows the boxes that are not silenced.
    presenter = std::make_unique<TracingPresenter>(trace, platform.Presenter(), config);
    win::SetMessageBoxPresenter(presenter.get());
    win::mci::SetCommandObserver([this](const win::mci::CommandRecord& record) {
        // The presenter has to learn of a failure before a box about it is presented, or it could
        // not recognise that box.
        presenter->OnCommand(record);
        TraceEvent fields{{"cmd", Utf8FromLatin1(record.command)}};
        if (record.result != 0) {
            fields["error"] = record.result;
        }
        trace.Record("mci", fields);
    });
    win::SetDebugOutputObserver([this](const char* text) { OnDebugOutput(text); });
    win::SetMemoryRefusalObserver([this](std::size_t bytes, const char* what) {
        trace.Record("refused", {{"what", what}, {"bytes", bytes}});
    });
    win::SetCursorObserver([this](win::HCURSOR cursor) {
        trace.Record("cursor", {{"id", win::CursorResourceId(cursor)}});
    });
    win::SetTimerObserver([this](win::HWND window, win::UINT id, win::TimerChange change) {
        OnTimerChange(window, id, change == win::TimerChange::Started);
    });
    wakeup = std::make_unique<Wakeup>(*this);
    scriptedInput = std::make_unique<ScriptedInput>(*this);
    win::AddMessageSource(wakeup.get());
    win::AddMessageSource(scriptedInput.get());

    module = std::move(plugin);
    browserFuncs.size = sizeof browserFuncs;
    browserFuncs.version = BrowserVersion;
    browserFuncs.geturl = BrowserGetURL;
    browserFuncs.posturl = BrowserPostURL;
    browserFuncs.requestread = BrowserRequestRead;
    browserFuncs.newstream = BrowserNewStream;
    browserFuncs.write = BrowserWrite;
    browserFuncs.destroystream = DestroyStreamService;
    browserFuncs.status = BrowserStatus;
    browserFuncs.uagent = BrowserUserAgent;
    browserFuncs.memalloc = BrowserMemAlloc;
    browserFuncs.memfree = BrowserMemFree;
    browserFuncs.memflush = BrowserMemFlush;
    browserFuncs.reloadplugins = BrowserReloadPlugins;
    // Cleared first, so that an operation the plug-in does not fill in stays null and is caught by
    // the check below.
    pluginFuncs = NPPluginFuncs{};
    pluginFuncs.size = sizeof pluginFuncs;

    const PluginEntryPoints& entry = module.EntryPoints();
    // Starts as a failure, so a call that is cut short by a fatal stop never reads as success.
    NPError result = NPERR_GENERIC_ERROR;
    if (!CallPlugin([&] { result = entry.getEntryPoints(&pluginFuncs); }) ||
        result != NPERR_NO_ERROR) {
        if (error) {
            *error = "the plug-in refused its function table (" + std::to_string(result) + ")";
        }
        return false;
    }
    // Instances are created and destroyed through these pointers without another check, so a gap
    // must end the session here.
    if (!pluginFuncs.newp || !pluginFuncs.destroy || !pluginFuncs.setwindow ||
        !pluginFuncs.newstream || !pluginFuncs.destroystream || !pluginFuncs.writeready ||
        !pluginFuncs.write) {
        if (error) {
            *error = "the plug-in left operations of its function table empty";
        }
        return false;
    }
    if (!CallPlugin([&] { result = entry.initialize(&browserFuncs); })) {
        return false;
    }
    // Set before the result is examined: a plug-in that was called but refused the table is still
    // shut down by the destructor.
    initialized = true;
    if (result != NPERR_NO_ERROR) {
        if (error) {
            *error =
                "the plug-in refused the browser's function table (" + std::to_string(result) + ")";
        }
        return false;
    }
    trace.Record("plugin", {{"state", "loaded"}});
    return true;
}

// Ends the session in one of three ways: only the slot is freed if the platform was never
// installed, a healthy plug-in is closed in order, and one that stopped fatally is destroyed with
// its exceptions caught.
Browser::~Browser() {
    if (activeSession != this) {
        return;
    }
    if (!begun) {
        activeSession = nullptr;
        return;
    }
    if (!terminated) {
        // Pages go before instances, and shutdown comes last, when no instance should be left. If
        // the plug-in stops fatally on the way, CallPlugin skips the calls that follow.
        for (auto& page : pages) {
            page->Close();
        }
        for (auto& instance : instances) {
            instance->Destroy();
        }
        if (initialized) {
            CallPlugin([&] { module.EntryPoints().shutdown(); });
        }
    } else {
        // The plug-in stopped fatally, which ends only this session: its instances are
        // destroyed all the same, so that what they hold is given back, and another fatal
        // stop on the way is let pass.
        for (auto& instance : instances) {
            // CallPlugin refuses to call after a fatal stop, so destroy is called directly here,
            // and only for instances whose creation succeeded.
            if (!instance->destroyed && instance->newResult == NPERR_NO_ERROR) {
                // Marked before the call, so that the instance already counts as destroyed even if
                // destroy throws.
                instance->destroyed = true;
                try {
                    pluginFuncs.destroy(&instance->handle, nullptr);
                } catch (const SessionTerminated&) {
                }
            }
        }
        try {
            module.EntryPoints().shutdown();
        } catch (const SessionTerminated&) {
        }
    }
    // Both sources are created together in Begin, so one test covers the two.
    if (wakeup) {
        win::RemoveMessageSource(wakeup.get());
        win::RemoveMessageSource(scriptedInput.get());
    }
    // The observers capture this session, so they are removed before the teardown below can
    // trigger them and before its members are gone.
    win::SetTimerObserver(nullptr);
    win::SetCursorObserver(nullptr);
    win::SetDebugOutputObserver(nullptr);
    win::SetMemoryRefusalObserver(nullptr);
    win::mci::SetCommandObserver(nullptr);
    // Windows of the plug-in that are left (after a fatal stop) hear their destruction
    // while the module is still loaded.
    win::mci::CloseAllDevices();
    win::ResetWindowSystem();
    // A window class can be unregistered only once its windows are gone, and the brushes are
    // deleted only after the classes that paint with them.
    win::UnregisterClass(PageWindowClass, nullptr);
    win::UnregisterClass(PluginWindowClass, nullptr);
    win::DeleteObject(pageBrush);
    win::DeleteObject(pluginWindowBrush);
    if (presenter) {
        // Puts the platform's presenter back, since the wrapper is destroyed with this session.
        win::SetMessageBoxPresenter(&platform.Presenter());
    }
    trace.Flush();
    // Released while the session is still registered, so a service call made during unloading
    // would still find it. Only after that may another session start.
    module = PluginModule();
    activeSession = nullptr;
}

void Browser::MarkTerminated() {
    terminated = true;
    trace.Record("plugin", {{"state", "terminated"}});
}

// Returns false if the plug-in was not called or stopped fatally during the call. The call's own
// result travels through variables the function captures, and exceptions other than
// SessionTerminated pass through.
bool Browser::CallPlugin(const std::function<void()>& call) {
    if (terminated) {
        return false;
    }
    try {
        call();
        return true;
    } catch (const SessionTerminated&) {
        MarkTerminated();
        return false;
    }
}

// The instance argument is ignored. Each instance is asked in turn until one accepts the stream as
// its own; a null or unknown stream is an error.
NPError Browser::DestroyStreamService(NPP, NPStream* stream, NPReason reason) {
    if (!activeSession || !stream) {
        return NPERR_GENERIC_ERROR;
    }
    for (const auto& instance : activeSession->instances) {
        if (instance->CancelStream(stream, reason)) {
            return NPERR_NO_ERROR;
        }
    }
    return NPERR_GENERIC_ERROR;
}

win::DWORD Browser::Now() const {
    return win::GetTickCount();
}

win::DWORD Browser::Elapsed() const {
    return win::GetTickCount() - start;
}

Page& Browser::OpenPage(const PageOptions& options) {
    // Pages are held by pointer, so the returned reference stays valid when more pages are opened.
    pages.push_back(std::unique_ptr<Page>(new Page(*this, options)));
    trace.Record("page", {{"state", "open"}});
    return *pages.back();
}

// Places the instance, creates its window and then the plug-in's instance. The object is returned
// even if the plug-in refuses, so callers read newResult to learn the outcome.
Instance& Browser::Embed(Page& page, const InstanceOptions& options) {
    const int number = nextInstanceNumber++;
    instances.push_back(std::unique_ptr<Instance>(new Instance(*this, page, number, options.mode)));
    Instance& instance = *instances.back();
    page.instances.push_back(&instance);

    win::RECT rect;
    if (options.mode == NP_FULL) {
        const win::SIZE pageSize = page.ClientSize();
        // The size asked for comes first, then that of a fixed page, then the default.
        const win::SIZE size = options.size.value_or(page.fixedSize ? pageSize : DefaultMovieSize);
        const win::POINT position = options.position.value_or(win::POINT{0, 0});
        rect = win::RECT{position.x, position.y, position.x + size.cx, position.y + size.cy};
    } else {
        const win::SIZE size = options.size.value_or(DefaultMovieSize);
        win::POINT position{0, 0};
        for (Instance* other : page.instances) {
            if (other != &instance) {
                // Lines instances up in a row: after neighbours ending at x = 640 and x = 970 the
                // next starts at 980. The first starts at 0, and a position given in the options
                // overrides this.
                position.x = std::max<win::LONG>(position.x, other->rect.right + InstanceGap);
            }
        }
        position = options.position.value_or(position);
        rect = win::RECT{position.x, position.y, position.x + size.cx, position.y + size.cy};
    }
    page.GrowToHold(rect);
    instance.MakeWindow(rect);
    // The page is laid out and painted before the plug-in gets its window, so the page's
    // background never covers what the plug-in has drawn.
    win::UpdateWindow(page.Window());

    // The plug-in interface takes pointers to writable characters, hence these local copies. They
    // last only until this function returns.
    std::string mime = QvnMimeType;
    const std::string width = std::to_string(rect.right - rect.left);
    const std::string height = std::to_string(rect.bottom - rect.top);
    char typeName[] = "TYPE";
    char widthName[] = "WIDTH";
    char heightName[] = "HEIGHT";
    std::string typeValue = QvnMimeType;
    std::string widthValue = width;
    std::string heightValue = height;
    char* names[] = {typeName, widthName, heightName};
    char* values[] = {typeValue.data(), widthValue.data(), heightValue.data()};
    CallPlugin([&] {
        // The count 3 must match the length of both arrays.
        instance.newResult = pluginFuncs.newp(mime.data(), &instance.handle, options.mode, 3, names,
                                              values, nullptr);
    });
    trace.Record("instance", {{"instance", number},
                              {"state", "new"},
                              {"mode", options.mode == NP_FULL ? "full" : "embed"},
                              {"result", instance.newResult}});
    if (instance.newResult == NPERR_NO_ERROR && options.lendWindow) {
        instance.LendWindow();
    }
    return instance;
}

Instance& Browser::Play(std::vector<uint8_t> bytes, const DeliveryPlan& plan,
                        InstanceOptions options) {
    Page* page = nullptr;
    for (auto& open : pages) {
        if (!open->IsClosed()) {
            page = open.get();
            break;
        }
    }
    if (!page) {
        page = &OpenPage();
    }
    // In full mode on a page of fixed size the size is left open, so that Embed takes the page's.
    // Otherwise it is read from the movie, which must happen before the bytes are moved into the
    // stream.
    if (!options.size && (options.mode != NP_FULL || !page->fixedSize)) {
        options.size = MovieSize(bytes).value_or(DefaultMovieSize);
    }
    Instance& instance = Embed(*page, options);
    instance.Stream(std::move(bytes), plan);
    return instance;
}

void Browser::ScheduleInput(const std::vector<InputEvent>& events) {
    scriptedInput->Add(events);
}

// Also finds instances already destroyed, so callers that act on one check IsDestroyed.
Instance* Browser::FindInstance(int number) const {
    for (const auto& instance : instances) {
        if (instance->number == number) {
            return instance.get();
        }
    }
    return nullptr;
}

Instance* Browser::InstanceOfWindow(win::HWND window) const {
    // An instance whose window handle is null must not match a null handle.
    if (!window) {
        return nullptr;
    }
    for (const auto& instance : instances) {
        if (instance->window == window) {
            return instance.get();
        }
    }
    return nullptr;
}

void Browser::OnDebugOutput(const char* text) {
    int frame = 0;
    unsigned window = 0;
    // "frame 12 hwnd 1a4" reads two values and names the instance that owns the window; "frame 12"
    // reads one and is traced without an instance. Anything else is recorded as plain text.
    const int read = std::sscanf(text, "frame %d hwnd %x", &frame, &window);
    if (read >= 1) {
        TraceEvent fields = TraceEvent::object();
        if (Instance* instance = read == 2 ? InstanceOfWindow(win::HWND(window)) : nullptr) {
            fields["instance"] = instance->number;
        }
        fields["n"] = frame;
        trace.Record("frame", fields);
        return;
    }
    std::string_view line = text;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
        line.remove_suffix(1);
    }
    trace.Record("debug", {{"text", Utf8FromLatin1(line)}});
}

// Keeps the set of running timers for any window, but traces only the movie timer of an instance,
// and only when its state changes. Restarting a running timer therefore adds no entry.
void Browser::OnTimerChange(win::HWND window, win::UINT id, bool started) {
    const auto key = std::make_pair(window.value, id);
    const bool wasRunning = runningTimers.count(key) != 0;
    if (started) {
        runningTimers.insert(key);
    } else {
        runningTimers.erase(key);
    }
    if (started != wasRunning && id == MovieTimerId) {
        if (Instance* instance = InstanceOfWindow(window)) {
            trace.Record("timer", {{"instance", instance->number}, {"on", started}});
        }
    }
}

// Counts a timer of any id, but only in an instance's own window; timers of other windows do not
// hold back keys.
bool Browser::PluginTimerRunning() const {
    return std::any_of(runningTimers.begin(), runningTimers.end(), [&](const auto& timer) {
        return InstanceOfWindow(win::HWND(timer.first)) != nullptr;
    });
}

// The earliest moment at which the loop has work, or nothing. Times are compared by distance from
// now, so a wrapped tick count still sorts correctly: at 1000, a delivery at 1200 comes before a
// deadline at 1500.
std::optional<win::DWORD> Browser::NextWorkTime() const {
    const win::DWORD now = Now();
    // The deadline counts as work, so a loop waiting in GetMessage wakes when it passes.
    std::optional<win::DWORD> earliest = deadline;
    auto consider = [&](win::DWORD time) {
        if (!earliest || TicksUntil(now, time) < TicksUntil(now, *earliest)) {
            earliest = time;
        }
    };
    for (const auto& page : pages) {
        if (page->closeRequested && !page->closed) {
            consider(now);
        }
    }
    // Held keys are due at once when no plug-in timer is left to release them.
    if (!heldKeys.empty() && !PluginTimerRunning()) {
        consider(now);
    }
    for (const auto& instance : instances) {
        if (std::optional<win::DWORD> next = instance->NextDeliveryTime()) {
            consider(*next);
        }
    }
    return earliest;
}

// Tells whether nothing more would happen by itself: no timers, held keys, scripted input, stream
// deliveries, sounds still to finish, display events or queued messages. A movie that keeps its
// timer running is never quiet.
bool Browser::IsQuiet() const {
    if (!runningTimers.empty() || !heldKeys.empty() || !scriptedInput->IsEmpty()) {
        return false;
    }
    for (const auto& instance : instances) {
        if (instance->NextDeliveryTime()) {
            return false;
        }
    }
    win::DWORD soundEnd = 0;
    if (win::mci::NextCompletionDue(&soundEnd)) {
        return false;
    }
    if (win::HeadlessDisplay* display = platform.OwnDisplay();
        display && display->PendingEvents()) {
        return false;
    }
    win::MSG message;
    // The message is only looked at, not removed, so the loop still receives it.
    return !win::PeekMessage(&message, nullptr, 0, 0, win::PM_NOREMOVE);
}

bool Browser::AllPagesClosed() const {
    // A session without pages does not count as closed; otherwise a run would end before the first
    // page opens.
    return !pages.empty() &&
           std::all_of(pages.begin(), pages.end(), [](const auto& page) { return page->closed; });
}

void Browser::CloseRequestedPages() {
    for (auto& page : pages) {
        if (page->closeRequested && !page->closed) {
            page->Close();
        }
    }
}

void Browser::DoDueWork() {
    // Cleared before the work, so that anything falling due during this pass can post a new wake.
    wakeup->posted = false;
    CloseRequestedPages();
    if (!heldKeys.empty() && !PluginTimerRunning()) {
        // The keys are taken out first, because dispatching them can run code that adds to the
        // held list.
        std::vector<win::MSG> keys = std::move(heldKeys);
        heldKeys.clear();
        for (const win::MSG& key : keys) {
            win::TranslateMessage(&key);
            win::DispatchMessage(&key);
        }
    }
    const win::DWORD now = Now();
    // Goes by index because a delivery may add instances, and stops as soon as the plug-in has
    // stopped fatally.
    for (size_t index = 0; index < instances.size() && !terminated; ++index) {
        instances[index]->DeliverDue(now);
    }
}

// Dispatches one message, but holds keys back while a plug-in timer runs. At the next timer
// message they are posted again in their order, so they lie in the queue while the timer's handler
// runs and it can look for them there. Keys it leaves come back here and are held again, or
// dispatched if the timer has stopped.
void Browser::Handle(const win::MSG& message) {
    if (IsWake(message)) {
        return;
    }
    if (IsKeyMessage(message.message) && PluginTimerRunning()) {
        heldKeys.push_back(message);
        return;
    }
    if (message.message == win::WM_TIMER && InstanceOfWindow(message.hwnd)) {
        for (const win::MSG& key : heldKeys) {
            win::PostMessage(key.hwnd, key.message, key.wParam, key.lParam);
        }
        heldKeys.clear();
    }
    win::TranslateMessage(&message);
    win::DispatchMessage(&message);
}

// Without a time the run has no deadline. Each pass does the due work first, so a delivery due
// exactly at the deadline still happens; closed pages are reported ahead of the deadline, and the
// deadline ahead of idleness.
RunEnd Browser::Run(std::optional<win::DWORD> until, bool untilIdle) {
    if (terminated) {
        return RunEnd::Terminated;
    }
    // Kept in the session rather than locally so that NextWorkTime can see it; otherwise
    // GetMessage could wait past it.
    deadline = until;
    RunEnd end = RunEnd::Idle;
    try {
        for (;;) {
            DoDueWork();
            if (terminated) {
                end = RunEnd::Terminated;
                break;
            }
            if (AllPagesClosed()) {
                end = RunEnd::Closed;
                break;
            }
            if (deadline && TicksUntil(Now(), *deadline) <= 0) {
                end = RunEnd::Deadline;
                break;
            }
            if (untilIdle && IsQuiet()) {
                end = RunEnd::Idle;
                break;
            }
            win::MSG message;
            // GetMessage returns zero for a quit message, which ends the run as idle.
            if (!win::GetMessage(&message, nullptr, 0, 0)) {
                end = RunEnd::Idle;
                break;
            }
            Handle(message);
        }
    } catch (const SessionTerminated&) {
        // Catches a fatal stop thrown while a message was dispatched, which does not pass through
        // CallPlugin.
        MarkTerminated();
        end = RunEnd::Terminated;
    }
    // A deadline left behind would keep waking later calls to Pump.
    deadline.reset();
    trace.Flush();
    return end;
}

// Handles what is waiting and returns without blocking, for a caller with a loop of its own. An
// empty queue, a quit message and the message limit are all reported as idle.
RunEnd Browser::Pump() {
    if (terminated) {
        return RunEnd::Terminated;
    }
    // Bounds one call against a window that keeps posting to itself.
    constexpr int MostMessages = 10000;
    RunEnd end = RunEnd::Idle;
    try {
        // One pass more than the limit: after the 10000th message the due work and the end
        // conditions are looked at once more, but no further message is taken.
        for (int taken = 0; taken <= MostMessages; ++taken) {
            DoDueWork();
            if (terminated) {
                end = RunEnd::Terminated;
                break;
            }
            if (AllPagesClosed()) {
                end = RunEnd::Closed;
                break;
            }
            win::MSG message;
            if (taken == MostMessages ||
                !win::PeekMessage(&message, nullptr, 0, 0, win::PM_REMOVE)) {
                break;
            }
            if (message.message == win::WM_QUIT) {
                break;
            }
            Handle(message);
        }
    } catch (const SessionTerminated&) {
        MarkTerminated();
        end = RunEnd::Terminated;
    }
    trace.Flush();
    return end;
}

// The sum may wrap, which TicksUntil allows for, but the time must stay below 2^31 ms or the
// deadline would seem already past.
RunEnd Browser::RunFor(win::DWORD milliseconds) {
    return Run(Now() + milliseconds, false);
}

// Takes an absolute tick, not session time. A tick already past still gives one pass of due work.
RunEnd Browser::RunUntil(win::DWORD tick) {
    return Run(tick, false);
}

// Returns Idle once the session is quiet, or Deadline if the limit passes first, as it does with a
// movie whose timer never stops.
RunEnd Browser::RunUntilIdle(win::DWORD limit) {
    return Run(Now() + limit, true);
}

} // namespace qvn::host
