#pragma once

// An HTTP server on 127.0.0.1 that runs on a thread of its own, so that it keeps sending while the test's
// event loop is busy: it answers every connection with a chunked body without end, as fast as the client
// takes it (a flood), or one byte of it now and then (a drip). It stops at its own limits and counts what
// the client took off the socket.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

class RawHttpSender
{
public:
    enum class Mode { Flood, Drip };

    explicit RawHttpSender(Mode mode, long long maxBytes = 512ll << 20, int dripMs = 50, int maxSeconds = 20)
        : m_mode(mode), m_maxBytes(maxBytes), m_dripMs(dripMs), m_maxSeconds(maxSeconds)
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        ::bind(m_listen, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
        ::listen(m_listen, 4);
        socklen_t len = sizeof addr;
        ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&addr), &len);
        m_port = ntohs(addr.sin_port);
        m_thread = std::thread([this] { serve(); });
    }

    ~RawHttpSender()
    {
        m_stop = true;
        ::shutdown(m_listen, SHUT_RDWR);
        ::close(m_listen);
        if (m_thread.joinable())
            m_thread.join();
    }

    int port() const { return m_port; }
    std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(m_port); }
    // The body bytes written to the socket so far.
    long long sent() const { return m_sent; }
    bool connected() const { return m_connected; }

private:
    void serve()
    {
        const int fd = ::accept(m_listen, nullptr, nullptr);
        if (fd < 0)
            return;
        m_connected = true;
        char request[4096];
        [[maybe_unused]] const ssize_t n = ::recv(fd, request, sizeof request, 0);
        const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nTransfer-Encoding: chunked\r\n\r\n";
        bool ok = writeAll(fd, head.data(), head.size());
        const std::string body(4096, ' ');
        const std::string chunk = "1000\r\n" + body + "\r\n";
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(m_maxSeconds);
        while (ok && !m_stop && m_sent < m_maxBytes && std::chrono::steady_clock::now() < end) {
            if (m_mode == Mode::Flood) {
                ok = writeAll(fd, chunk.data(), chunk.size());
                if (ok)
                    m_sent += static_cast<long long>(body.size());
            } else {
                const std::string one = "1\r\n \r\n";
                ok = writeAll(fd, one.data(), one.size());
                if (ok)
                    m_sent += 1;
                std::this_thread::sleep_for(std::chrono::milliseconds(m_dripMs));
            }
        }
        ::close(fd);
    }

    static bool writeAll(int fd, const char *data, size_t size)
    {
        while (size > 0) {
            const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            data += n;
            size -= size_t(n);
        }
        return true;
    }

    Mode m_mode;
    long long m_maxBytes;
    int m_dripMs;
    int m_maxSeconds;
    int m_listen = -1;
    int m_port = 0;
    std::atomic<long long> m_sent{0};
    std::atomic<bool> m_connected{false};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
