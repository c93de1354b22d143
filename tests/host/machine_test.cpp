// The machine the plug-in meets: the memory that GDI objects and window surfaces share, and
// the screen that windows are shown on. Both are settings of the session.
#include "platform/gdi/gdi.h"
#include "platform/kernel/memory_budget.h"
#include "tests/host/host_fixture.h"

namespace hosttest {
namespace {

// Whether the square (8 x 8 at (n, 2) in frame n) is on the page's surface as the display
// last saw it: a pixel inside it differs from the far corner of the window.
bool PageShowsTheSquare(const Browser& browser) {
    const win::HeadlessDisplay* display = browser.Platform().OwnDisplay();
    const win::HeadlessDisplay::Surface* surface =
        display ? display->Find(browser.Pages().front()->Window()) : nullptr;
    return surface && surface->PixelAt(6, 6) != surface->PixelAt(39, 29);
}

// What the process holds for good before a session: the stock bitmap of memory device
// contexts, made on first use.
size_t MemoryInUseBeforeASession() {
    win::DeleteDC(win::CreateCompatibleDC(nullptr));
    return win::MemoryInUse();
}

TEST_F(HostTest, AnOffscreenMapPastTheMemoryBudgetIsMadeWithoutItsBitmapAndShowsNothing) {
    const size_t inUse = MemoryInUseBeforeASession();
    MovieRecipe recipe;
    recipe.frames = 3;
    // Room for the page's surface (40 x 30) and the pattern sheet, not for the map as well.
    config.memoryBudgetBytes = inUse + 40 * 30 * 4 + 2048;
    Start();
    browser->Play(MakeMovie(recipe));
    EXPECT_EQ(browser->RunUntilIdle(60000), RunEnd::Idle);
    const std::vector<TraceEvent> refused = Events("refused");
    ASSERT_FALSE(refused.empty());
    EXPECT_EQ(refused.front().value("what", std::string()), "bitmap 40 x 30");
    EXPECT_EQ(refused.front().value("bytes", 0u), 40u * 30u * 4u);
    // The plug-in goes on without its map's bitmap: it plays its frames, and copies only the
    // map's one-pixel stand-in to the window; nothing is said.
    EXPECT_EQ(FrameNumbers(), Range(1, 3));
    EXPECT_TRUE(Events("box").empty());
    EXPECT_FALSE(PageShowsTheSquare(*browser));
    browser.reset();
    EXPECT_EQ(win::MemoryInUse(), inUse) << "the session gives back all it took";
}

TEST_F(HostTest, WithTheDefaultBudgetTheSameMovieShowsItsFrames) {
    const size_t inUse = MemoryInUseBeforeASession();
    MovieRecipe recipe;
    recipe.frames = 3;
    Start();
    EXPECT_EQ(win::MemoryBudget(), win::DefaultMemoryBudget);
    browser->Play(MakeMovie(recipe));
    EXPECT_EQ(browser->RunUntilIdle(60000), RunEnd::Idle);
    EXPECT_TRUE(Events("refused").empty());
    EXPECT_TRUE(PageShowsTheSquare(*browser));
    browser.reset();
    EXPECT_EQ(win::MemoryInUse(), inUse);
}

TEST_F(HostTest, ThePageHasPixelsOnlyForItsPartOnTheScreen) {
    MovieRecipe recipe;
    recipe.frames = 2;
    config.screenWidth = 32;
    config.screenHeight = 16;
    Start();
    EXPECT_EQ(win::GetScreenSize().cx, 32);
    Instance& instance = browser->Play(MakeMovie(recipe));
    EXPECT_EQ(browser->RunUntilIdle(60000), RunEnd::Idle);
    EXPECT_EQ(instance.WindowRect().right, 40);
    const win::HeadlessDisplay::Surface* surface =
        browser->Platform().OwnDisplay()->Find(browser->Pages().front()->Window());
    ASSERT_TRUE(surface);
    EXPECT_EQ(surface->width, 32);
    EXPECT_EQ(surface->height, 16);
    EXPECT_EQ(FrameNumbers(), Range(1, 2));
    browser.reset();
    EXPECT_EQ(win::GetScreenSize().cx, 4096) << "the screen is put back";
}

TEST_F(HostTest, AScreenOfNoPixelsIsRefused) {
    config.screenWidth = 0;
    std::string error;
    browser = Browser::Start(
        config, qvn::host::PluginModule::Linked(qvn::host::LinkedPluginEntryPoints()), &error);
    EXPECT_FALSE(browser);
    EXPECT_EQ(error, "the screen must be at least 1 x 1 pixels");
}

} // namespace
} // namespace hosttest
