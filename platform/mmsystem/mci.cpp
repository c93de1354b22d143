/*
 * Plays wave files on the orders of text commands. mciSendString first collects sounds that have
 * ended, then has the command split into words and carried out on a list of open devices, each
 * with its own wave, position and at most one pending notification. Play starts a voice on the
 * current output and registers a message source; later polls ask that output whether the voice has
 * ended, and then move the position to the end and post the notification. The device list, the
 * installed output and the host's callbacks live in one shared state.
 */
#include "platform/backends/recording_audio.h"
#include "platform/kernel/dos_path.h"
#include "platform/mmsystem/mci_command.h"
#include "platform/mmsystem/mci_service.h"
#include "platform/mmsystem/wave_file.h"
#include "platform/user/clock.h"
#include "platform/user/message_source.h"
#include "platform/user/user.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace win {
namespace mci {
namespace {

// The device number notifications carry for a command on "all".
constexpr MCIDEVICEID kAllDevices = 0xFFFF;
// How long a sound may run past its due end, on the real clock, before a play with wait
// gives up on the output and stops it: the output keeps its own pace, a little behind
// the clock, but not this far.
constexpr DWORD kWaitGraceMilliseconds = 2000;

struct Device {
    MCIDEVICEID id = 0;
    std::string name;
    std::shared_ptr<const audio::Wave> wave;
    size_t position = 0; // in frames; where the next play starts
    // While playing: the voice, the output it plays on, and when it is due to end.
    audio::VoiceId voice = 0;
    audio::AudioDevice* output = nullptr;
    // The tick and the frame at which the current voice began; PositionNow counts on from them.
    DWORD startTick = 0;
    size_t startFrame = 0;
    DWORD dueTick = 0;
    // The one pending notification: a play with notify waiting for the sound's end.
    bool notifyPending = false;
    HWND notifyWindow;

