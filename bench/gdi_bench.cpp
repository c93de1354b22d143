// The raster operations of the software GDI on a 640 x 480 colour bitmap.
// Targets:
// - a solid fill of the whole bitmap (FillSolid) within 1.1x the time of memset of the same
//   bytes (MemsetBaseline);
// - a pattern fill (FillPattern) within 1.3x of that memset;
// - a 1:1 StretchBlt of the whole bitmap (StretchOneToOne) within 1.05x of memcpy of the
//   same bytes (MemcpyBaseline);
// - cast figures (ellipse, rounded rectangle, 8-point polygon, about 100 x 100, a 3-pixel
//   inside-frame pen and a pattern fill) reported in figures per second, drawn again in the
//   same shape as a cast member draws them in every frame, and scanned afresh each time
//   ("afresh" 1: nothing kept from the figure before).
#include "platform/gdi/curve_cache.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/display.h"
#include "platform/gdi/gdi.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <vector>

namespace {

using namespace win;

constexpr int Width = 640;
constexpr int Height = 480;
constexpr size_t Bytes = size_t{Width} * Height * 4;

struct Canvas {
    Canvas() {
        HDC screen = gdi::CreateScreenDC();
        dc = CreateCompatibleDC(screen);
        bitmap = CreateCompatibleBitmap(screen, Width, Height);
        DeleteDC(screen);
        previous = SelectObject(dc, bitmap);
    }
    ~Canvas() {
        SelectObject(dc, previous);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ previous;
};

HBRUSH MakePatternBrush() {
    uint8_t rows[16] = {0x88, 0, 0x55, 0, 0x22, 0, 0x55, 0, 0x88, 0, 0x55, 0, 0x22, 0, 0x55, 0};
    HBITMAP mono = CreateBitmap(8, 8, 1, 1, rows);
    HDC monoDc = CreateCompatibleDC(nullptr);
    HGDIOBJ oldMono = SelectObject(monoDc, mono);
    HDC screen = gdi::CreateScreenDC();
    HDC cellDc = CreateCompatibleDC(screen);
    HBITMAP cell = CreateCompatibleBitmap(screen, 8, 8);
    HGDIOBJ oldCell = SelectObject(cellDc, cell);
    SetTextColor(cellDc, RGB(204, 0, 0));
    SetBkColor(cellDc, RGB(255, 255, 204));
    BitBlt(cellDc, 0, 0, 8, 8, monoDc, 0, 0, SRCCOPY);
    SelectObject(cellDc, oldCell);
    SelectObject(monoDc, oldMono);
    HBRUSH brush = CreatePatternBrush(cell);
    DeleteObject(cell);
    DeleteObject(mono);
    DeleteDC(cellDc);
    DeleteDC(monoDc);
    DeleteDC(screen);
    return brush;
}

void MemsetBaseline(benchmark::State& state) {
    std::vector<uint8_t> bytes(Bytes);
    for (auto _ : state) {
        std::memset(bytes.data(), 0x5A, bytes.size());
        benchmark::DoNotOptimize(bytes.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Bytes));
}
BENCHMARK(MemsetBaseline);

void FillSolid(benchmark::State& state) {
    Canvas canvas;
    HBRUSH brush = CreateSolidBrush(RGB(10, 20, 30));
    RECT all{0, 0, Width, Height};
    for (auto _ : state) {
        FillRect(canvas.dc, &all, brush);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Bytes));
    DeleteObject(brush);
}
BENCHMARK(FillSolid);

void FillPattern(benchmark::State& state) {
    Canvas canvas;
    HBRUSH brush = MakePatternBrush();
    RECT all{0, 0, Width, Height};
    for (auto _ : state) {
        FillRect(canvas.dc, &all, brush);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Bytes));
    DeleteObject(brush);
}
BENCHMARK(FillPattern);

void MemcpyBaseline(benchmark::State& state) {
    std::vector<uint8_t> from(Bytes, 1);
    std::vector<uint8_t> to(Bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), Bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Bytes));
}
BENCHMARK(MemcpyBaseline);

void StretchOneToOne(benchmark::State& state) {
    Canvas source;
    Canvas destination;
    for (auto _ : state) {
        StretchBlt(destination.dc, 0, 0, Width, Height, source.dc, 0, 0, Width, Height, SRCCOPY);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Bytes));
}
BENCHMARK(StretchOneToOne);

enum class Figure { Ellipse, RoundRect, Polygon, Arc };

void CastFigure(benchmark::State& state) {
    Canvas canvas;
    HPEN pen = CreatePen(PS_INSIDEFRAME, 3, RGB(0, 0, 128));
    HBRUSH brush = MakePatternBrush();
    SelectObject(canvas.dc, pen);
    SelectObject(canvas.dc, brush);
    const POINT octagon[8] = {{130, 100}, {170, 100}, {200, 130}, {200, 170},
                              {170, 200}, {130, 200}, {100, 170}, {100, 130}};
    auto figure = static_cast<Figure>(state.range(0));
    const bool afresh = state.range(1) != 0;
    for (auto _ : state) {
        if (afresh) {
            gdi::TheCurveCache().Clear();
        }
        switch (figure) {
        case Figure::Ellipse:
            Ellipse(canvas.dc, 100, 100, 200, 200);
            break;
        case Figure::RoundRect:
            RoundRect(canvas.dc, 100, 100, 200, 200, 24, 24);
            break;
        case Figure::Polygon:
            Polygon(canvas.dc, octagon, 8);
            break;
        case Figure::Arc:
            // A shape cast's arc from 30 to 250 degrees.
            Arc(canvas.dc, 100, 100, 200, 200, 100, 168, 200, 63);
            break;
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
    SelectObject(canvas.dc, GetStockObject(BLACK_PEN));
    SelectObject(canvas.dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(pen);
    DeleteObject(brush);
}
BENCHMARK(CastFigure)
    ->ArgsProduct({{static_cast<int>(Figure::Ellipse), static_cast<int>(Figure::RoundRect),
                    static_cast<int>(Figure::Polygon), static_cast<int>(Figure::Arc)},
                   {0, 1}})
    ->ArgNames({"ellipse0_roundrect1_polygon2_arc3", "afresh"});

} // namespace

BENCHMARK_MAIN();
