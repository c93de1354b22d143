// What a front end decides about the browser stand-in before it starts: where the
// browser's world lies on the host, which clock, display, audio device and message boxes
// the plug-in meets, and where the trace goes. Every field has a default that suits a
// headless run: a virtual clock, a display that keeps pixels in memory, an audio device
// that only records, message boxes that record and close at once, and a fresh temporary
// drive C.
//
// The world the plug-in finds (all DOS paths on drive C):
// - the Windows directory (windowsDirectory) with a WIN.INI whose [Netscape] ini= names
//   the browser's INI file, NETSCAPE.INI in the install directory;
// - that INI file, whose [Main] Install Directory= is installDirectory;
// - the sound folder, the install directory followed by \PLUGINS\QVN_WAV\, which stands
//   for the host folder soundFolder (joined into the drive, so nothing is copied).
// A fatal report of the plug-in ends the session, not the host process, unless
// fatalStop says otherwise.
//
// Message boxes go to the presenter, every one of them, unless soundBoxes is Quiet: then
// the boxes of the sound layer are written to a log and answered at once (SoundBoxes).
#pragma once

#include "platform/backends/audio.h"
#include "platform/backends/display.h"
#include "platform/kernel/memory_budget.h"
#include "platform/user/clock.h"
#include "platform/user/message_box.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

namespace qvn::host {

enum class FatalStop {
    // The session ends: Run returns RunEnd::Terminated, and the plug-in is called again
    // only to destroy its instances and shut down when the session is destroyed.
    EndSession,
    // The host process ends, as the browser did ("ABNORMAL PROGRAM TERMINATION", status 3).
    EndProcess,
};

// The sound layer shows each multimedia command that failed in a box of its own, with the
// command and the error's text; a sound file that is missing or cannot be read gives five
// of them each time a frame asks for the sound (open, play, then stop, stop and close
// when the sound is given up). The session tells such a box from every other by its
// text: exactly the command it has just seen fail, a colon, a line feed and the start of
// that command's error text.
enum class SoundBoxes {
    // Every box is shown, as the plug-in showed it in its browser.
    Faithful,
    // A box of the sound layer is written to the box log once and counts as answered
    // with OK at once, without a modal loop. Every other box (the memory message, fatal
    // reports, the attachment failure) is still shown.
    Quiet,
};

struct HostConfig {
    // The host folder that is drive C. Empty: a fresh temporary folder, removed when the
    // session ends. An existing folder is used as it is, and the two INI files are written
    // into it (their folders made as needed).
    std::filesystem::path driveRoot;
    // DOS paths on drive C, without a trailing backslash.
    std::string windowsDirectory = "C:\\WINDOWS";
    std::string installDirectory = "C:\\NETSCAPE";
    // Whether WIN.INI names the browser's INI file and that file names the install
    // directory. Without them the plug-in looks for its sounds in \PLUGINS\QVN_WAV\.
    bool writeBrowserProfile = true;
    // The host folder of numbered sound files (1.WAV, 2.WAV, ...). Empty: none; frame
    // sounds then fail as a missing file does.
    std::filesystem::path soundFolder;

    // Each of these stays the caller's and must outlive the session; null takes the
    // session's own default.
    win::Clock* clock = nullptr;                   // default: a virtual clock at clockStart
    win::DWORD clockStart = 0;                     // where the default clock starts
    win::DisplayBackend* display = nullptr;        // default: a HeadlessDisplay
    win::audio::AudioDevice* audio = nullptr;      // default: a RecordingAudioDevice
    win::MessageBoxPresenter* presenter = nullptr; // default: a RecordingPresenter
    FatalStop fatalStop = FatalStop::EndSession;
    SoundBoxes soundBoxes = SoundBoxes::Faithful;
    // Where quiet boxes are written; empty: a line "CAPTION: TEXT" on standard error, the
    // text's line breaks as spaces.
    std::function<void(const win::MessageBoxRequest&)> quietBoxLog;

    // The machine the plug-in meets. Its memory: what GDI objects and window surfaces may
    // take together, past which their creation fails as on a machine out of memory
    // (platform/kernel/memory_budget.h); every refusal is traced ("refused"). Its screen:
    // windows have pixels only for the part of them on it.
    std::size_t memoryBudgetBytes = win::DefaultMemoryBudget;
    int screenWidth = 4096;
    int screenHeight = 4096;

    // Where the trace is written as JSON Lines, one event per line; null writes none (the
    // session still keeps the events in memory).
    std::ostream* trace = nullptr;
};

} // namespace qvn::host
