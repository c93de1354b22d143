// The exporter's soundtrack: the sounds the recording audio device logged, mixed at the
// times they played into one 16-bit mono wave file.
#pragma once

#include "platform/backends/recording_audio.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace qvn::media {

constexpr int kSoundtrackRate = 22050;

// Mixes every logged voice from its start tick (counted from startTick) for the frames it
// played, resampled to kSoundtrackRate and folded to mono, saturating where voices add up
// past the sample range. The result lasts until the later of lengthMilliseconds and the
// end of the last voice.
std::vector<int16_t> MixSoundtrack(const std::deque<win::audio::PlayedSound>& log,
                                   uint32_t startTick, uint32_t lengthMilliseconds);

bool WriteWave(const std::string& path, const std::vector<int16_t>& samples, int rate,
               std::string* error);

} // namespace qvn::media
