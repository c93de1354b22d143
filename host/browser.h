// The browser stand-in: what the browser did for the plug-in, as a library.
//
// A session loads the plug-in (or takes the one linked into the program), hands it the
// browser's function table, and sets the platform up for it (host_config.h). It opens
// pages, top-level windows of the virtual screen; each embedded animation is a plug-in
// instance with a child window of the page lent to it, of the animation's size (NP_EMBED)
// or covering the page (NP_FULL). A stream per instance carries the animation's bytes to
// the plug-in on the schedule of a DeliveryPlan, and the session's message loop runs the
// thread's messages, the deliveries and the scripted input against the clock: on a virtual
// clock it moves time on to whatever comes next, so a run is deterministic and as fast as
// the machine allows; on the real clock it waits.
//
// Browser calls into the plug-in (NPP_*) are made only from the outermost level of the
// loop, never from inside a message the plug-in is handling, so the plug-in never meets
// the browser from inside its own code: a page closed while a movie's tick or a message box
// runs is closed once the loop is back at the top.
//
// Keys. The plug-in listens for the Escape key only in the message pump of its timer
// ticks. While a plug-in window has a timer running, the loop therefore leaves key
// messages to the next tick: it holds them and posts them again just before it dispatches
// the next timer message of a plug-in window. With no such timer, keys are translated and
// dispatched at once, to nobody's interest.
//
// Only one session can exist at a time: the platform it sets up is the process's.
#pragma once

#include "host/delivery_plan.h"
#include "host/host_config.h"
#include "host/input_script.h"
#include "host/instance.h"
#include "host/page.h"
#include "host/platform_setup.h"
#include "host/plugin_module.h"
#include "host/trace.h"
#include "platform/user/user.h"
#include "src/plugin/npapi.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace qvn::host {

enum class RunEnd {
    Deadline,   // the time asked for was reached
    Idle,       // nothing was left to happen: no timer, stream, sound or input to come
    Closed,     // every page was closed
    Terminated, // the plug-in's fatal stop ended the session
};

class Browser {
public:
    // Sets the platform up, loads nothing itself: the module is given. Null, with the
    // reason, when another session exists, the configuration is refused, or the plug-in
    // refuses the function tables.
    static std::unique_ptr<Browser> Start(const HostConfig& config, PluginModule module,
                                          std::string* error);
    // Destroys the instances that are left, shuts the plug-in down, unloads it, and puts
    // the platform back.
    ~Browser();
    Browser(const Browser&) = delete;
    Browser& operator=(const Browser&) = delete;

    Page& OpenPage(const PageOptions& options = {});
    // NPP_New with the page's window (made at once); NPP_SetWindow unless told not to.
    Instance& Embed(Page& page, const InstanceOptions& options = {});
    // A page (the first one, made if there is none) with one more instance of the
    // animation's size, streaming the bytes on the plan.
    Instance& Play(std::vector<uint8_t> bytes, const DeliveryPlan& plan = {},
                   InstanceOptions options = {});

    // Scripted input, delivered at its times (counted from the session's start).
    void ScheduleInput(const std::vector<InputEvent>& events);

    // The message loop, until the tick count has moved on that many milliseconds, until
    // that tick count, or until nothing is left to happen (at most limit milliseconds).
    RunEnd RunFor(win::DWORD milliseconds);
    RunEnd RunUntil(win::DWORD tick);
    RunEnd RunUntilIdle(win::DWORD limit);
    // For hosts that drive the session from an event loop of their own and cannot wait in
    // it: runs what is due now (deliveries, the messages waiting, due timers) and returns
    // without moving the clock. RunEnd::Idle when that is done.
    RunEnd Pump();

    Trace& GetTrace() { return trace; }
    const Trace& GetTrace() const { return trace; }
    const PlatformSetup& Platform() const { return platform; }
    win::DWORD Now() const;
    // Milliseconds since the session started: the trace's time.
    win::DWORD Elapsed() const;
    const NPPluginFuncs& PluginFuncs() const { return pluginFuncs; }
    const std::vector<std::unique_ptr<Page>>& Pages() const { return pages; }
    // The instance by number, or null.
    Instance* FindInstance(int number) const;
    Instance* InstanceOfWindow(win::HWND window) const;
    bool IsTerminated() const { return terminated; }
    // Memory the plug-in took with NPN_MemAlloc and has not given back.
    static int LiveAllocations();

private:
    friend class Instance;
    friend class Page;
    class Wakeup;
    class ScriptedInput;
    class TracingPresenter;

    explicit Browser(const HostConfig& config);
    bool Begin(const HostConfig& config, PluginModule module, std::string* error);
    RunEnd Run(std::optional<win::DWORD> deadline, bool untilIdle);
    void DoDueWork();
    void Handle(const win::MSG& message);
    // The plug-in's fatal stop has ended the session; the trace records it.
    void MarkTerminated();
    bool PluginTimerRunning() const;
    bool IsQuiet() const;
    std::optional<win::DWORD> NextWorkTime() const;
    void CloseRequestedPages();
    bool AllPagesClosed() const;
    void OnDebugOutput(const char* text);
    void OnTimerChange(win::HWND window, win::UINT id, bool started);
    // Runs a call of the plug-in made by the browser; false when the plug-in's fatal stop
    // ended the session in it (or had before).
    bool CallPlugin(const std::function<void()>& call);
    // NPN_DestroyStream: ends one of the session's streams at the loop's next step.
    static NPError DestroyStreamService(NPP instance, NPStream* stream, NPReason reason);

    PlatformSetup platform;
    Trace trace;
    PluginModule module;
    NPNetscapeFuncs browserFuncs{};
    NPPluginFuncs pluginFuncs{};
    bool initialized = false;
    bool terminated = false;
    win::DWORD start = 0;
    std::optional<win::DWORD> deadline;

    std::vector<std::unique_ptr<Page>> pages;
    std::vector<std::unique_ptr<Instance>> instances;
    int nextInstanceNumber = 1;
    std::set<std::pair<uint32_t, win::UINT>> runningTimers;
    std::vector<win::MSG> heldKeys;
    bool begun = false;
    win::HBRUSH pageBrush;
    win::HBRUSH pluginWindowBrush;

    std::unique_ptr<Wakeup> wakeup;
    std::unique_ptr<ScriptedInput> scriptedInput;
    std::unique_ptr<TracingPresenter> presenter;
};

} // namespace qvn::host
