#include <gtest/gtest.h>

#include <QNetworkProxy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>

#include "app/panels/release_fetch.h"

using dustora::app::fetch_release;
using dustora::updater::check;
using dustora::updater::HttpResponse;
using dustora::updater::ReleaseState;

namespace {

// A small HTTP server on 127.0.0.1 answering by path; it runs in the test's
// thread and is served while the fetch waits in its own event loop.
class LocalServer {
  public:
    LocalServer() {
        // With no port given, QTcpServer takes a free one, which url reads back through
        // serverPort.
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            // One signal may stand for several waiting connections, so they are taken until null
            // comes back.
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket,
                                 [this, socket] { answer(socket); });
            }
        });
    }

    std::string url(const char* path) const {
        return "http://127.0.0.1:" + std::to_string(port()) + path;
    }
    quint16 port() const { return server_.serverPort(); }

  private:
    static void reply(QTcpSocket* socket, const QByteArray& status, const QByteArray& body,
                      const QByteArray& extra = {}) {
        // Content-Length counts the body's bytes, not its characters. A header passed in extra
        // must bring its own line end, as the Connection header follows it directly.
        socket->write(
            "HTTP/1.1 " + status + "\r\nContent-Type: application/json\r\nContent-Length: " +
            QByteArray::number(body.size()) + "\r\n" + extra + "Connection: close\r\n\r\n" + body);
        // Qt closes the socket only after the pending bytes are written, so the body still goes
        // out whole.
        socket->disconnectFromHost();
    }

    // Sends a body without end, a block whenever the last one has gone,
    // counting what went.
    void stream(QTcpSocket* socket, const QByteArray& head, bool chunked) {
        socket->write(head);
        // The chunk's length is in hexadecimal: 10000 is 65536, the 64 * 1024 bytes that follow
        // it.
        const QByteArray block = chunked ? "10000\r\n" + QByteArray(64 * 1024, 'x') + "\r\n"
                                         : QByteArray(64 * 1024, 'x');
        // Writing the head sets this going: its own bytesWritten signal queues the first block,
        // and each block that has gone queues the next.
        QObject::connect(socket, &QTcpSocket::bytesWritten, socket,
                         [this, socket, block](qint64 n) {
                             // The head and the chunk framing are counted too, so the figure is
                             // slightly above the body's own bytes.
                             body_bytes_sent += n;
                             if (socket->bytesToWrite() == 0)
                                 socket->write(block);
                         });
    }

    void answer(QTcpSocket* socket) {
        const QByteArray request = socket->readAll();
        QByteArray path = request.split(' ').value(1);
        // A request sent through a proxy names the whole address.
        if (path.startsWith("http://"))
            path = path.mid(path.indexOf('/', 7));
        headers_seen = request;
        if (path == "/ok") {
            reply(socket, "200 OK",
                  R"({"tag_name": "v9.1.0", "html_url": "https://example.org/r", "draft": false})");
        } else if (path == "/missing") {
            reply(socket, "404 Not Found", R"({"message": "Not Found"})");
        } else if (path == "/limited") {
            reply(socket, "403 Forbidden", R"({"message": "rate limit"})");
        } else if (path == "/html") {
            reply(socket, "200 OK", "<html><body>hello</body></html>");
        } else if (path == "/array") {
            reply(socket, "200 OK", R"([{"tag_name": "v9.1.0"}])");
        } else if (path == "/to-http") {
            reply(socket, "302 Found", "",
                  "Location: " + QByteArray::fromStdString(url("/ok")) + "\r\n");
        } else if (path == "/huge") {
            stream(socket, "HTTP/1.1 200 OK\r\nContent-Length: 104857600\r\n\r\n", false);
        } else if (path == "/cut") {
            socket->write(
                "HTTP/1.1 200 OK\r\nContent-Length: 200\r\n\r\n"
                R"({"tag_name": "v9.1.0", "html_url": "https://example.org/r"})");
            socket->disconnectFromHost();
        } else if (path == "/endless") {
            stream(socket, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n", true);
        }
        // "/silent": accepted, never answered.
    }

    QTcpServer server_;

  public:
    QByteArray headers_seen;
    qint64 body_bytes_sent = 0;
};

// The application's proxies: the local server, named only once the test lets
// the answer go (or after a few seconds), as a system lookup that hangs would.
class HeldProxies : public QNetworkProxyFactory {
  public:
    explicit HeldProxies(quint16 port) : port_(port) {}

    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery&) override {
        asked_on_main = QThread::currentThread() == QCoreApplication::instance()->thread();
        asked = true;
        std::unique_lock lock(mutex_);
        released_.wait_for(lock, std::chrono::seconds(3), [this] { return let_go_; });
        return {QNetworkProxy(QNetworkProxy::HttpProxy, "127.0.0.1", port_)};
    }

    void let_go() {
        const std::lock_guard lock(mutex_);
        let_go_ = true;
        released_.notify_all();
    }

    std::atomic<bool> asked = false;
    std::atomic<bool> asked_on_main = false;

  private:
    quint16 port_;
    std::mutex mutex_;
    std::condition_variable released_;
    bool let_go_ = false;
};

// The fetcher given to check ignores the address and the timeout and returns the response already
// fetched. Against 2.2.0, the v9.1.0 of "/ok" counts as newer.
ReleaseState state_of(const std::optional<HttpResponse>& response) {
    return check("2.2.0", [&](const std::string&, int) { return response; }).state;
}

}  // namespace

