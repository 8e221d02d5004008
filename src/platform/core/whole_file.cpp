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

bool WholeFile::Open(const std::string& path, std::string& error) {
    Abandon();
    if (const char* why = NotAFileToReplace(path)) {
        error = why;
        return false;
    }
    for (int n = 0; n < 100; ++n) {
        const std::string name = path + ".partial" + (n == 0 ? "" : std::to_string(n));
        std::FILE* file = nullptr;
        switch (HostCreateNewFile(name, error, &file)) {
            case NewFile::Created:
                path_ = path;
                partial_ = name;
                file_ = file;
                return true;
            case NewFile::Exists: continue;
            case NewFile::Failed: return false;
        }
    }
    error = path + ".partial: every name is taken";
    return false;
}

bool WholeFile::Commit(std::string& error) {
    if (file_ == nullptr) {
        error = "nothing to write";
        return false;
    }
    bool ok = std::fflush(file_) == 0 && !std::ferror(file_);
    if (!ok) error = std::strerror(errno);
    if (std::fclose(file_) != 0 && ok) {
        ok = false;
        error = std::strerror(errno);
    }
    file_ = nullptr;
    std::error_code ec;
    if (ok) fs::rename(partial_, path_, ec);
    if (ok && ec) {
        ok = false;
        error = ec.message();
    }
    if (!ok) {
        fs::remove(partial_, ec);
        error = "cannot write " + path_ + ": " + error;
    }
    partial_.clear();
    return ok;
}

bool WholeFile::CutBack(long size, std::string& error) {
    if (partial_.empty()) return false;
    if (file_ != nullptr) std::fclose(file_);
    std::error_code ec;
    fs::resize_file(partial_, static_cast<std::uintmax_t>(size), ec);
    file_ = ec ? nullptr : std::fopen(partial_.c_str(), "r+b");
    if (file_ != nullptr && std::fseek(file_, 0, SEEK_END) == 0) return true;
    error = ec ? ec.message() : std::strerror(errno);
    return false;
}

void WholeFile::Abandon() {
    if (file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
    std::error_code ec;
    if (!partial_.empty()) fs::remove(partial_, ec);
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
