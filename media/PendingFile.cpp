/*
 * Writes a file under a hidden temporary name beside its final path and renames it into place on
 * commit; the destructor unlinks the temporary file unless the commit succeeded. Calls run create,
 * then write, then commitAll. WriteFileWhole chains the three and stops at the first failure, each
 * leaving its reason in error.
 */
#include "media/PendingFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

std::string folderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    // A path like "/x" keeps "/" as its folder, and a bare name uses ".", so the temporary file
    // lands in the working folder.
    return slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
}

std::string nameOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

PendingFile::PendingFile(std::string finalPath) : m_finalPath(std::move(finalPath)) {}

PendingFile::~PendingFile()
{
    if (!m_committed && !m_tempPath.empty())
        ::unlink(m_tempPath.c_str());
}

bool PendingFile::create(std::string& error)
{
    const std::string folder = folderOf(m_finalPath);
    // For "out/clip.mp4" the pattern is "out/.clip.mp4.XXXXXX"; mkstemp replaces the six X in
    // place, so pattern holds the real name afterwards.
    std::string pattern = folder + "/." + nameOf(m_finalPath) + ".XXXXXX";
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        error = "cannot write in " + folder + ": " + std::strerror(errno);
        return false;
    }
    // mkstemp's 0600 would follow the file through the rename.
    ::fchmod(fd, 0644);
    ::close(fd);
    m_tempPath = pattern;
    return true;
}

bool PendingFile::commitAll(const std::vector<PendingFile*>& files, std::string& error)
{
    error.clear();
    size_t done = 0;
    for (; done < files.size(); ++done) {
        PendingFile& f = *files[done];
        if (std::rename(f.m_tempPath.c_str(), f.m_finalPath.c_str()) != 0) {
            error = "cannot create " + f.m_finalPath + ": " + std::strerror(errno);
            break;
        }
        f.m_committed = true;
    }
    if (error.empty())
        return true;
    // Only the first done files were renamed, and these are unlinked from their final names; the
    // rest keep their temporary files for their destructors.
    for (size_t i = 0; i < done; ++i)
        ::unlink(files[i]->m_finalPath.c_str());
    return false;
}

bool PendingFile::write(std::string_view content, std::string& error)
{
    std::FILE* out = std::fopen(m_tempPath.c_str(), "wb");
    if (!out) {
        error = "cannot write " + m_finalPath + ": " + std::strerror(errno);
        return false;
    }
    const bool written = std::fwrite(content.data(), 1, content.size(), out) == content.size();
    // errno is saved before fclose, which may change it, so the write's own reason is reported
    // when fwrite fell short.
    const int writeErrno = errno;
    // A full disk may only show when the buffer is flushed.
    if (std::fclose(out) != 0 || !written) {
        error = "cannot write " + m_finalPath + ": " + std::strerror(written ? errno : writeErrno);
        return false;
    }
    return true;
}

bool WriteFileWhole(const std::string& path, std::string_view content, std::string& error)
{
    PendingFile file(path);
    return file.create(error) && file.write(content, error) &&
           PendingFile::commitAll({&file}, error);
}