TEST(ReleaseFetch, AnswersOfALocalServer) {
    LocalServer server;
    const auto ok = fetch_release(server.url("/ok"), 5);
    ASSERT_TRUE(ok.has_value());
    EXPECT_EQ(ok->status, 200);
    EXPECT_EQ(state_of(ok), ReleaseState::newer);
    EXPECT_TRUE(server.headers_seen.contains("Accept: application/vnd.github+json"));
    EXPECT_TRUE(server.headers_seen.contains("User-Agent: Dustora-update-check"));

    // A 404 means that there is no release, while a refusal or a body that is not a JSON object
    // counts as offline.
    EXPECT_EQ(state_of(fetch_release(server.url("/missing"), 5)), ReleaseState::none);
    EXPECT_EQ(state_of(fetch_release(server.url("/limited"), 5)), ReleaseState::offline);
    EXPECT_EQ(state_of(fetch_release(server.url("/html"), 5)), ReleaseState::offline);
    EXPECT_EQ(state_of(fetch_release(server.url("/array"), 5)), ReleaseState::offline);
}

TEST(ReleaseFetch, RefusesPlainRedirectsLargeOrEndlessBodiesAndSilence) {
    LocalServer server;
    for (const char* path : {"/to-http", "/cut", "/huge", "/endless", "/silent"}) {
        EXPECT_FALSE(fetch_release(server.url(path), 2).has_value()) << path;
    }
}

TEST(ReleaseFetch, ABodyOverTheCapIsCutWhereItPassesIt) {
    // The body's bytes the server got out before the exchange ended: well
    // under what an endless sender pushes in the timeout, which is the
    // memory the fetch would otherwise have taken.
    constexpr qint64 bound = 16 << 20;
    for (const char* path : {"/huge", "/endless"}) {
        // A new server for each path starts the count at zero.
        LocalServer server;
        EXPECT_FALSE(fetch_release(server.url(path), 6).has_value()) << path;
        EXPECT_LT(server.body_bytes_sent, bound) << path;
    }
}

TEST(ReleaseFetch, AWorkerIsAnsweredThroughTheApplicationsThread) {
    // The worker never runs Qt's network itself: the exchange happens in the
    // event loop of this thread, which the wait below keeps turning.
    LocalServer server;
    // Status 0 stands for no response at all, which is what a silent server must lead to.
    for (const auto& [path, status] : {std::pair{"/ok", 200}, {"/missing", 404}, {"/silent", 0}}) {
        // The path is copied into the lambda by name, as C++17 does not let a lambda capture a
        // structured binding directly.
        auto answer = std::async(std::launch::async, [&server, path = path] {
            return fetch_release(server.url(path), 2);
        });
        // Asking with a zero wait keeps this thread free to turn its event loop. Calling get at
        // once would block the loop that the server and the exchange need. The 10 seconds leave
        // ample room over the fetch's own 2.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
            10000))
            << path;
        const auto response = answer.get();
        EXPECT_EQ(response ? response->status : 0, status) << path;
    }
}

TEST(ReleaseFetch, AWorkerAsksForTheProxiesWhileTheApplicationsThreadTurns) {
    // Asking the system for proxies may not return for minutes: the worker
    // asks, the application's thread goes on with its events meanwhile, and
    // the exchange then goes through the proxy the worker was given.
    LocalServer proxy;
    auto* proxies = new HeldProxies(proxy.port());
    QNetworkProxyFactory::setApplicationProxyFactory(proxies);
    auto answer =
        std::async(std::launch::async, [] { return fetch_release("http://release.test/ok", 5); });
    EXPECT_TRUE(QTest::qWaitFor([&] { return proxies->asked.load(); }, 5000));
    bool turned = false;
    QTimer::singleShot(0, [&turned] { turned = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return turned; }, 1000));
    EXPECT_FALSE(proxies->asked_on_main);
    proxies->let_go();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
        10000));
    const auto response = answer.get();
    EXPECT_EQ(response ? response->status : 0, 200);
    EXPECT_TRUE(proxy.headers_seen.startsWith("GET http://release.test/ok "));
    QNetworkProxyFactory::setApplicationProxyFactory(nullptr);
}
