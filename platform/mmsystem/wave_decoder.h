// The multimedia layer's own reader of RIFF WAVE files, for builds without SDL2 (the web
// player). It reads what the sound files of the original system were made of and gives
// the same samples as SDL2's wave loader with its default settings:
// - PCM of 8, 16, 24 or 32 bits (also inside WAVE_FORMAT_EXTENSIBLE), IEEE float of 32
//   bits, A-law and mu-law, and 4-bit IMA ADPCM;
// - the chunks are searched within the size the RIFF header states (the whole file when
//   it states 0), skipping unknown chunks and their pad bytes; the fmt chunk must come
//   before the data chunk;
// - a cut file plays up to its last whole block; the fact chunk is not read;
// - a PCM block alignment smaller than a frame is taken as a frame, a larger one refused;
//   an IMA ADPCM header may state fewer frames per block than a block has room for, and
//   only those are played; a step index past the table's end is taken as its last.
// Everything is converted to 16-bit samples at the file's own rate and channel count:
// 8-bit PCM by its top byte, 24- and 32-bit PCM keeping their top 16 bits, float clamped
// to -1..1 and scaled by 32767, A-law and mu-law by the G.711 expansion.
#pragma once

#include "platform/mmsystem/wave_file.h"

#include <cstdint>
#include <span>
#include <string>

namespace win::mci {

DecodedWave DecodeRiffWave(std::span<const uint8_t> bytes, std::string source);

} // namespace win::mci