    // voice and output are set together and cleared together, so output may be used whenever this
    // is true.
    bool Playing() const { return voice != 0; }
};

// How the message queue learns of finished sounds: it polls this source whenever it looks
// for messages, and waits (or moves a virtual clock) until the next sound is due.
class CompletionSource final : public MessageSource {
public:
    void Poll() override { PollCompletions(); }
    std::optional<DWORD> NextDueTime() override {
        DWORD due = 0;
        if (!NextCompletionDue(&due)) {
            return std::nullopt;
        }
        // An output that keeps its own pace can end a little after the due tick; until it
        // has, the queue looks again a tick later.
        DWORD now = CurrentClock().Now();
        // The signed difference stays right when the tick counter wraps: due 5 and now 0xFFFFFFFB
        // give 10. Returning a tick already past would leave the queue nothing to wait for.
        if (static_cast<int32_t>(due - now) <= 0) {
            due = now + 1;
        }
        return due;
    }
};

struct State {
    std::vector<std::unique_ptr<Device>> devices; // in the order they were opened
    CompletionSource completions;
    audio::AudioDevice* installed = nullptr;
    // Used while installed is null, so CurrentAudioDevice has an output to return in either case.
    audio::RecordingAudioDevice silent{audio::LogPolicy::ForgetEnded};
    CommandObserver observer;
    NotificationPoster poster;
};

State& Mci() {
    static State state;
    return state;
}

void Post(HWND window, WPARAM outcome, MCIDEVICEID id) {
    if (!window) {
        return;
    }
    // Called through a copy, so that a poster may replace itself while it runs.
    if (NotificationPoster poster = Mci().poster) {
        poster(window, outcome, id);
    } else {
        // Fails, harmlessly, for a window that is gone.
        PostMessage(window, MM_MCINOTIFY, outcome, static_cast<LPARAM>(id));
    }
}

Device* FindDevice(std::string_view name) {
    for (const std::unique_ptr<Device>& device : Mci().devices) {
        if (SameWord(device->name, name)) {
            return device.get();
        }
    }
    return nullptr;
}

// Gives the lowest number not in use, so numbers of closed devices come back: with 1 and 3 open,
// the next is 2.
MCIDEVICEID FreeDeviceId() {
    MCIDEVICEID id = 1;
    while (std::any_of(Mci().devices.begin(), Mci().devices.end(),
                       [id](const std::unique_ptr<Device>& device) { return device->id == id; })) {
        ++id;
    }
    return id;
}

// A sound that has played to its end: the position stays at the end, and the pending
// play notification reports success.
void Finish(Device& device) {
    device.position = device.wave->FrameCount();
    device.voice = 0;
    device.output = nullptr;
    if (device.notifyPending) {
        // Cleared before posting, because a poster may run code that comes back to this device and
        // must not find the same notification still pending.
        device.notifyPending = false;
        Post(device.notifyWindow, MCI_NOTIFY_SUCCESSFUL, device.id);
    }
}

// Ends playback now, keeping the position reached.
void Halt(Device& device) {
    if (!device.Playing()) {
        return;
    }
    // A sound may have ended since the last poll; its position is then the end, and there is no
    // voice left to stop. A pending notification is left alone here: stop and close follow with
    // AbortPending, while SetAudioDevice keeps it for the voice that carries on.
    if (device.output->HasEnded(device.voice)) {
        device.position = device.wave->FrameCount();
    } else {
        device.position = device.output->Stop(device.voice);
    }
    device.voice = 0;
    device.output = nullptr;
}

void AbortPending(Device& device) {
    if (device.notifyPending) {
        device.notifyPending = false;
        Post(device.notifyWindow, MCI_NOTIFY_ABORTED, device.id);
    }
}

void PollDevice(Device& device) {
    // The output decides when a sound has ended, not the due tick, which is an estimate from the
    // clock.
    if (device.Playing() && device.output->HasEnded(device.voice)) {
        Finish(device);
    }
}

// The flags a command takes: words alone ("notify") and words with a value ("alias X").
struct Option {
    const char* word;
    bool takesValue;
};

class Options {
public:
    // Takes the words after the verb and the device name. Stops at the first error, with the
    // options before it already stored, so a caller must drop the object when it gets one.
    MCIERROR Parse(std::span<const std::string> words, std::span<const Option> allowed) {
        for (size_t i = 0; i < words.size(); ++i) {
            auto option = std::find_if(allowed.begin(), allowed.end(),
                                       [&](const Option& o) { return SameWord(o.word, words[i]); });
            if (option == allowed.end()) {
                return MCIERR_UNRECOGNIZED_KEYWORD;
            }
            if (Has(option->word)) {
                return MCIERR_DUPLICATE_FLAGS;
            }
            std::string value;
            if (option->takesValue) {
                if (i + 1 == words.size()) {
                    return MCIERR_MISSING_STRING_ARGUMENT;
                }
                // The next word is the value whatever it says: in "open a.wav alias notify" the
                // alias is "notify", and no notification is asked for.
                value = words[++i];
            }
            // Stored in the table's spelling, not the command's, which lets Find compare exactly.
            given.emplace_back(option->word, std::move(value));
        }
        return 0;
    }
    bool Has(std::string_view word) const { return Find(word) != nullptr; }
    // Null when the option is absent; an option without a value gives an empty string. The pointer
    // leads into this object.
    const std::string* Value(std::string_view word) const { return Find(word); }

private:
    const std::string* Find(std::string_view word) const {
        for (const auto& [name, value] : given) {
            if (name == word) {
                return &value;
            }
        }
        return nullptr;
    }
    std::vector<std::pair<std::string, std::string>> given;
};

constexpr Option kNotifyWait[] = {{"notify", false}, {"wait", false}};
constexpr Option kOpenOptions[] = {
    {"type", true}, {"alias", true}, {"shareable", false}, {"notify", false}, {"wait", false}};
constexpr Option kStatusOptions[] = {{"mode", false},  {"length", false}, {"position", false},
                                     {"ready", false}, {"notify", false}, {"wait", false}};

constexpr const char* kDeviceTypes[] = {
    "animation", "avivideo", "cdaudio",   "dat", "digitalvideo", "mmmovie",  "other",
    "overlay",   "scanner",  "sequencer", "vcr", "videodisc",    "waveaudio"};
// Commands of the command-string interface that this waveaudio device does not carry out.
constexpr const char* kOtherCommands[] = {"break", "capability", "cue",    "delete", "info",
                                          "load",  "pause",      "record", "resume", "save",
                                          "seek",  "set",        "sound",  "sysinfo"};

bool IsDeviceType(std::string_view word) {
    return std::any_of(std::begin(kDeviceTypes), std::end(kDeviceTypes),
                       [&](const char* type) { return SameWord(type, word); });
}

MCIERROR CheckDeviceType(std::string_view type) {
    if (SameWord(type, "waveaudio")) {
        return 0;
    }
    // A device type from the list that is not served here gets a different error from a word that
    // is no type at all.
    return IsDeviceType(type) ? MCIERR_DEVICE_NOT_INSTALLED : MCIERR_INVALID_DEVICE_NAME;
}

bool HasWaveExtension(std::string_view element) {
    // Something must stand before the extension: ".wav" alone does not count.
    return element.size() > 4 && SameWord(element.substr(element.size() - 4), ".wav");
}

MCIERROR WaveErrorCode(WaveError error) {
    switch (error) {
    case WaveError::None:
        return 0;
    case WaveError::Unreadable:
        return MCIERR_FILE_READ;
    case WaveError::TooLarge:
        return MCIERR_OUT_OF_MEMORY;
    case WaveError::BadFormat:
        return MCIERR_INVALID_FILE;
    }
    // Reached by a value outside the enumerators; without a default label the compiler can warn
    // about an enumerator that has no case.
    return MCIERR_INTERNAL;
}

// Settles the type and the file first, then the name, and loads the file last. The device joins
// the list once all of this has succeeded, so a failed open leaves nothing behind. Needs at least
// two words, which Execute checks.
MCIERROR Open(std::span<const std::string> words, HWND callback, std::string* result) {
    Options options;
    if (MCIERROR error = options.Parse(words.subspan(2), kOpenOptions)) {
        return error;
    }
    const std::string& spec = words[1];
    if (SameWord(spec, "all")) {
        return MCIERR_CANNOT_USE_ALL;
    }
    std::string element = spec;
    std::optional<std::string> type;
    if (const std::string* given = options.Value("type")) {
        type = *given;
    }
    // "waveaudio!a.wav" names type and file in one word; a "type" option beside it would give the
    // type twice.
    if (size_t bang = spec.find('!'); bang != std::string::npos) {
        if (type) {
            return MCIERR_FLAGS_NOT_COMPATIBLE;
        }
        type = spec.substr(0, bang);
        element = spec.substr(bang + 1);
    } else if (!type && IsDeviceType(spec)) {
        // "open waveaudio" names a type but no file; the empty element leads to
        // MCIERR_FILENAME_REQUIRED below.
        type = spec;
        element.clear();
    }
    if (type) {
        // A given type replaces the test of the extension, so "open a.snd type waveaudio" gets as
        // far as loading the file.
        if (MCIERROR error = CheckDeviceType(*type)) {
            return error;
        }
    } else if (!HasWaveExtension(element)) {
        return MCIERR_EXTENSION_NOT_FOUND;
    }
    if (element.empty()) {
        return MCIERR_FILENAME_REQUIRED;
    }
    if (SameWord(element, "new")) {
        return MCIERR_UNSUPPORTED_FUNCTION;
    }

    // Later commands find the device by this name: the alias, or else the file as it was written,
    // without a "waveaudio!" before it.
    const std::string* alias = options.Value("alias");
    std::string name = alias ? *alias : element;
    if (SameWord(name, "all")) {
        return MCIERR_CANNOT_USE_ALL;
    }
    // Names have to be unique, because FindDevice stops at the first match.
    if (FindDevice(name)) {
        return alias ? MCIERR_DUPLICATE_ALIAS : MCIERR_DEVICE_OPEN;
    }
    dos::HostPath hostPath = dos::MapDosPath(element);
    if (!hostPath) {
        return MCIERR_FILE_NOT_FOUND;
    }
    DecodedWave decoded = LoadWaveFile(hostPath.path);
    if (decoded.error != WaveError::None) {
        return WaveErrorCode(decoded.error);
    }

    auto device = std::make_unique<Device>();
    device->id = FreeDeviceId();
    device->name = std::move(name);
    device->wave = std::move(decoded.wave);
    MCIDEVICEID id = device->id;
    // The list holds pointers, so a Device stays at its address when the list grows or others are
    // erased.
    Mci().devices.push_back(std::move(device));
    *result = std::to_string(id);
    // The open is complete by now, so the notification goes out at once; for the same reason
    // "wait" is accepted but changes nothing.
    if (options.Has("notify")) {
        Post(callback, MCI_NOTIFY_SUCCESSFUL, id);
    }
    return 0;
}

// Moves the clock to the due tick in one step, then on by single milliseconds until the output
// reports the end. With due tick 1500 and now 1000 the first step is 500; if the sound is still
// playing at 3501, more than 2000 past due, it is halted. An output that does not report an end
// therefore cannot hold the caller for ever.
void WaitForEnd(Device& device) {
    Clock& clock = CurrentClock();
    while (device.Playing()) {
        PollDevice(device);
        if (!device.Playing()) {
            break;
        }
        int32_t remaining = static_cast<int32_t>(device.dueTick - clock.Now());
        if (remaining > 0) {
            clock.Advance(static_cast<DWORD>(remaining));
        } else if (static_cast<DWORD>(-remaining) > kWaitGraceMilliseconds) {
            Halt(device);
        } else {
            clock.Advance(1);
        }
    }
}

MCIERROR Play(Device& device, const Options& options, HWND callback) {
    // A play on a device that is already playing does not restart it; the options below still
    // apply. At the end of the wave nothing starts either, and as there is no seek, a sound that
    // has played out must be closed and opened again to be heard once more.
    if (!device.Playing() && device.position < device.wave->FrameCount()) {
        audio::AudioDevice& output = CurrentAudioDevice();
        audio::VoiceId voice = output.Start(device.wave, device.position);
        // Returns before the device has changed, so it stays stopped and an earlier notification
        // stays as it was.
        if (!voice) {
            return MCIERR_WAVE_OUTPUTSUNSUITABLE;
        }
        device.voice = voice;
        device.output = &output;
        device.startTick = CurrentClock().Now();
        device.startFrame = device.position;
        // Counts the frames still to play: at 22050 frames a second, a wave of 44100 frames
        // started at frame 22050 is due after 1000 ms.
        device.dueTick = device.startTick + device.wave->DurationMilliseconds(
                                                device.wave->FrameCount() - device.position);
        AddMessageSource(&Mci().completions);
    }
    bool notify = options.Has("notify");
    // There is room for one notification, so a new play settles the old one first, to the window
    // that asked for it: superseded if this play asks for its own, aborted if not.
    if (device.notifyPending) {
        device.notifyPending = false;
        Post(device.notifyWindow, notify ? MCI_NOTIFY_SUPERSEDED : MCI_NOTIFY_ABORTED, device.id);
    }
    if (notify) {
        // Not playing here means that the position is at the end, so the play counts as done
        // already.
        if (device.Playing()) {
            device.notifyPending = true;
            device.notifyWindow = callback;
        } else {
            Post(callback, MCI_NOTIFY_SUCCESSFUL, device.id);
        }
    }
    if (options.Has("wait")) {
        WaitForEnd(device);
    }
    return 0;
}

size_t PositionNow(const Device& device) {
    if (!device.Playing()) {
        return device.position;
    }
    // While playing, the position is worked out from the clock, without asking the output;
    // device.position still holds the frame where this play began and changes when the sound ends
    // or is halted.
    size_t remaining = device.wave->FrameCount() - device.startFrame;
    return device.startFrame +
           device.wave->FramesIn(CurrentClock().Now() - device.startTick, remaining);
}

std::string Milliseconds(const audio::Wave& wave, size_t frames) {
    // Widened before multiplying: 5,000,000 frames times 1000 would not fit in 32 bits. The max
    // prevents a division by zero, and the result is rounded down.
    return std::to_string(static_cast<uint64_t>(frames) * 1000 /
                          static_cast<uint64_t>(std::max(wave.sampleRate, 1)));
}

MCIERROR Status(const Device& device, const Options& options, std::string* result) {
    // A status command asks for one of these at a time; "notify" and "wait" are not counted, so
    // "status a notify" lacks a parameter and "status a mode length" has one too many.
    const char* items[] = {"mode", "length", "position", "ready"};
    int count = static_cast<int>(std::count_if(
        std::begin(items), std::end(items), [&](const char* item) { return options.Has(item); }));
    if (count == 0) {
        return MCIERR_MISSING_PARAMETER;
    }
    if (count > 1) {
        return MCIERR_FLAGS_NOT_COMPATIBLE;
    }
    // One item is known to be present, so the last branch stands for "ready". Its answer is
    // constant because a device enters the list with its wave loaded.
    if (options.Has("mode")) {
        *result = device.Playing() ? "playing" : "stopped";
    } else if (options.Has("length")) {
        *result = Milliseconds(*device.wave, device.wave->FrameCount());
    } else if (options.Has("position")) {
        *result = Milliseconds(*device.wave, PositionNow(device));
    } else {
        *result = "true";
    }
    return 0;
}

MCIERROR Execute(const char* command, HWND callback, std::string* result) {
    std::vector<std::string> words;
    if (MCIERROR error = SplitCommand(command, &words)) {
        return error;
    }
    // Needs SplitCommand to have delivered at least one word when it reports no error.
    const std::string& verb = words[0];
    bool isOpen = SameWord(verb, "open");
    bool isPlay = SameWord(verb, "play");
    bool isStop = SameWord(verb, "stop");
    bool isClose = SameWord(verb, "close");
    bool isStatus = SameWord(verb, "status");
    // Checked before the device name: "pause" alone is answered as unsupported, not as lacking a
    // name.
    if (!isOpen && !isPlay && !isStop && !isClose && !isStatus) {
        bool known = std::any_of(std::begin(kOtherCommands), std::end(kOtherCommands),
                                 [&](const char* other) { return SameWord(other, verb); });
        return known ? MCIERR_UNSUPPORTED_FUNCTION : MCIERR_UNRECOGNIZED_COMMAND;
    }
    if (words.size() < 2) {
        return MCIERR_MISSING_DEVICE_NAME;
    }
    // Handled apart, because its second word is a file to open, not the name of an open device,
    // and it has its own options.
    if (isOpen) {
        return Open(words, callback, result);
    }

    Options options;
    if (MCIERROR error =
            options.Parse(std::span(words).subspan(2),
                          isStatus ? std::span<const Option>(kStatusOptions) : kNotifyWait)) {
        return error;
    }
    bool notify = options.Has("notify");
    if (SameWord(words[1], "all")) {
        if (!isStop && !isClose) {
            return MCIERR_CANNOT_USE_ALL;
        }
        // Voices are stopped before the list is cleared; destroying a Device does not stop its
        // voice.
        for (const std::unique_ptr<Device>& device : Mci().devices) {
            Halt(*device);
            AbortPending(*device);
        }
        if (isClose) {
            Mci().devices.clear();
        }
        // One notification answers for the whole command, besides the aborted ones that single
        // devices have posted.
        if (notify) {
            Post(callback, MCI_NOTIFY_SUCCESSFUL, kAllDevices);
        }
        return 0;
    }

    Device* device = FindDevice(words[1]);
    if (!device) {
        return MCIERR_INVALID_DEVICE_NAME;
    }
    // Copied because close destroys the device before the notification below is posted.
    MCIDEVICEID id = device->id;
    if (isPlay) {
        return Play(*device, options, callback);
    }
    if (isStatus) {
        MCIERROR error = Status(*device, options, result);
        if (!error && notify) {
            Post(callback, MCI_NOTIFY_SUCCESSFUL, id);
        }
        return error;
    }
    // Common to stop and close. The device is stopped before the abort is posted, so code run by
    // the poster sees it stopped. After a stop it keeps its position, and the next play goes on
    // from there.
    Halt(*device);
    AbortPending(*device);
    if (isClose) {
        auto& devices = Mci().devices;
        devices.erase(
            std::find_if(devices.begin(), devices.end(),
                         [&](const std::unique_ptr<Device>& d) { return d.get() == device; }));
    }
    if (notify) {
        Post(callback, MCI_NOTIFY_SUCCESSFUL, id);
    }
    return 0;
}

} // namespace

// Moves sounds that are playing to the new output, or to the silent one when device is null, each
// from the position it had reached. The previous output must still exist during this call, since
// its voices are polled and stopped here.
audio::AudioDevice* SetAudioDevice(audio::AudioDevice* device) {
    audio::AudioDevice* previous = Mci().installed;
    Mci().installed = device;
    audio::AudioDevice& next = CurrentAudioDevice();
    for (const std::unique_ptr<Device>& playing : Mci().devices) {
        if (!playing->Playing() || playing->output == &next) {
            continue;
        }
        // A sound that has already ended on the old output reports success and is not started
        // again.
        PollDevice(*playing);
        if (!playing->Playing()) {
            continue;
        }
        Halt(*playing);
        audio::VoiceId voice = next.Start(playing->wave, playing->position);
        // The device is left stopped where the old output got to, and whoever waits for its end is
        // told of the failure.
        if (!voice) {
            if (playing->notifyPending) {
                playing->notifyPending = false;
                Post(playing->notifyWindow, MCI_NOTIFY_FAILURE, playing->id);
            }
            continue;
        }
        // The due end stays where it was: the sound carries on, it does not start over.
        playing->voice = voice;
        playing->output = &next;
        // PositionNow must count from the new voice's start, or it would add the time before the
        // change twice.
        playing->startFrame = playing->position;
        playing->startTick = CurrentClock().Now();
    }
    return previous;
}

audio::AudioDevice& CurrentAudioDevice() {
    return Mci().installed ? *Mci().installed : Mci().silent;
}

void PollCompletions() {
    // Indexed, because a notification poster may run code that opens or closes devices.
    for (size_t i = 0; i < Mci().devices.size(); ++i) {
        PollDevice(*Mci().devices[i]);
    }
}

// Distances from now are compared, not the ticks themselves, so the order holds when the counter
// wraps. With now 1000 and sounds due at 900 and 1200, the distances are -100 and 200 and the
// answer is 900: an overdue sound comes first. tick may be null, and is left unset when nothing
// plays.
bool NextCompletionDue(DWORD* tick) {
    DWORD now = CurrentClock().Now();
    bool found = false;
    int32_t soonest = 0;
    for (const std::unique_ptr<Device>& device : Mci().devices) {
        if (!device->Playing()) {
            continue;
        }
        int32_t until = static_cast<int32_t>(device->dueTick - now);
        if (!found || until < soonest) {
            soonest = until;
            found = true;
        }
    }
    if (found && tick) {
        *tick = now + static_cast<DWORD>(soonest);
    }
    return found;
}

CommandObserver SetCommandObserver(CommandObserver observer) {
    return std::exchange(Mci().observer, std::move(observer));
}

NotificationPoster SetNotificationPoster(NotificationPoster poster) {
    return std::exchange(Mci().poster, std::move(poster));
}

// Stops and drops the devices without posting, so pending notifications vanish, unlike with the
// command "close all".
void CloseAllDevices() {
    for (const std::unique_ptr<Device>& device : Mci().devices) {
        Halt(*device);
    }
    Mci().devices.clear();
}

size_t OpenDeviceCount() {
    return Mci().devices.size();
}

} // namespace mci

MCIERROR mciSendString(const char* command, char* returnString, UINT returnLength, HWND callback) {
    // Comes before the command, so that a sound which has just ended reports success, not an abort
    // from a stop, and status sees it as stopped.
    mci::PollCompletions();
    std::string result;
    MCIERROR error =
        command ? mci::Execute(command, callback, &result) : MCIERR_MISSING_COMMAND_STRING;
    if (error) {
        result.clear();
    }
    if (returnString && returnLength > 0) {
        // A long result is cut to leave room for the NUL: "playing" in a buffer of 5 becomes
        // "play".
        size_t count = std::min<size_t>(result.size(), returnLength - 1);
        std::memcpy(returnString, result.data(), count);
        returnString[count] = '\0';
    }
    // Told last, once the command is complete, with the result as it was before any cut to the
    // buffer. It is a copy, so the observer may replace itself.
    if (mci::CommandObserver observer = mci::Mci().observer) {
        observer({command ? command : "", callback, error, result});
    }
    return error;
}

} // namespace win
