// Polygons of many edges, as hostile streams hold them: a closed zigzag of N points that
// crosses every row of a 256 x 256 member many times.
// Targets:
// - ScanZigzag: the scan's time grows about as its edges do (N from 1,000 to 16,000 in a
//   box of 256 rows: about linear; the crossings are what it must produce);
// - ZigzagClippedAway: the same polygon filled where the device context cannot show it
//   costs one pass over its points, under 1/50 of ScanZigzag at the same N;
// - ZigzagRegionAgain: the region of a polygon made again with the same points, as a cast
//   member makes it for every placement, costs a copy, under 1/20 of a fresh scan.
#include "platform/gdi/gdi.h"
#include "platform/gdi/scan_polygon.h"

#include <benchmark/benchmark.h>
#include <vector>

namespace {

using namespace win;

std::vector<POINT> Zigzag(int count, int seed = 0) {
    std::vector<POINT> points;
    for (int i = 0; i < count; ++i) {
        points.push_back(POINT{(i * 37 + seed) % 256, (i * 101 + (i / 256) * 7) % 256});
    }
    return points;
}

class CountingSink final : public gdi::RowSink {
public:
    bool Rows(int32_t, int32_t, std::span<const gdi::RegionSpan> spans) override {
        count += spans.size();
        return true;
    }
    size_t count = 0;
};

void ScanZigzag(benchmark::State& state) {
    const std::vector<POINT> points = Zigzag(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        CountingSink sink;
        gdi::ScanPolygon(points, ALTERNATE, INT32_MIN, INT32_MAX, sink);
        benchmark::DoNotOptimize(sink.count);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(ScanZigzag)->RangeMultiplier(2)->Range(1000, 16000)->Complexity();

void ZigzagClippedAway(benchmark::State& state) {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateBitmap(320, 240, 1, 32, nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    std::vector<POINT> points = Zigzag(static_cast<int>(state.range(0)));
    for (POINT& point : points) {
        point.x += 20000;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(Polygon(dc, points.data(), static_cast<int>(points.size())));
    }
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
}
BENCHMARK(ZigzagClippedAway)->Arg(16000);

void ZigzagRegionAgain(benchmark::State& state) {
    const std::vector<POINT> points = Zigzag(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        HRGN region = CreatePolygonRgn(points.data(), static_cast<int>(points.size()), ALTERNATE);
        benchmark::DoNotOptimize(region);
        DeleteObject(region);
    }
}
BENCHMARK(ZigzagRegionAgain)->Arg(16000);

} // namespace

BENCHMARK_MAIN();
