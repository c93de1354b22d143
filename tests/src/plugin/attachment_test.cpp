// The instance and the browser's window: attachment, its failures, and the instance's end,
// also when the browser ends it from inside the plug-in's own work.
#include "fake_browser.h"
#include "platform/backends/headless_display.h"
#include "platform/kernel/dos_path.h"
#include "platform/mmsystem/mci_service.h"
#include "platform/user/reset.h"
#include "platform/user/user_observers.h"
#include "platform/windows.h"
#include "src/player/animation.h"
#include "src/plugin/plugin_instance.h"
#include "src/plugin/plugin_operations.h"
#include "src/plugin/resources.h"
#include "src/window/movie_window.h"
#include "tests/host/movie_builder.h"
#include "tests/platform/kernel/scratch_folder.h"
#include "tests/src/player/failing_allocation.h"

#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr const char* LentClass = "AttachmentTestLent";

// Runs an action from inside the next box, as a browser that acts while a box is open.
class ActingPresenter final : public win::MessageBoxPresenter {
public:
    int Present(const win::MessageBoxRequest& request, win::ModalLoop& loop) override {
        shown.push_back(request);
        if (std::function<void()> run = std::exchange(action, nullptr)) {
            run();
        }
        loop.DispatchPending();
        return win::IDOK;
    }
    std::vector<win::MessageBoxRequest> shown;
    std::function<void()> action;
};

class Attachment : public ::testing::Test {
protected:
    static inline NPP destroyOnMessage = nullptr;

    // The browser's procedure: a posted WM_USER + 1 destroys the instance from wherever
    // the message is dispatched.
    static win::LRESULT BrowserProcedure(win::HWND window, win::UINT message, win::WPARAM wParam,
                                         win::LPARAM lParam) {
        if (message == win::WM_USER + 1 && destroyOnMessage) {
            NPP_Destroy(std::exchange(destroyOnMessage, nullptr), nullptr);
            return 0;
        }
        return win::DefWindowProc(window, message, wParam, lParam);
    }

    void SetUp() override {
        ASSERT_EQ(plugin.result, NPERR_NO_ERROR);
        previousClock = win::SetClock(&clock);
        previousPresenter = win::SetMessageBoxPresenter(&presenter);
        previousDisplay = win::SetDisplayBackend(&display);
        static bool registered = false;
        if (!registered) {
            win::WNDCLASS lent;
            lent.lpfnWndProc = BrowserProcedure;
            lent.lpszClassName = LentClass;
            registered = win::RegisterClass(&lent) != 0;
        }
        ASSERT_TRUE(registered);
        page = win::CreateWindow(LentClass, "page", win::WS_VISIBLE, 0, 0, 100, 100, nullptr,
                                 nullptr, nullptr, nullptr);
        lent = win::CreateWindow(LentClass, "", win::WS_CHILD | win::WS_VISIBLE, 0, 0, 40, 30, page,
                                 nullptr, nullptr, nullptr);
        description.window = lent;
        description.width = 40;
        description.height = 30;
        char mime[] = "video/qvn";
        ASSERT_EQ(NPP_New(mime, &handle, NP_EMBED, 0, nullptr, nullptr, nullptr), NPERR_NO_ERROR);
    }

    void TearDown() override {
        if (InstanceOf(&handle)) {
            NPP_Destroy(&handle, nullptr);
        }
        destroyOnMessage = nullptr;
        EXPECT_EQ(RecordedCalls().liveAllocations, 0);
        win::mci::CloseAllDevices();
        win::ResetWindowSystem();
        win::SetDisplayBackend(previousDisplay);
        win::SetMessageBoxPresenter(previousPresenter);
        win::SetClock(previousClock);
    }

    PluginInstance* Record() { return InstanceOf(&handle); }

