// The host's and the message queue's side of the multimedia layer: which audio device
// plays, how finished sounds become notifications, and what a trace sees of the commands.
#pragma once

#include "platform/backends/audio.h"
#include "platform/mmsystem/mmsystem.h"

#include <cstddef>
#include <functional>
#include <string>

namespace win::mci {

// Installs the audio device that sounds play on (the caller keeps ownership) and returns
// the previous one. Sounds playing on the previous device carry on on the new one from
// the frame they had reached. With none installed, sounds play silently on the current
// clock. A device must stay alive while it is installed and while sounds play on it.
audio::AudioDevice* SetAudioDevice(audio::AudioDevice* device);
audio::AudioDevice& CurrentAudioDevice();

// Devices whose sound has ended by now become stopped, at the end of their sound, and
// post their pending play notifications. The message queue calls this whenever it looks
// for messages; it never blocks and only posts.
void PollCompletions();

// The tick count at which the first sound still playing is due to end, so that a queue
// with nothing else to do can wait for it (or move a virtual clock on to it). False when
// nothing plays.
bool NextCompletionDue(DWORD* tick);

// What an observer (a test, the host's trace) sees of each command once it is done.
struct CommandRecord {
    std::string command;
    HWND callback;
    MCIERROR result = 0;
    std::string returned; // the whole result, before it is cut to the caller's buffer
};
using CommandObserver = std::function<void(const CommandRecord&)>;

// Installs the observer and returns the previous one; an empty function removes it.
CommandObserver SetCommandObserver(CommandObserver observer);

// Where notifications go. Unless set, MM_MCINOTIFY is posted to the window through the
// thread's message queue, which drops it for a window that no longer exists. A poster
// runs in the middle of a command and must not send commands itself.
using NotificationPoster = std::function<void(HWND window, WPARAM outcome, MCIDEVICEID device)>;
NotificationPoster SetNotificationPoster(NotificationPoster poster);

// Closes every device without posting anything: for a host ending its session, and
// between test cases.
void CloseAllDevices();
size_t OpenDeviceCount();

} // namespace win::mci
