// Files that are no regular files, named as the test wants: a FIFO, a socket and a link to a device. While
// they exist a thread opens the FIFO's writing end whenever a reader waits on it, and closes it at once:
// code that wrongly opens the FIFO then reads an empty file instead of waiting for ever, so that the test
// fails rather than hangs.
#pragma once

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

class SpecialFiles {
  public:
    SpecialFiles(const std::string& FifoPath, const std::string& SocketPath, const std::string& DevicePath,
                 const std::string& Device = "/dev/zero")
        : Fifo(FifoPath), Socket(SocketPath), DeviceLink(DevicePath) {
        made_ = ::mkfifo(Fifo.c_str(), 0600) == 0 && MakeSocket() &&
                ::symlink(Device.c_str(), DeviceLink.c_str()) == 0;
        if (made_) unblocker_ = std::thread([this] { Unblock(); });
    }
    ~SpecialFiles() {
        stop_ = true;
        if (unblocker_.joinable()) unblocker_.join();
    }
    SpecialFiles(const SpecialFiles&) = delete;
    SpecialFiles& operator=(const SpecialFiles&) = delete;

    // False when one of the files could not be made.
    bool Made() const { return made_; }
    std::vector<std::string> All() const { return {Fifo, Socket, DeviceLink}; }

    const std::string Fifo, Socket, DeviceLink;

  private:
    bool MakeSocket() const {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (Socket.size() >= sizeof(address.sun_path)) return false;
        std::memcpy(address.sun_path, Socket.c_str(), Socket.size());
        const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
        const bool bound = s >= 0 && ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
        if (s >= 0) ::close(s);
        return bound;
    }

    // Opening the writing end without waiting succeeds only while some reader has the FIFO open.
    void Unblock() {
        while (!stop_) {
            const int fd = ::open(Fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) ::close(fd);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    bool made_ = false;
    std::atomic<bool> stop_{false};
    std::thread unblocker_;
};