    void Stream(const std::vector<uint8_t>& movie) {
        uint16_t type = 0;
        NPStream stream{};
        ASSERT_EQ(NPP_NewStream(&handle, nullptr, &stream, 0, &type), NPERR_NO_ERROR);
        std::vector<uint8_t> chunk = movie;
        ASSERT_EQ(NPP_Write(&handle, &stream, 0, static_cast<int32_t>(chunk.size()), chunk.data()),
                  static_cast<int32_t>(chunk.size()));
        ASSERT_EQ(NPP_DestroyStream(&handle, &stream, NPRES_DONE), NPERR_NO_ERROR);
    }

    void Run(win::DWORD milliseconds) {
        const win::DWORD end = clock.Now() + milliseconds;
        while (static_cast<int32_t>(end - clock.Now()) > 0) {
            win::MSG message;
            if (win::PeekMessage(&message, nullptr, 0, 0, win::PM_REMOVE)) {
                win::TranslateMessage(&message);
                win::DispatchMessage(&message);
            } else {
                clock.Advance(1);
            }
        }
    }

    static win::LONG_PTR ProcedureOf(win::HWND window) {
        return win::GetWindowLong(window, win::GWL_WNDPROC);
    }

    InitializedPlugin plugin;
    win::VirtualClock clock{1000};
    ActingPresenter presenter;
    win::HeadlessDisplay display;
    win::HWND page;
    win::HWND lent;
    NPWindow description{};
    NPP_t handle{};

private:
    win::Clock* previousClock = nullptr;
    win::MessageBoxPresenter* previousPresenter = nullptr;
    win::DisplayBackend* previousDisplay = nullptr;
};

TEST_F(Attachment, TheFirstUsableWindowIsTakenOverWithTheArrowSelected) {
    const win::LONG_PTR browserProcedure = ProcedureOf(lent);
    ASSERT_EQ(NPP_SetWindow(&handle, &description), NPERR_NO_ERROR);
    PluginInstance* record = Record();
    EXPECT_EQ(record->window, &description);
    ASSERT_NE(record->movieWindow, nullptr);
    EXPECT_EQ(record->movieWindow->GetSafeHwnd(), lent);
    EXPECT_NE(ProcedureOf(lent), browserProcedure);
    EXPECT_EQ(win::CursorResourceId(record->movieWindow->PrimaryCursor()), ArrowCursorId);
    EXPECT_EQ(win::CursorResourceId(record->movieWindow->AlternateCursor()), PointingHandCursorId);
    EXPECT_EQ(record->movieWindow->CurrentCursor(), record->movieWindow->PrimaryCursor());
    // Selecting shows nothing yet: there is no animation.
    EXPECT_EQ(win::GetCursor(), win::HCURSOR());
    win::RECT update;
    EXPECT_FALSE(win::GetUpdateRect(lent, &update, 0));
    EXPECT_TRUE(presenter.shown.empty());
}

TEST_F(Attachment, ALaterSetWindowKeepsTheFirstAttachmentAndOnlyRepaints) {
    ASSERT_EQ(NPP_SetWindow(&handle, &description), NPERR_NO_ERROR);
    MovieWindow* movieWindow = Record()->movieWindow;
    qvn::test::MovieRecipe recipe;
    recipe.frames = 30;
    Stream(qvn::test::MakeMovie(recipe));
    Run(30);
    ASSERT_EQ(Record()->animation->CurrentFrame(), 1);
    Record()->animation->Pause();
    Run(30);
    auto pixel = [&] { return display.Find(page)->PixelAt(3, 5); };
    const uint32_t shown = pixel();
    // Something else draws over the movie.
    win::HDC dc = win::GetDC(lent);
    const win::RECT all{0, 0, 40, 30};
    win::FillRect(dc, &all, win::HBRUSH(win::GetStockObject(win::BLACK_BRUSH)));
    win::ReleaseDC(lent, dc);
    ASSERT_NE(pixel(), shown);

    const win::HWND other = win::CreateWindow(LentClass, "", win::WS_CHILD | win::WS_VISIBLE, 50, 0,
                                              40, 30, page, nullptr, nullptr, nullptr);
    const win::LONG_PTR otherProcedure = ProcedureOf(other);
    NPWindow moved = description;
    moved.window = other;
    moved.x = 50;
    EXPECT_EQ(NPP_SetWindow(&handle, &moved), NPERR_NO_ERROR);
    EXPECT_EQ(Record()->movieWindow, movieWindow);
    EXPECT_EQ(Record()->window, &description);
    EXPECT_EQ(movieWindow->GetSafeHwnd(), lent);
    EXPECT_EQ(ProcedureOf(other), otherProcedure);
    // Repainted at once, with the current frame.
    EXPECT_EQ(pixel(), shown);
    NPWindow empty{};
    EXPECT_EQ(NPP_SetWindow(&handle, &empty), NPERR_NO_ERROR);
    EXPECT_EQ(Record()->movieWindow, movieWindow);
}

