/*
 * Makes a file's contents and its name last on the disk before the program goes on. sync() opens
 * the file and flushes it; replace() renames and flushes that change; copy() streams the file into
 * a new one in blocks of one mebibyte, then calls sync() on the copy and deletes the copy when any
 * step fails.
 */
#include "DurableFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_WIN
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace DurableFile {

#ifdef Q_OS_WIN

namespace {

// The pointer is valid only while the QString lives, which is why each caller keeps its native
// path in a local variable.
const wchar_t *wide(const QString &path)
{
    return reinterpret_cast<const wchar_t *>(path.utf16());
}

} // namespace

bool sync(const QString &path)
{
    // FlushFileBuffers needs a handle that may write.
    const QString native = QDir::toNativeSeparators(path);
    // The sharing flags let the flush go on while the file is still open elsewhere.
    const HANDLE h = CreateFileW(wide(native), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    const bool ok = FlushFileBuffers(h) != 0;
    // The handle is closed whether or not the flush succeeded.
    CloseHandle(h);
    return ok;
}

bool replace(const QString &from, const QString &to)
{
    // Write-through: the call returns once the new name is on the disk.
    const QString nativeFrom = QDir::toNativeSeparators(from);
    const QString nativeTo = QDir::toNativeSeparators(to);
    return MoveFileExW(wide(nativeFrom), wide(nativeTo), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

#else

bool sync(const QString &path)
{
    // fsync accepts a read-only descriptor, so the file is opened only for reading.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool replace(const QString &from, const QString &to)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        return false;
    // A name lives in its folder: the folder is flushed for the new name to last.
    const int fd = ::open(QFile::encodeName(QFileInfo(to).absolutePath()).constData(),
                          O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that cannot be opened or flushed does not fail the call, since the rename has
    // already happened.
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
    return true;
}

#endif

bool copy(const QString &from, const QString &to)
{
    QFile in(from);
    QFile out(to);
    // NewOnly refuses an existing target, so the removal below can only ever delete the copy this
    // call made.
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    QByteArray block;
    bool ok = true;
    // read() returns empty both at the end and on an error, which is why in's error is checked
    // after the loop.
    while (ok && !(block = in.read(1 << 20)).isEmpty())
        ok = out.write(block) == block.size();
    ok = ok && in.error() == QFileDevice::NoError && out.flush();
    out.close();
    // The write error is read only after close(), which may still write.
    ok = ok && out.error() == QFileDevice::NoError && sync(to);
    if (!ok)
        QFile::remove(to);
    return ok;
}

} // namespace DurableFile
