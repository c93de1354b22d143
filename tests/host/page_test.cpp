// Pages with several instances, instances destroyed while they play, and pages the user
// closes, also while a message box of the plug-in is open.
#include "platform/mmsystem/mci_service.h"
#include "platform/user/user.h"
#include "src/diag/report.h"
#include "tests/host/host_fixture.h"

namespace hosttest {
namespace {

class Pages : public HostTest {
protected:
    static win::LONG_PTR ProcedureOf(win::HWND window) {
        return win::GetWindowLong(window, win::GWL_WNDPROC);
    }
};

TEST_F(Pages, TwoInstancesOnOnePagePlayEachTheirOwnMovie) {
    MovieRecipe slow;
    slow.frames = 8;
    slow.rate = 10;
    MovieRecipe fast;
    fast.frames = 12;
    fast.rate = 25;
    fast.width = 60;
    fast.background = 40;
    Start();
    qvn::host::Page& page = browser->OpenPage();
    InstanceOptions unlent;
    unlent.lendWindow = false;
    Instance& first = browser->Embed(page, unlent);
    Instance& second = browser->Embed(page, unlent);
    const win::LONG_PTR browserProcedure = ProcedureOf(first.Window());
    ASSERT_EQ(ProcedureOf(second.Window()), browserProcedure);
    ASSERT_EQ(first.LendWindow(), NPERR_NO_ERROR);
    ASSERT_EQ(second.LendWindow(), NPERR_NO_ERROR);
    EXPECT_NE(ProcedureOf(first.Window()), browserProcedure);
    EXPECT_EQ(ProcedureOf(second.Window()), ProcedureOf(first.Window()));
    first.Stream(MakeMovie(slow));
    second.Stream(MakeMovie(fast), DeliveryPlan::InChunks(40));
    EXPECT_EQ(browser->RunUntilIdle(20000), RunEnd::Idle);

    EXPECT_EQ(FrameNumbers(1), Range(1, 8));
    EXPECT_EQ(FrameNumbers(2), Range(1, 12));
    EXPECT_EQ(FrameTimes(1), ExpectedFrameTimes(0, 100, std::vector<win::DWORD>(8, 0)));
    EXPECT_EQ(FrameTimes(2), ExpectedFrameTimes(0, 40, std::vector<win::DWORD>(12, 0)));
    // Each window shows its own last frame: the square of frame n at (n, 2).
    const win::HeadlessDisplay::Surface* surface =
        browser->Platform().OwnDisplay()->Find(page.Window());
    const win::RECT firstRect = first.WindowRect();
    const win::RECT secondRect = second.WindowRect();
    EXPECT_GE(secondRect.left, firstRect.right);
    const uint32_t firstBackground = surface->PixelAt(firstRect.left, firstRect.top);
    const uint32_t secondBackground = surface->PixelAt(secondRect.left, secondRect.top);
    EXPECT_NE(firstBackground, secondBackground);
    EXPECT_NE(surface->PixelAt(firstRect.left + 8 + 4, firstRect.top + 6), firstBackground);
    EXPECT_NE(surface->PixelAt(secondRect.left + 12 + 4, secondRect.top + 6), secondBackground);

    // Both give the browser its procedure back.
    EXPECT_EQ(first.Destroy(Instance::AfterDestroy::KeepWindow), NPERR_NO_ERROR);
    EXPECT_EQ(ProcedureOf(first.Window()), browserProcedure);
    EXPECT_EQ(second.Destroy(Instance::AfterDestroy::KeepWindow), NPERR_NO_ERROR);
    EXPECT_EQ(ProcedureOf(second.Window()), browserProcedure);
}

TEST_F(Pages, DestroyingAnInstanceWhileItsTimerRunsStopsEverythingOfIt) {
    MovieRecipe recipe;
    recipe.frames = 40;
    recipe.sounds = {{3, 1}};
    Start();
    InstanceOptions unlent;
    unlent.lendWindow = false;
    Instance& instance = browser->Embed(browser->OpenPage(), unlent);
    const win::LONG_PTR browserProcedure = ProcedureOf(instance.Window());
    instance.LendWindow();
    instance.Stream(MakeMovie(recipe));
    EXPECT_EQ(browser->RunFor(430), RunEnd::Deadline);
    ASSERT_EQ(FrameNumbers(), Range(1, 5));

    EXPECT_EQ(instance.Destroy(Instance::AfterDestroy::KeepWindow), NPERR_NO_ERROR);
    EXPECT_EQ(ProcedureOf(instance.Window()), browserProcedure);
    using Change = std::pair<win::DWORD, bool>;
    EXPECT_EQ(TimerChanges(), (std::vector<Change>{{0, true}, {430, false}}));
    const size_t eventsBefore = browser->GetTrace().Events().size();
    // Timer messages the window could still get go to the browser's procedure.
    win::PostMessage(instance.Window(), win::WM_TIMER, 1000, 0);
    EXPECT_EQ(browser->RunUntilIdle(5000), RunEnd::Idle);
    EXPECT_EQ(FrameNumbers(), Range(1, 5));
    for (size_t index = eventsBefore; index < browser->GetTrace().Events().size(); ++index) {
        const TraceEvent& event = browser->GetTrace().Events()[index];
        EXPECT_NE(event["ev"], "frame") << event.dump();
        EXPECT_NE(event["ev"], "timer") << event.dump();
    }
    EXPECT_EQ(win::mci::OpenDeviceCount(), 0u);
    EXPECT_EQ(Browser::LiveAllocations(), 0);
}

TEST_F(Pages, TheUserClosingThePageEndsTheRun) {
    MovieRecipe recipe;
    recipe.frames = 40;
    Start();
    browser->Play(MakeMovie(recipe));
    browser->Play(MakeMovie(recipe));
    qvn::host::InputScript script = qvn::host::ParseInputScript("250 close\n");
    browser->ScheduleInput(script.events);
    EXPECT_EQ(browser->RunUntilIdle(20000), RunEnd::Closed);
    EXPECT_EQ(browser->Elapsed(), 250u);
    EXPECT_TRUE(browser->FindInstance(1)->IsDestroyed());
    EXPECT_TRUE(browser->FindInstance(2)->IsDestroyed());
    EXPECT_FALSE(win::IsWindow(browser->Pages()[0]->Window()));
    EXPECT_EQ(Browser::LiveAllocations(), 0);
}

TEST_F(Pages, APageClosedWhileAPlugInBoxIsOpenClosesOnceTheBoxIsDone) {
    // Sound 9 is not there: its box stays open for 300 ms of the clock, and the user
    // closes the page meanwhile.
    win::RecordingPresenter slowBoxes(300);
    config.presenter = &slowBoxes;
    MovieRecipe recipe;
    recipe.frames = 20;
    recipe.sounds = {{2, 9}};
    Start();
    Instance& instance = browser->Play(MakeMovie(recipe));
    qvn::host::InputScript script = qvn::host::ParseInputScript("200 close\n");
    browser->ScheduleInput(script.events);
    EXPECT_EQ(browser->RunUntilIdle(20000), RunEnd::Closed);
    ASSERT_FALSE(slowBoxes.shown.empty());
    EXPECT_TRUE(instance.IsDestroyed());
    // Frame 2's sound step shows two boxes, one after the other, while the tick runs; the
    // page closes when that tick is over.
    const std::vector<TraceEvent> boxes = Events("box");
    ASSERT_GE(boxes.size(), 2u);
    ASSERT_EQ(FrameNumbers(), Range(1, 2));
    EXPECT_EQ(boxes[0]["t"], FrameTimes()[0] + 100);
    EXPECT_EQ(boxes[1]["t"], boxes[0]["t"].get<win::DWORD>() + 300);
    // Frame 2 reaches the window after its sound step, as the tick ends.
    EXPECT_EQ(FrameTimes()[1], boxes[1]["t"].get<win::DWORD>() + 300);
    const TraceEvent destroy = Events("instance", 1).back();
    EXPECT_EQ(destroy["state"], "destroy");
    EXPECT_EQ(destroy["t"], FrameTimes()[1]);
    EXPECT_EQ(Browser::LiveAllocations(), 0);
}

TEST_F(Pages, AFullPageInstanceCoversThePage) {
    MovieRecipe recipe;
    recipe.frames = 3;
    Start();
    qvn::host::PageOptions pageOptions;
    pageOptions.size = win::SIZE{300, 200};
    qvn::host::Page& page = browser->OpenPage(pageOptions);
    InstanceOptions full;
    full.mode = NP_FULL;
    Instance& instance = browser->Embed(page, full);
    EXPECT_EQ(instance.WindowRect(), (win::RECT{0, 0, 300, 200}));
    instance.Stream(MakeMovie(recipe));
    EXPECT_EQ(browser->RunUntilIdle(5000), RunEnd::Idle);
    EXPECT_EQ(FrameNumbers(), Range(1, 3));
    NPPrint print{};
    print.mode = NP_FULL;
    print.print.fullPrint.pluginPrinted = 1;
    browser->PluginFuncs().print(instance.Handle(), &print);
    EXPECT_EQ(print.print.fullPrint.pluginPrinted, 0);
}

// Stops the plug-in fatally from inside its first box, as its own fatal reports do.
class FatalPresenter final : public win::MessageBoxPresenter {
public:
    int Present(const win::MessageBoxRequest& request, win::ModalLoop&) override {
        shown.push_back(request);
        if (shown.size() == 1) {
            ReportFatal("MCI ERROR. %d.", 6);
        }
        return win::IDOK;
    }
    std::vector<win::MessageBoxRequest> shown;
};

TEST_F(Pages, AFatalStopEndsTheSessionAndLeavesNothingBehind) {
    FatalPresenter presenter;
    config.presenter = &presenter;
    MovieRecipe recipe;
    recipe.frames = 20;
    recipe.sounds = {{3, 9}};
    Start();
    Instance& first = browser->Play(MakeMovie(recipe));
    browser->Play(MakeMovie(MovieRecipe{}));
    EXPECT_EQ(browser->RunUntilIdle(20000), RunEnd::Terminated);
    EXPECT_TRUE(browser->IsTerminated());
    ASSERT_EQ(presenter.shown.size(), 2u);
    EXPECT_EQ(presenter.shown[1].caption, "Fatal");
    EXPECT_EQ(presenter.shown[1].text, "MCI ERROR. 6.");
    // Frame 3's sound step was the end: nothing more plays, and nothing is called.
    const win::DWORD end = browser->Elapsed();
    EXPECT_EQ(FrameNumbers(1), Range(1, 2));
    EXPECT_EQ(browser->RunFor(1000), RunEnd::Terminated);
    EXPECT_EQ(browser->Elapsed(), end);
    EXPECT_EQ(first.Destroy(), NPERR_GENERIC_ERROR);
    EXPECT_FALSE(first.IsDestroyed());
    EXPECT_EQ(Events("plugin").back()["state"], "terminated");
    // Destroying the session still gives the plug-in's memory back (checked at the end of
    // every test).
}

TEST_F(Pages, OnlyOneSessionAtATime) {
    Start();
    std::string error;
    auto second = Browser::Start(
        config, qvn::host::PluginModule::Linked(qvn::host::LinkedPluginEntryPoints()), &error);
    EXPECT_FALSE(second);
    EXPECT_FALSE(error.empty());
    // The first one is untouched.
    MovieRecipe recipe;
    recipe.frames = 2;
    browser->Play(MakeMovie(recipe));
    EXPECT_EQ(browser->RunUntilIdle(5000), RunEnd::Idle);
    EXPECT_EQ(FrameNumbers(), Range(1, 2));
}

} // namespace
} // namespace hosttest
