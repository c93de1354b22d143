/*
 * Keeps one process-wide table of drive roots, joined folders and the current drive, and turns DOS
 * paths into host paths through it. A lookup splits the path into checked components, picks the
 * deepest matching join or else the drive's root, then walks down one folder at a time matching
 * names without regard to case. The result is finally resolved through symbolic links and compared
 * with the resolved root. Roots or joins must be set before a lookup can succeed; later changes
 * affect only later lookups.
 */
#include "platform/kernel/dos_path.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <system_error>
#include <vector>

namespace win::dos {
namespace {

namespace fs = std::filesystem;

// Longer than any path the original system could pass (its longest buffers hold 260
// characters); refusing more bounds the work one lookup can cause.
constexpr size_t kMaxDosPathLength = 260;

// A host folder standing for a DOS folder: the drive's index and the folder's
// components from the drive's root.
struct Join {
    int drive = 0;
    std::vector<std::string> components;
    fs::path root;
};

// An empty entry in roots means the drive is unmapped. JoinFolder keeps at most one join for each
// drive and folder, and current is always an upper-case letter.
struct DriveTable {
    std::array<fs::path, 26> roots;
    std::vector<Join> joins;
    char current = 'C';
};

DriveTable& Drives() {
    static DriveTable table;
    return table;
}

int DriveIndex(char drive) {
    // The character functions are undefined for negative values, which a plain char above 0x7F can
    // be, hence the cast. As a result 'c' and 'C' both give 2, and '1' gives -1.
    unsigned char letter = static_cast<unsigned char>(drive);
    if (!std::isalpha(letter)) {
        return -1;
    }
    return std::toupper(letter) - 'A';
}

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Expects a component that is not empty: all_of is true for an empty range, so an empty one would
// be reported as Escape.
PathError CheckComponent(std::string_view component) {
    if (std::all_of(component.begin(), component.end(), [](char c) { return c == '.'; })) {
        // "." was skipped by the caller; "..", "..." and longer runs climb folders.
        return PathError::Escape;
    }
    for (char c : component) {
        // Compared unsigned, so that bytes from 0x80 up, as in accented names, are not taken for
        // control characters.
        unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' ||
            c == '|') {
            return PathError::BadName;
        }
    }
    return PathError::None;
}

// The entry of folder whose name matches component: the exact spelling if there is one,
// else the first match in name order, so that the answer does not depend on the order in
// which the host lists the folder.
bool FindEntry(const fs::path& folder, std::string_view component, fs::path* found) {
    std::error_code error;
    fs::path exact = folder / std::string(component);
    // symlink_status looks at the link itself, so a link with a missing target still counts as the
    // exact spelling and does not give way to a name in another case.
    if (fs::symlink_status(exact, error).type() != fs::file_type::not_found && !error) {
        *found = exact;
        return true;
    }
    std::vector<std::string> matches;
    fs::directory_iterator it(folder, error);
    for (fs::directory_iterator end; !error && it != end; it.increment(error)) {
        std::string name = it->path().filename().string();
        if (SameIgnoringCase(name, component)) {
            matches.push_back(std::move(name));
        }
    }
    if (matches.empty()) {
        return false;
    }
    *found = folder / *std::min_element(matches.begin(), matches.end());
    return true;
}

// The components of a path after its drive, with "." and empty ones dropped; an error
// for a component DOS could not have named.
PathError SplitComponents(std::string_view rest, std::vector<std::string_view>* components) {
    while (!rest.empty()) {
        size_t length = 0;
        while (length < rest.size() && !IsSeparator(rest[length])) {
            ++length;
        }
        std::string_view component = rest.substr(0, length);
        // Drops the component and the separator after it. The last component may have none, so the
        // count is capped: "A\B" loses 2 characters, then "B" loses 1, not 2.
        rest.remove_prefix(std::min(rest.size(), length + 1));
        if (component.empty() || component == ".") {
            continue;
        }
        if (PathError error = CheckComponent(component); error != PathError::None) {
            return error;
        }
        // The views point into the caller's path text, which must outlive them.
        components->push_back(component);
    }
    return PathError::None;
}

// The deepest join that holds the path, or null.
const Join* FindJoin(int drive, const std::vector<std::string_view>& components) {
    const Join* found = nullptr;
    for (const Join& join : Drives().joins) {
        // The size test must come before the comparison below, which reads as many path components
        // as the join has.
        if (join.drive != drive || join.components.size() > components.size() ||
            (found && found->components.size() >= join.components.size())) {
            continue;
        }
        if (std::equal(
                join.components.begin(), join.components.end(), components.begin(),
                [](const std::string& a, std::string_view b) { return SameIgnoringCase(a, b); })) {
            found = &join;
        }
    }
    return found;
}

// Compares whole path components, not characters, so /data/rootkit is not inside /data/root. The
// root counts as inside itself.
bool IsInside(const fs::path& candidate, const fs::path& root) {
    auto [rootEnd, candidateEnd] =
        std::mismatch(root.begin(), root.end(), candidate.begin(), candidate.end());
    return rootEnd == root.end();
}

} // namespace