TEST_F(Attachment, ARefusedAttachmentShowsItsBoxAndKeepsTheUnattachedObject) {
    MovieWindow squatter;
    ASSERT_TRUE(squatter.AttachToHost(lent));
    EXPECT_EQ(NPP_SetWindow(&handle, &description), NPERR_GENERIC_ERROR);
    ASSERT_EQ(presenter.shown.size(), 1u);
    EXPECT_EQ(presenter.shown[0].text, "SubclassWindow Failed");
    EXPECT_EQ(presenter.shown[0].caption, "Plug-in-qvn");
    EXPECT_EQ(presenter.shown[0].type, win::MB_OK);
    EXPECT_EQ(presenter.shown[0].owner, win::HWND());
    MovieWindow* movieWindow = Record()->movieWindow;
    ASSERT_NE(movieWindow, nullptr);
    EXPECT_EQ(movieWindow->GetSafeHwnd(), win::HWND());
    // Not tried again; the stream is taken, and nothing plays in a window it never got.
    EXPECT_EQ(NPP_SetWindow(&handle, &description), NPERR_NO_ERROR);
    EXPECT_EQ(presenter.shown.size(), 1u);
    qvn::test::MovieRecipe recipe;
    Stream(qvn::test::MakeMovie(recipe));
    EXPECT_NE(Record()->animation, nullptr);
    EXPECT_EQ(movieWindow->TimerId(), 0);
    Run(500);
    EXPECT_EQ(Record()->animation->CurrentFrame(), 0);
    squatter.DetachFromHost();
}

TEST_F(Attachment, WithoutMemoryForTheWindowObjectALaterSetWindowTriesAgain) {
    const win::LONG_PTR browserProcedure = ProcedureOf(lent);
    {
        FailingAllocation refuse(1);
        EXPECT_EQ(NPP_SetWindow(&handle, &description), NPERR_OUT_OF_MEMORY_ERROR);
        EXPECT_EQ(refuse.Refused(), 1);
    }
    EXPECT_EQ(Record()->movieWindow, nullptr);
    EXPECT_EQ(Record()->window, nullptr);
    EXPECT_EQ(ProcedureOf(lent), browserProcedure);
    // Without a window object, chunks are not taken.
    uint8_t bytes[4] = {0, 40, 0, 30};
    EXPECT_EQ(NPP_Write(&handle, nullptr, 0, sizeof bytes, bytes), 0);
    EXPECT_TRUE(presenter.shown.empty());

    EXPECT_EQ(NPP_SetWindow(&handle, &description), NPERR_NO_ERROR);
    EXPECT_NE(Record()->movieWindow, nullptr);
    EXPECT_NE(ProcedureOf(lent), browserProcedure);
}

