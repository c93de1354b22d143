/*
 * Builds a drive C on the host's file system and swaps the platform's settings for those of a
 * configuration. Install first checks the configuration and writes the INI files, and only then
 * changes the platform, keeping the values that Restore later puts back. HostPathOf turns DOS
 * paths into host paths, and its result tells Install whether a configured folder lies on the
 * drive. The installed flag is set last, and Restore acts only when it is set.
 */
#include "host/platform_setup.h"

#include "platform/kernel/dos_path.h"
#include "platform/kernel/profile.h"
#include "platform/mmsystem/mci_service.h"
#include "platform/user/user.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <system_error>
#include <vector>

namespace qvn::host {
namespace {

// Names made only of dots are refused, so ".." cannot climb out of the drive root, and so is the
// slash, which the host would take for a separator. The cast to unsigned keeps bytes above 0x7F
// from turning negative and failing the control-character test.
bool IsDosName(const std::string& name) {
    if (name.empty() || name.find_first_not_of('.') == std::string::npos) {
        return false;
    }
    for (char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || std::string_view(":*?\"<>|/").find(c) != std::string_view::npos) {
            return false;
        }
    }
    return true;
}

// A folder that cannot be made is not reported by itself; it shows when the file fails to open.
// Closing before the test flushes the buffer, so a failed late write is caught too.
bool WriteFile(const std::filesystem::path& path, const std::string& text, std::string* error) {
    std::error_code made;
    std::filesystem::create_directories(path.parent_path(), made);
    std::ofstream file(path, std::ios::binary);
    file << text;
    file.close();
    if (!file) {
        if (error) {
            *error = "cannot write " + path.string();
        }
        return false;
    }
    return true;
}

} // namespace

// The body runs before the members are destroyed, so the platform is given its former clock,
// display, audio device and presenter while the session's own still exist.
PlatformSetup::~PlatformSetup() {
    Restore();
}

std::filesystem::path PlatformSetup::HostPathOf(const std::string& dosPath) const {
    if (dosPath.size() < 2 || dosPath[1] != ':' ||
        std::toupper(static_cast<unsigned char>(dosPath[0])) != 'C') {
        return {};
    }
    std::filesystem::path path = driveRoot;
    std::string component;
    for (size_t at = 2; at <= dosPath.size(); ++at) {
        if (at == dosPath.size() || dosPath[at] == '\\') {
            if (!component.empty()) {
                if (!IsDosName(component)) {
                    return {};
                }
                path /= component;
            }
            component.clear();
        } else {
            component += dosPath[at];
        }
    }
    return path;
}

