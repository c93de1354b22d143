// Text through DrawText as a text cast draws it: a 200-character text in five lines, at
// 12 points (a character height of 14 pixels) in a colour bitmap, with the glyphs already
// in the cache. The text box is as wide as the face needs for five lines.
// Target: within 50 microseconds a draw for the outline face (Arial) and the raster face
// (MS Sans Serif) on this machine, so that a frame with a few dozen text casts keeps to
// the 20-millisecond tick. Reported also: the layout alone, and the first draw of a font,
// which rasterises its glyphs.
#include "platform/gdi/dc.h"
#include "platform/gdi/display.h"
#include "platform/gdi/gdi.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <string>

namespace {

using namespace win;

constexpr int Width = 400;
constexpr int Height = 128;
constexpr UINT CastFormat = DT_WORDBREAK | DT_NOPREFIX;

// 200 characters that break into five lines of the bitmap's width.
std::string BenchText() {
    std::string text =
        "The quick brown fox jumps over the lazy dog, and the dog sleeps on under the warm "
        "sun while the fox runs off into the woods, past the old mill and the stream, to its "
        "den beneath the roots of a great oak tree.";
    text.resize(200, '.');
    return text;
}

struct Canvas {
    Canvas() {
        HDC screen = gdi::CreateScreenDC();
        dc = CreateCompatibleDC(screen);
        bitmap = CreateCompatibleBitmap(screen, Width, Height);
        DeleteDC(screen);
        previousBitmap = SelectObject(dc, bitmap);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(0, 0, 204));
    }
    ~Canvas() {
        SelectObject(dc, previousBitmap);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ previousBitmap;
};

HFONT CastFont(const char* face) {
    return CreateFont(-14, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_TT_PRECIS,
                      CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_ROMAN, face);
}

void DrawCachedText(benchmark::State& state, const char* face) {
    Canvas canvas;
    HFONT font = CastFont(face);
    HGDIOBJ previous = SelectObject(canvas.dc, font);
    const std::string text = BenchText();
    TEXTMETRIC metrics;
    GetTextMetrics(canvas.dc, &metrics);
    RECT bounds{0, 0, 0, Height};
    for (int width = 100; width <= Width; ++width) {
        RECT measured{0, 0, width, Height};
        if (DrawText(canvas.dc, text.c_str(), 200, &measured, CastFormat | DT_CALCRECT) ==
            5 * metrics.tmHeight) {
            bounds.right = width;
            break;
        }
    }
    if (bounds.right == 0) {
        state.SkipWithError("no width breaks the text into five lines");
    }
    RECT rect = bounds;
    for (auto _ : state) {
        rect = bounds;
        benchmark::DoNotOptimize(DrawText(canvas.dc, text.c_str(), 200, &rect, CastFormat));
    }
    state.SetItemsProcessed(state.iterations() * 200);
    SelectObject(canvas.dc, previous);
    DeleteObject(font);
}

void LayoutOnly(benchmark::State& state) {
    Canvas canvas;
    HFONT font = CastFont("Arial");
    HGDIOBJ previous = SelectObject(canvas.dc, font);
    const std::string text = BenchText();
    RECT bounds{0, 0, Width, Height};
    for (auto _ : state) {
        RECT rect = bounds;
        benchmark::DoNotOptimize(
            DrawText(canvas.dc, text.c_str(), 200, &rect, CastFormat | DT_CALCRECT));
    }
    SelectObject(canvas.dc, previous);
    DeleteObject(font);
}

// Each iteration a font of a size not used before, so that nothing is cached.
void FirstDrawOfAFont(benchmark::State& state) {
    Canvas canvas;
    const std::string text = BenchText();
    int height = -20;
    for (auto _ : state) {
        HFONT font =
            CreateFont(--height, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_TT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_ROMAN, "Arial");
        HGDIOBJ previous = SelectObject(canvas.dc, font);
        RECT rect{0, 0, Width, Height};
        benchmark::DoNotOptimize(DrawText(canvas.dc, text.c_str(), 200, &rect, CastFormat));
        SelectObject(canvas.dc, previous);
        DeleteObject(font);
        if (height < -200) {
            height = -20;
        }
    }
}

} // namespace

BENCHMARK_CAPTURE(DrawCachedText, Arial, "Arial")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(DrawCachedText, MsSansSerif, "MS Sans Serif")->Unit(benchmark::kMicrosecond);
BENCHMARK(LayoutOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(FirstDrawOfAFont)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