TEST_F(Attachment, DestroyWhilePlayingStopsTheTimerFirstAndGivesTheWindowBack) {
    const win::LONG_PTR browserProcedure = ProcedureOf(lent);
    ASSERT_EQ(NPP_SetWindow(&handle, &description), NPERR_NO_ERROR);
    qvn::test::MovieRecipe recipe;
    recipe.frames = 30;
    Stream(qvn::test::MakeMovie(recipe));
    Run(200);
    ASSERT_GT(Record()->animation->CurrentFrame(), 0);
    std::vector<std::pair<win::UINT, win::TimerChange>> changes;
    bool procedureWhenStopped = false;
    win::SetTimerObserver([&](win::HWND window, win::UINT id, win::TimerChange change) {
        changes.emplace_back(id, change);
        procedureWhenStopped = window == lent && ProcedureOf(lent) != browserProcedure;
    });
    EXPECT_EQ(NPP_Destroy(&handle, nullptr), NPERR_NO_ERROR);
    win::SetTimerObserver(nullptr);
    EXPECT_EQ(changes, (std::vector<std::pair<win::UINT, win::TimerChange>>{
                           {MovieTimerId, win::TimerChange::Stopped}}));
    // The timer stopped while the window was still the plug-in's.
    EXPECT_TRUE(procedureWhenStopped);
    EXPECT_EQ(ProcedureOf(lent), browserProcedure);
    EXPECT_EQ(handle.pdata, nullptr);
    EXPECT_EQ(RecordedCalls().liveAllocations, 0);
    Run(200);
}

TEST_F(Attachment, DestroyedFromTheTimersPumpTheInstanceEndsSafely) {
    const win::LONG_PTR browserProcedure = ProcedureOf(lent);
    ASSERT_EQ(NPP_SetWindow(&handle, &description), NPERR_NO_ERROR);
    qvn::test::MovieRecipe recipe;
    recipe.frames = 30;
    Stream(qvn::test::MakeMovie(recipe));
    Run(100);
    destroyOnMessage = &handle;
    win::PostMessage(page, win::WM_USER + 1, 0, 0);
    // The next tick's pump dispatches the message, which destroys the instance.
    win::SendMessage(lent, win::WM_TIMER, MovieTimerId, 0);
    EXPECT_EQ(destroyOnMessage, nullptr);
    EXPECT_EQ(handle.pdata, nullptr);
    EXPECT_EQ(ProcedureOf(lent), browserProcedure);
    EXPECT_EQ(RecordedCalls().liveAllocations, 0);
    Run(200);
}

TEST_F(Attachment, DestroyedFromABoxOfItsOwnChunkTheRecordLastsUntilTheWriteReturns) {
    ASSERT_EQ(NPP_SetWindow(&handle, &description), NPERR_NO_ERROR);
    const std::vector<uint8_t> movie = qvn::test::MakeMovie(qvn::test::MovieRecipe{});
    uint16_t type = 0;
    NPStream stream{};
    ASSERT_EQ(NPP_NewStream(&handle, nullptr, &stream, 0, &type), NPERR_NO_ERROR);
    presenter.action = [&] {
        // The browser writes again and destroys the instance while the box is open.
        std::vector<uint8_t> again = movie;
        EXPECT_EQ(NPP_Write(&handle, &stream, 0, static_cast<int32_t>(again.size()), again.data()),
                  0);
        EXPECT_EQ(NPP_Destroy(&handle, nullptr), NPERR_NO_ERROR);
        EXPECT_EQ(handle.pdata, nullptr);
        EXPECT_EQ(RecordedCalls().liveAllocations, 1);
    };
    std::vector<uint8_t> chunk = movie;
    {
        // The offscreen map, second after the animation itself, cannot be had.
        FailingAllocation refuse(2);
        EXPECT_EQ(NPP_Write(&handle, &stream, 0, static_cast<int32_t>(chunk.size()), chunk.data()),
                  static_cast<int32_t>(chunk.size()));
    }
    ASSERT_EQ(presenter.shown.size(), 1u);
    EXPECT_EQ(presenter.shown[0].caption, "Error");
    EXPECT_EQ(RecordedCalls().liveAllocations, 0);
    Run(100);
}

