#include "host/platform/InstanceLock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

InstanceLock::InstanceLock(QString path) : m_path(std::move(path)) {}

#ifdef Q_OS_WIN
#include <windows.h>

// Opened without write sharing: a second open fails until the owner's handle closes, which
// the system does when the owner ends.
InstanceLock::Result InstanceLock::tryLock()
{
    if (m_handle != -1)
        return Result::Taken;
    const std::wstring path = QDir::toNativeSeparators(m_path).toStdWString();
    HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        if (code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION)
            return Result::HeldElsewhere;
        m_error = QStringLiteral("cannot open the lock file %1 (error %2)").arg(m_path).arg(code);
        return Result::Failed;
    }
    const QByteArray pid = QByteArray::number(QCoreApplication::applicationPid()) + '\n';
    DWORD written = 0;
    SetEndOfFile(handle);
    WriteFile(handle, pid.constData(), DWORD(pid.size()), &written, nullptr);
    m_handle = reinterpret_cast<qintptr>(handle);
    return Result::Taken;
}

InstanceLock::~InstanceLock()
{
    if (m_handle != -1)
        CloseHandle(reinterpret_cast<HANDLE>(m_handle));
}

#else
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

InstanceLock::Result InstanceLock::tryLock()
{
    if (m_handle != -1)
        return Result::Taken;
    const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        m_error = QStringLiteral("cannot open the lock file %1: %2").arg(m_path, QString::fromLocal8Bit(std::strerror(errno)));
        return Result::Failed;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int code = errno;
        ::close(fd);
        if (code == EWOULDBLOCK)
            return Result::HeldElsewhere;
        m_error = QStringLiteral("cannot lock %1: %2").arg(m_path, QString::fromLocal8Bit(std::strerror(code)));
        return Result::Failed;
    }
    const QByteArray pid = QByteArray::number(QCoreApplication::applicationPid()) + '\n';
    // Written over the last owner's id, then cut to length: emptying the file first would
    // give its block back and take a new one, a journal commit on every start (most of a
    // millisecond on the way to the window). The process id is only a courtesy to whoever
    // looks; the lock holds without it.
    if (::pwrite(fd, pid.constData(), size_t(pid.size()), 0) == pid.size())
        (void)::ftruncate(fd, off_t(pid.size()));
    m_handle = fd;
    return Result::Taken;
}

InstanceLock::~InstanceLock()
{
    if (m_handle != -1)
        ::close(int(m_handle)); // drops the lock
}
#endif
