// DOS paths on a host file system. The plug-in names files as it did on the original
// system ("C:\NETSCAPE\NETSCAPE.INI", "C:\NETSCAPE\PLUGINS\QVN_WAV\12.WAV"); each drive
// letter the host maps stands for one host folder, its drive root. A DOS path is looked up
// one component at a time, without regard to case, as the DOS file system did, on a host
// file system that may well be case-sensitive.
//
// A DOS path can never leave its drive root: ".." and other all-dot components, names with
// wildcards, colons or control characters, network paths, and symbolic links that lead out
// of the root are all refused. Paths come from files the user did not write (animation
// streams, INI files), so the mapping is the one gate between them and the host.
#pragma once

#include <filesystem>
#include <string_view>

namespace win::dos {

enum class PathError {
    None,
    Empty,         // nothing to look up
    BadDrive,      // a drive specifier that is not a letter and a colon
    UnmappedDrive, // the host has no root for that drive
    BadName,       // a component DOS could not have named, or a network path
    Escape,        // the path would leave its drive root
    NotFound,      // a component is not there (or a folder component is a file)
};

struct HostPath {
    std::filesystem::path path; // the host path, when error is None
    PathError error = PathError::None;
    explicit operator bool() const { return error == PathError::None; }
};

// Maps a drive letter (either case) to a host folder; an empty root removes the mapping.
// Returns false for a character that is not a letter.
bool SetDriveRoot(char drive, const std::filesystem::path& root);
void ClearDriveRoots();

// Joins a host folder into a drive's tree, as the DOS command JOIN did: the DOS folder,
// a full path with its drive ("C:\NETSCAPE\PLUGINS\QVN_WAV"), then stands for the host
// folder, and everything below it is looked up there, whether or not the drive itself is
// mapped. Where joins nest, the deepest one counts. An empty host folder removes the join.
// Returns false for a folder that is not a full DOS path of names DOS could have made.
bool JoinFolder(std::string_view dosFolder, const std::filesystem::path& hostFolder);
void ClearJoinedFolders();

// The drive of paths that name none ("\PLUGINS\QVN_WAV\1.WAV"); C unless set. Every
// drive's current folder is its root, so relative paths start there too.
bool SetCurrentDrive(char drive);
char CurrentDrive();

// Finds the existing file or folder that the DOS path names.
HostPath MapDosPath(std::string_view dosPath);

} // namespace win::dos