bool PlatformSetup::Install(const HostConfig& config, std::string* error) {
    // A second call succeeds without looking at its configuration; the first one stays in force.
    if (installed) {
        return true;
    }
    driveRoot = config.driveRoot;
    if (driveRoot.empty()) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "qvn-drive-XXXXXX").string();
        // mkdtemp writes the chosen name over the X's in pattern, so driveRoot is taken from it
        // afterwards.
        if (!::mkdtemp(pattern.data())) {
            if (error) {
                *error = "cannot make a temporary drive C";
            }
            return false;
        }
        driveRoot = pattern;
        ownsDriveRoot = true;
    }
    const std::filesystem::path windowsFolder = HostPathOf(config.windowsDirectory);
    const std::filesystem::path installFolder = HostPathOf(config.installDirectory);
    // Clearing ownership matters if Install is tried again with a drive folder of the caller's:
    // Restore would otherwise delete that folder.
    auto refuse = [&](const std::string& message) {
        if (error) {
            *error = message;
        }
        if (ownsDriveRoot) {
            std::error_code removed;
            std::filesystem::remove_all(driveRoot, removed);
            ownsDriveRoot = false;
        }
        return false;
    };
    if (config.screenWidth <= 0 || config.screenHeight <= 0) {
        return refuse("the screen must be at least 1 x 1 pixels");
    }
    if (windowsFolder.empty() || windowsFolder == driveRoot) {
        return refuse("the Windows directory must be a folder on drive C: " +
                      config.windowsDirectory);
    }
    if (installFolder.empty() || installFolder == driveRoot) {
        return refuse("the install directory must be a folder on drive C: " +
                      config.installDirectory);
    }
    std::error_code made;
    std::filesystem::create_directories(windowsFolder, made);
    std::filesystem::create_directories(installFolder, made);
    const std::string browserIni = config.installDirectory + "\\NETSCAPE.INI";
    std::string winIni = "[windows]\r\n";
    std::string mainSection = "[Main]\r\n";
    if (config.writeBrowserProfile) {
        // With an install directory of C:\NETSCAPE, WIN.INI gets ini=C:\NETSCAPE\NETSCAPE.INI, and
        // that file in turn names the install directory.
        winIni += "\r\n[Netscape]\r\nini=" + browserIni + "\r\n";
        mainSection += "Install Directory=" + config.installDirectory + "\r\n";
    }
    if (!WriteFile(windowsFolder / "WIN.INI", winIni, error) ||
        !WriteFile(installFolder / "NETSCAPE.INI", mainSection, error)) {
        // WriteFile has already stored its reason; handing a copy to refuse keeps the text and
        // still removes a temporary drive.
        return refuse(error ? *error : std::string());
    }

    win::dos::SetDriveRoot('C', driveRoot);
    win::dos::SetCurrentDrive('C');
    win::SetWindowsDirectory(config.windowsDirectory.c_str());
    if (!config.soundFolder.empty()) {
        joinedFolder = config.installDirectory + "\\PLUGINS\\QVN_WAV";
        win::dos::JoinFolder(joinedFolder, config.soundFolder);
    }

    // A clock, display, audio device or presenter from the configuration is only borrowed and must
    // outlive the installation; one made here belongs to this object.
    if (config.clock) {
        clock = config.clock;
    } else {
        ownClock = std::make_unique<win::VirtualClock>(config.clockStart);
        clock = ownClock.get();
    }
    if (config.display) {
        display = config.display;
    } else {
        ownDisplay = std::make_unique<win::HeadlessDisplay>();
        display = ownDisplay.get();
    }
    if (config.audio) {
        audio = config.audio;
    } else {
        ownAudio = std::make_unique<win::audio::RecordingAudioDevice>();
        audio = ownAudio.get();
    }
    if (config.presenter) {
        presenter = config.presenter;
    } else {
        ownPresenter = std::make_unique<win::RecordingPresenter>();
        presenter = ownPresenter.get();
    }
    // Budget and screen size are read before they are set; the setters further down return what
    // they replace.
    previousMemoryBudget = win::MemoryBudget();
    win::SetMemoryBudget(config.memoryBudgetBytes);
    previousScreen = win::GetScreenSize();
    win::SetScreenSize(win::SIZE{config.screenWidth, config.screenHeight});
    previousClock = win::SetClock(clock);
    previousDisplay = win::SetDisplayBackend(display);
    previousAudio = win::mci::SetAudioDevice(audio);
    previousPresenter = win::SetMessageBoxPresenter(presenter);
    if (config.fatalStop == FatalStop::EndSession) {
        previousTermination = win::SetAbnormalTerminationHandler([] { throw SessionTerminated{}; });
    } else {
        previousTermination = win::SetAbnormalTerminationHandler(nullptr);
    }
    installed = true;
    return true;
}

void PlatformSetup::Restore() {
    if (!installed) {
        return;
    }
    installed = false;
    win::SetAbnormalTerminationHandler(std::move(previousTermination));
    win::SetMessageBoxPresenter(previousPresenter);
    win::mci::SetAudioDevice(previousAudio);
    win::SetDisplayBackend(previousDisplay);
    win::SetClock(previousClock);
    win::SetScreenSize(previousScreen);
    win::SetMemoryBudget(previousMemoryBudget);
    if (!joinedFolder.empty()) {
        win::dos::JoinFolder(joinedFolder, {});
    }
    win::dos::SetDriveRoot('C', {});
    if (ownsDriveRoot) {
        std::error_code removed;
        std::filesystem::remove_all(driveRoot, removed);
    }
}

} // namespace qvn::host