bool SetDriveRoot(char drive, const fs::path& root) {
    int index = DriveIndex(drive);
    if (index < 0) {
        return false;
    }
    Drives().roots[static_cast<size_t>(index)] = root;
    return true;
}

// Leaves joins and the current drive as they are.
void ClearDriveRoots() {
    for (fs::path& root : Drives().roots) {
        root.clear();
    }
}

bool JoinFolder(std::string_view dosFolder, const fs::path& hostFolder) {
    // "C:" alone passes and yields no components; such a join matches every path on the drive and
    // so takes the place of its root.
    if (dosFolder.size() < 2 || dosFolder[1] != ':' || DriveIndex(dosFolder[0]) < 0 ||
        dosFolder.size() > kMaxDosPathLength) {
        return false;
    }
    const int drive = DriveIndex(dosFolder[0]);
    std::vector<std::string_view> components;
    if (SplitComponents(dosFolder.substr(2), &components) != PathError::None) {
        return false;
    }
    std::vector<Join>& joins = Drives().joins;
    // Any earlier join of the same folder goes first, which makes a second call replace it and an
    // empty host folder remove it.
    joins.erase(std::remove_if(joins.begin(), joins.end(),
                               [&](const Join& join) {
                                   return join.drive == drive &&
                                          join.components.size() == components.size() &&
                                          std::equal(components.begin(), components.end(),
                                                     join.components.begin(), SameIgnoringCase);
                               }),
                joins.end());
    if (!hostFolder.empty()) {
        joins.push_back(Join{drive, {components.begin(), components.end()}, hostFolder});
    }
    return true;
}

void ClearJoinedFolders() {
    Drives().joins.clear();
}

bool SetCurrentDrive(char drive) {
    int index = DriveIndex(drive);
    if (index < 0) {
        return false;
    }
    Drives().current = static_cast<char>('A' + index);
    return true;
}

char CurrentDrive() {
    return Drives().current;
}

HostPath MapDosPath(std::string_view dosPath) {
    if (dosPath.empty()) {
        return {{}, PathError::Empty};
    }
    if (dosPath.size() > kMaxDosPathLength) {
        return {{}, PathError::BadName};
    }
    char drive = Drives().current;
    std::string_view rest = dosPath;
    if (rest.size() >= 2 && rest[1] == ':') {
        if (DriveIndex(rest[0]) < 0) {
            return {{}, PathError::BadDrive};
        }
        drive = rest[0];
        rest.remove_prefix(2);
    } else if (rest.size() >= 2 && IsSeparator(rest[0]) && IsSeparator(rest[1])) {
        return {{}, PathError::BadName};
    }
    std::vector<std::string_view> components;
    // Runs before the root is looked up, so a path with ".." on an unmapped drive reports Escape,
    // not UnmappedDrive.
    if (PathError error = SplitComponents(rest, &components); error != PathError::None) {
        return {{}, error};
    }
    fs::path root = Drives().roots[static_cast<size_t>(DriveIndex(drive))];
    if (const Join* join = FindJoin(DriveIndex(drive), components)) {
        root = join->root;
        // The join's root already stands for these components: with C:\A\B joined, C:\a\b\1.WAV
        // leaves only 1.WAV to look up.
        components.erase(components.begin(),
                         components.begin() + static_cast<ptrdiff_t>(join->components.size()));
    }
    // Tested only after the joins, since a join can supply a root for a drive that has none.
    if (root.empty()) {
        return {{}, PathError::UnmappedDrive};
    }

    fs::path current = root;
    std::error_code error;
    for (size_t i = 0; i < components.size(); ++i) {
        // Only folders on the way down are tested here, so the last component may be a file. A
        // failed query also reads as "not a folder" and ends as NotFound.
        if (!fs::is_directory(current, error)) {
            return {{}, PathError::NotFound};
        }
        fs::path next;
        if (!FindEntry(current, components[i], &next)) {
            return {{}, PathError::NotFound};
        }
        current = std::move(next);
    }
    if (!fs::exists(current, error)) {
        // Also a symbolic link whose target is missing.
        return {{}, PathError::NotFound};
    }

    // The walk matches names only and follows links wherever they lead. Both sides are resolved
    // because the root may itself be reached through a link; comparing a resolved path with an
    // unresolved root would then refuse everything.
    fs::path canonicalRoot = fs::canonical(root, error);
    if (error) {
        return {{}, PathError::NotFound};
    }
    fs::path canonicalPath = fs::canonical(current, error);
    if (error) {
        return {{}, PathError::NotFound};
    }
    if (!IsInside(canonicalPath, canonicalRoot)) {
        return {{}, PathError::Escape};
    }
    // The path handed back is the root plus the names found, with links left unresolved.
    return {current, PathError::None};
}

} // namespace win::dos
