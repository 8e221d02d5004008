// Partial files through the host's create-if-new, put in place by one rename; the register of
// the run's output names compares them as absolute paths with the folders' links resolved (the
// last part is never followed: a link there is replaced, not written through).
#include "platform/core/whole_file.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/core/host.h"
#include "platform/core/printable.h"

namespace fs = std::filesystem;

const char* NotAFileToReplace(const std::string& path) {
    // Hop by hop, so that a hop into /proc is seen: /dev/stdout, /dev/fd/1 and a user's own link
    // to /proc/self/fd/1 name a descriptor the process has open, whatever that leads to.
    std::error_code ec;
    fs::path at = path;
    for (int hops = 0; hops < 40; ++hops) {
        const fs::file_type type = fs::symlink_status(at, ec).type();
        if (ec || type == fs::file_type::not_found)
            return nullptr;  // a new file, or a dangling link
        const fs::path folder = fs::weakly_canonical(fs::absolute(at, ec).parent_path(), ec);
        if (!ec && (folder == "/proc" || folder.string().rfind("/proc/", 0) == 0))
            return "an open file of the process is there, not a file to replace";
        if (type == fs::file_type::regular) return nullptr;
        if (type != fs::file_type::symlink)
            return "a FIFO, a device or a folder is there, not a file to replace";
        fs::path target = fs::read_symlink(at, ec);
        if (ec) return nullptr;
        at = target.is_absolute() ? target : at.parent_path() / target;
    }
    return nullptr;  // a loop of links: replaced like any link
}

namespace {

// The longest file name the file systems in use take (ext4, XFS, Btrfs, tmpfs; NTFS takes 255
// characters), in bytes.
constexpr std::size_t kNameMax = 255;
constexpr int kTemporaryNames = 100;

// The temporary beside PATH: its file name with ".partial" (and a number where that is taken),
// the file name shortened, at a whole UTF-8 character, where the whole would be too long.
std::string PartialName(const std::string& path, int n) {
    const std::string tail = ".partial" + (n == 0 ? "" : std::to_string(n));
    const char separators[] = {'/', static_cast<char>(fs::path::preferred_separator), '\0'};
    const std::size_t slash = path.find_last_of(separators);
    const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    std::size_t keep = path.size() - start;
    if (keep + tail.size() > kNameMax) {
        keep = kNameMax - tail.size();
        while (keep > 0 && (static_cast<unsigned char>(path[start + keep]) & 0xC0) == 0x80) --keep;
    }
    return path.substr(0, start + keep) + tail;
}

}  // namespace

bool WholeFile::Open(const std::string& path, std::string& error) {
    Abandon();
    if (const char* why = NotAFileToReplace(path)) {
        error = why;
        return false;
    }
    int n = 0;
    for (; n < kTemporaryNames && file_ == nullptr; ++n) {
        const std::string name = PartialName(path, n);
        std::FILE* file = nullptr;
        NewFile made = HostCreateNewFile(name, error, &file);
        // A temporary that a killed run left is removed, and its name taken.
        if (made == NewFile::Exists && HostRemoveIfStale(name))
            made = HostCreateNewFile(name, error, &file);
        if (made == NewFile::Failed) return false;
        if (made == NewFile::Created) {
            path_ = path;
            partial_ = name;
            file_ = file;
        }
    }
    if (file_ == nullptr) {
        error = "every temporary name beside it is being written";
        return false;
    }
    // Those that killed runs left further along go too, so that none pile up.
    for (std::string name; n < kTemporaryNames && fs::exists(name = PartialName(path, n)); ++n)
        HostRemoveIfStale(name);
    return true;
}

std::string WholeFile::WhereNow() const {
    const std::string now = file_ != nullptr ? HostOpenFilePath(file_) : "";
    return now.empty() ? partial_ : now;
}