// Thirty frames, the first naming sound 5.
std::vector<uint8_t> MovieWithASound() {
    qvn::test::MovieRecipe recipe;
    recipe.frames = 30;
    recipe.sounds = {{1, 5}};
    return qvn::test::MakeMovie(recipe);
}

// A browser call made from inside a box that the instance's own destruction opens, and
// what the instance answers while its destroy is under way.
struct CallDuringDestroy {
    const char* name;
    std::function<int(NPP, NPWindow&)> call;
    int refused;
};

void PrintTo(const CallDuringDestroy& call, std::ostream* out) {
    *out << call.name;
}

class DestroyReentry : public Attachment, public ::testing::WithParamInterface<CallDuringDestroy> {
protected:
    void SetUp() override {
        Attachment::SetUp();
        // A browser installed on drive C whose sound folder holds no file: the frame's
        // sound cannot be opened, and stopping and closing it when the animation goes
        // fail too, each with a box of its own.
        ASSERT_TRUE(win::dos::SetDriveRoot('C', drive.Path()));
        drive.Write("WINDOWS/WIN.INI", "[Netscape]\r\nini=C:\\NETSCAPE\\NETSCAPE.INI\r\n");
        drive.Write("NETSCAPE/NETSCAPE.INI", "[Main]\r\nInstall Directory=C:\\NETSCAPE\r\n");
    }
    void TearDown() override {
        Attachment::TearDown();
        win::dos::SetDriveRoot('C', {});
    }

    qvn::test::ScratchFolder drive;
};

TEST_P(DestroyReentry, ACallFromABoxOfTheDestroyIsRefusedAndTheRecordGoesOnce) {
    ASSERT_EQ(NPP_SetWindow(&handle, &description), NPERR_NO_ERROR);
    Stream(MovieWithASound());
    Run(200);
    ASSERT_GT(Record()->animation->CurrentFrame(), 0);
    // Opening and playing the missing file.
    ASSERT_EQ(presenter.shown.size(), 2u);

    int answer = -1;
    int liveDuringCall = -1;
    presenter.action = [&] {
        answer = GetParam().call(&handle, description);
        liveDuringCall = RecordedCalls().liveAllocations;
    };
    EXPECT_EQ(NPP_Destroy(&handle, nullptr), NPERR_NO_ERROR);
    EXPECT_EQ(answer, GetParam().refused);
    // The record outlived the nested call, and went once, with the outer destroy.
    EXPECT_EQ(liveDuringCall, 1);
    EXPECT_EQ(RecordedCalls().liveAllocations, 0);
    EXPECT_EQ(handle.pdata, nullptr);
    // The destroy went on to its end: stopping and closing the sound both failed.
    ASSERT_EQ(presenter.shown.size(), 4u);
    EXPECT_EQ(presenter.shown[2].text.rfind("stop ", 0), 0u);
    EXPECT_EQ(presenter.shown[3].text.rfind("close ", 0), 0u);
    Run(200);
}

INSTANTIATE_TEST_SUITE_P(
    Calls, DestroyReentry,
    ::testing::Values(
        CallDuringDestroy{"Write",
                          [](NPP instance, NPWindow&) {
                              // A whole movie, which would otherwise be fed to the
                              // animation that is going.
                              std::vector<uint8_t> chunk = MovieWithASound();
                              NPStream stream{};
                              return NPP_Write(instance, &stream, 0,
                                               static_cast<int32_t>(chunk.size()), chunk.data());
                          },
                          0},
        CallDuringDestroy{
            "Destroy", [](NPP instance, NPWindow&) { return int{NPP_Destroy(instance, nullptr)}; },
            NPERR_NO_ERROR},
        CallDuringDestroy{
            "SetWindow",
            [](NPP instance, NPWindow& window) { return int{NPP_SetWindow(instance, &window)}; },
            NPERR_GENERIC_ERROR},
        CallDuringDestroy{"NewStream",
                          [](NPP instance, NPWindow&) {
                              uint16_t type = 0;
                              NPStream stream{};
                              return int{NPP_NewStream(instance, nullptr, &stream, 0, &type)};
                          },
                          NPERR_INVALID_INSTANCE_ERROR},
        CallDuringDestroy{"DestroyStream",
                          [](NPP instance, NPWindow&) {
                              NPStream stream{};
                              return int{NPP_DestroyStream(instance, &stream, NPRES_DONE)};
                          },
                          NPERR_INVALID_INSTANCE_ERROR}),
    [](const ::testing::TestParamInfo<CallDuringDestroy>& info) { return info.param.name; });

