/*
 * Keeps the pixel runs of curved figures so that a shape drawn again needs no new scan conversion.
 * RunCollector records the spans, Keep puts them at the front of a list, and Find reaches them
 * through a hash index of list iterators. What Find and Keep hand out lives in the list, so it is
 * valid only until a later Keep evicts it or Clear runs.
 */
#include "platform/gdi/curve_cache.h"

#include <algorithm>

namespace win::gdi {

void RunCollector::FillSpan(int y, int left, int right) {
    if (left < right) {
        runs.push_back(FigureRun{y, left, right});
    }
}

size_t CurveCache::KeyHash::operator()(const CurveKey& key) const {
    const int64_t fields[] = {static_cast<int64_t>(key.kind),
                              key.width,
                              key.height,
                              key.cornerWidth,
                              key.cornerHeight,
                              key.startX,
                              key.startY,
                              key.endX,
                              key.endY,
                              static_cast<int64_t>(key.pen),
                              key.penWidth,
                              key.insideFrame};
    uint64_t hash = 1469598103934665603u;
    for (int64_t field : fields) {
        hash = (hash ^ static_cast<uint64_t>(field)) * 1099511628211u;
    }
    return static_cast<size_t>(hash);
}

const FigurePixels* CurveCache::Find(const CurveKey& key) {
    auto found = index.find(key);
    if (found == index.end()) {
        return nullptr;
    }
    // Splicing relinks the node without moving it, so the iterator held in index stays valid.
    entries.splice(entries.begin(), entries, found->second);
    return &found->second->pixels;
}

const FigurePixels& CurveCache::Keep(const CurveKey& key, FigurePixels pixels) {
    size_t runs = pixels.fill.size() + pixels.outline.size();
    entries.push_front(Entry{key, std::move(pixels), runs});
    try {
        index.emplace(key, entries.begin());
    } catch (...) {
        entries.pop_front();
        throw;
    }
    keptRuns += runs;
    // The newest figure is never evicted, since the caller gets a reference to it: one of 300000
    // runs, above the limit of 262144, stays as the only entry.
    while (entries.size() > 1 && (entries.size() > MaxFigures || keptRuns > MaxRuns)) {
        keptRuns -= entries.back().runs;
        index.erase(entries.back().key);
        entries.pop_back();
    }
    return entries.front().pixels;
}

void CurveCache::Clear() {
    index.clear();
    entries.clear();
    keptRuns = 0;
}

CurveCache& TheCurveCache() {
    static CurveCache cache;
    return cache;
}

} // namespace win::gdi