bool WholeFile::Commit(std::string& error) {
    if (file_ == nullptr) {
        error = "nothing to write";
        return false;
    }
    bool ok = std::fflush(file_) == 0 && !std::ferror(file_);
    if (!ok) error = std::strerror(errno);
    // Put in place while still open, so that it is never taken for a killed run's; not while
    // the process is being ended at once, which puts a recording in place itself.
    while (HostEndingAtOnce()) HostSleep(1);
    std::error_code ec;
    if (ok) fs::rename(partial_, path_, ec);
    if (ok && ec) {
        ok = false;
        error = ec.message();
    }
    if (!ok) fs::remove(WhereNow(), ec);  // where it is now, its folder renamed or not
    if (std::fclose(file_) != 0 && ok) {
        // Nothing was left unwritten by the flush: a failure here is the file system's late
        // report, and the name may now hold a file it did not finish.
        ok = false;
        error = std::strerror(errno);
    }
    file_ = nullptr;
    if (!ok) error = "cannot write " + Printable(path_) + ": " + error;
    partial_.clear();
    return ok;
}

bool WholeFile::CutBack(long size, std::string& error) {
    if (partial_.empty()) return false;
    partial_ = WhereNow();
    if (file_ != nullptr) std::fclose(file_);
    std::error_code ec;
    fs::resize_file(partial_, static_cast<std::uintmax_t>(size), ec);
    file_ = ec ? nullptr : std::fopen(partial_.c_str(), "r+b");
    if (file_ != nullptr && std::fseek(file_, 0, SEEK_END) == 0) return true;
    error = ec ? ec.message() : std::strerror(errno);
    return false;
}

void WholeFile::Abandon() {
    std::error_code ec;
    if (!partial_.empty()) fs::remove(WhereNow(), ec);
    if (file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
    partial_.clear();
}

namespace {

struct Claim {
    fs::path path;  // a file, or a folder with a pattern
    std::string prefix, ext;
    bool folder = false;
    std::string what;
};
std::vector<Claim> claims;

// The same file whatever way its name was written: absolute, the folder's links resolved.
fs::path Key(const std::string& path) {
    std::error_code ec;
    fs::path p = fs::absolute(fs::path(path), ec);
    if (ec) p = fs::path(path);
    fs::path folder = fs::weakly_canonical(p.parent_path(), ec);
    if (ec) folder = p.parent_path().lexically_normal();
    return folder / p.filename();
}

fs::path FolderKey(const std::string& dir) {
    std::error_code ec;
    fs::path p = fs::weakly_canonical(fs::absolute(fs::path(dir), ec), ec);
    if (ec) p = fs::path(dir).lexically_normal();
    return p;
}

bool InPattern(const Claim& folder, const fs::path& file) {
    if (file.parent_path() != folder.path) return false;
    const std::string name = file.filename().string();
    const std::size_t digits = name.size() - folder.prefix.size() - folder.ext.size();
    if (name.size() <= folder.prefix.size() + folder.ext.size() ||
        name.compare(0, folder.prefix.size(), folder.prefix) != 0 ||
        name.compare(name.size() - folder.ext.size(), folder.ext.size(), folder.ext) != 0)
        return false;
    for (std::size_t i = 0; i < digits; ++i)
        if (!std::isdigit(static_cast<unsigned char>(name[folder.prefix.size() + i]))) return false;
    return true;
}

const Claim* ClashWith(const fs::path& file) {
    for (const Claim& c : claims)
        if (c.folder ? InPattern(c, file) : c.path == file) return &c;
    return nullptr;
}

}  // namespace

bool ClaimOutput(const std::string& path, const std::string& what, std::string& clash) {
    const fs::path key = Key(path);
    if (const Claim* other = ClashWith(key)) {
        clash = other->what;
        return false;
    }
    claims.push_back(Claim{key, "", "", false, what});
    return true;
}

bool ClaimOutputFolder(const std::string& dir, const std::string& prefix, const std::string& ext,
                       const std::string& what, std::string& clash) {
    Claim folder{FolderKey(dir), prefix, ext, true, what};
    for (const Claim& c : claims) {
        if (!c.folder && InPattern(folder, c.path)) {
            clash = c.what;
            return false;
        }
    }
    claims.push_back(std::move(folder));
    return true;
}

bool OutputClaimed(const std::string& path) {
    return ClashWith(Key(path)) != nullptr;
}

void ForgetOutputs() {
    claims.clear();
}