// The browser destroys the instance from a box of a later chunk's delivery: the window and
// the animation go as the delivery ends, and their sound, which cannot be stopped or
// closed, opens boxes of its own then, from which the browser calls again.
TEST_F(DestroyReentry, DestroyedFromAChunksBoxThenCalledFromTheBoxesOfItsSound) {
    ASSERT_EQ(NPP_SetWindow(&handle, &description), NPERR_NO_ERROR);
    // Three chunks: the first block, all but the last of the others, and the last one.
    const std::vector<uint8_t> movie = MovieWithASound();
    const std::vector<size_t> ends = qvn::test::BlockEnds(movie);
    auto chunk = [&](size_t from, size_t to) {
        return std::vector<uint8_t>(movie.begin() + static_cast<long>(from),
                                    movie.begin() + static_cast<long>(to));
    };
    std::vector<uint8_t> first = chunk(0, ends.front());
    std::vector<uint8_t> middle = chunk(ends.front(), ends[ends.size() - 2]);
    std::vector<uint8_t> last = chunk(ends[ends.size() - 2], movie.size());
    uint16_t type = 0;
    NPStream stream{};
    auto write = [&](std::vector<uint8_t>& bytes) {
        return NPP_Write(&handle, &stream, 0, static_cast<int32_t>(bytes.size()), bytes.data());
    };
    ASSERT_EQ(NPP_NewStream(&handle, nullptr, &stream, 0, &type), NPERR_NO_ERROR);
    ASSERT_EQ(write(first), static_cast<int32_t>(first.size()));
    ASSERT_EQ(write(middle), static_cast<int32_t>(middle.size()));
    Run(200);
    ASSERT_GT(Record()->animation->CurrentFrame(), 0);
    // Opening and playing the missing file.
    ASSERT_EQ(presenter.shown.size(), 2u);

    std::vector<int> answers;
    presenter.action = [&] {
        // The memory box of the last chunk: the window and the animation wait for the
        // delivery to end, and the record for the write to return.
        answers.push_back(NPP_Destroy(&handle, nullptr));
        answers.push_back(RecordedCalls().liveAllocations);
        presenter.action = [&] {
            // The first box of the sound, as the delivery ends.
            std::vector<uint8_t> again = last;
            answers.push_back(write(again));
            answers.push_back(NPP_Destroy(&handle, nullptr));
            answers.push_back(RecordedCalls().liveAllocations);
        };
    };
    {
        FailingAllocation refuse(1);
        EXPECT_EQ(write(last), static_cast<int32_t>(last.size()));
        EXPECT_EQ(refuse.Refused(), 1);
    }
    EXPECT_EQ(answers, (std::vector<int>{NPERR_NO_ERROR, 1, 0, NPERR_NO_ERROR, 1}));
    EXPECT_EQ(RecordedCalls().liveAllocations, 0);
    EXPECT_EQ(handle.pdata, nullptr);
    // The chunk's memory box, then stopping and closing the sound.
    ASSERT_EQ(presenter.shown.size(), 5u);
    EXPECT_EQ(presenter.shown[2].caption, "Error");
    EXPECT_EQ(presenter.shown[3].text.rfind("stop ", 0), 0u);
    EXPECT_EQ(presenter.shown[4].text.rfind("close ", 0), 0u);
    Run(200);
}

} // namespace
