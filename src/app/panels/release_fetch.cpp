#include "app/panels/release_fetch.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <functional>
#include <future>

namespace dustora::app {

namespace {

constexpr qint64 max_body_bytes = 1 << 20;
// What Qt may hold of the body before it is taken here.
constexpr qint64 read_buffer_bytes = 64 * 1024;

using Answer = std::optional<updater::HttpResponse>;
using Done = std::function<void(Answer)>;

// The proxies the system names for the address. On Windows this asks WinHTTP,
// which may look for a proxy configuration on the network first (DHCP, then
// a "wpad" host) and, under Wine, has been seen not to return for minutes:
// so it is asked by the thread that waits for the answer, never by the
// window's thread, which must stay free to close the window.
QList<QNetworkProxy> proxies_for(const std::string& url) {
    return QNetworkProxyFactory::proxyForQuery(
        QNetworkProxyQuery(QUrl(QString::fromStdString(url))));
}

// Hands the proxies found beforehand to the exchange, for its first request
// and for any it is redirected to, so that it never asks the system itself.
class FoundProxies : public QNetworkProxyFactory {
  public:
    explicit FoundProxies(QList<QNetworkProxy> proxies) : proxies_(std::move(proxies)) {
        if (proxies_.isEmpty())
            proxies_.append(QNetworkProxy::NoProxy);
    }
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery&) override { return proxies_; }

  private:
    QList<QNetworkProxy> proxies_;
};

// An error answer of the server (404, 403, 500, ...) is still an answer, for
// the check to judge; a broken transfer (a body cut short, a reset, a
// timeout) is none.
bool whole_answer(QNetworkReply::NetworkError error) {
    return error == QNetworkReply::NoError ||
           (error >= QNetworkReply::ContentAccessDenied &&
            error <= QNetworkReply::UnknownContentError) ||
           (error >= QNetworkReply::InternalServerError &&
            error <= QNetworkReply::UnknownServerError);
}

// One exchange on the application's thread. It belongs to the application
// object, so it goes with it, and deletes itself once it has answered.
class ReleaseRequest : public QObject {
  public:
    ReleaseRequest(const std::string& url, int timeout_seconds, QList<QNetworkProxy> proxies,
                   Done done)
        : QObject(QCoreApplication::instance()), done_(std::move(done)) {
        // The manager owns the factory.
        network_.setProxyFactory(new FoundProxies(std::move(proxies)));
        QNetworkRequest request(QUrl(QString::fromStdString(url)));
        request.setRawHeader("Accept", "application/vnd.github+json");
        request.setRawHeader("User-Agent", "Dustora-update-check");
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::UserVerifiedRedirectPolicy);
        request.setTransferTimeout(timeout_seconds * 1000);

        reply_ = network_.get(request);
        reply_->setReadBufferSize(read_buffer_bytes);
        connect(reply_, &QNetworkReply::redirected, this, [this](const QUrl& target) {
            if (target.scheme() == "https")
                emit reply_->redirectAllowed();
            else
                answer(std::nullopt);
        });
        // An announced length over the cap ends the exchange before any of it is read.
        connect(reply_, &QNetworkReply::metaDataChanged, this, [this] {
            if (reply_->header(QNetworkRequest::ContentLengthHeader).toLongLong() > max_body_bytes)
                answer(std::nullopt);
        });
        // What was read counts, not what was announced: an endless body is
        // cut as soon as it passes the cap.
        connect(reply_, &QNetworkReply::readyRead, this, [this] {
            if (!take_body())
                answer(std::nullopt);
        });
        connect(reply_, &QNetworkReply::finished, this, [this] { answer(whole()); });
        deadline_.setSingleShot(true);
        connect(&deadline_, &QTimer::timeout, this, [this] { answer(std::nullopt); });
        deadline_.start(timeout_seconds * 1000);
    }

  private:
    // Takes what arrived; false once the body passed the cap.
    bool take_body() {
        body_ += reply_->read(max_body_bytes + 1 - body_.size());
        return body_.size() <= max_body_bytes;
    }

    Answer whole() {
        const QVariant status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!take_body() || !status.isValid() || !whole_answer(reply_->error()))
            return std::nullopt;
        return updater::HttpResponse{status.toInt(), body_.toStdString()};
    }

    // Answers once; whatever the reply does after that is not heard.
    void answer(Answer result) {
        if (!done_)
            return;
        deadline_.stop();
        reply_->disconnect(this);
        reply_->abort();
        Done done = std::move(done_);
        done_ = nullptr;
        deleteLater();
        done(std::move(result));
    }

    Done done_;
    QNetworkAccessManager network_{this};
    QNetworkReply* reply_ = nullptr;
    QByteArray body_;
    QTimer deadline_{this};
};

ReleaseRequest* request_release(const std::string& url, int timeout_seconds,
                                QList<QNetworkProxy> proxies, Done done) {
    return new ReleaseRequest(url, timeout_seconds, std::move(proxies), std::move(done));
}

}  // namespace

Answer fetch_release(const std::string& url, int timeout_seconds) {
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr)
        return std::nullopt;
    if (QThread::currentThread() == application->thread()) {
        Answer result;
        bool answered = false;
        QEventLoop loop;
        const QPointer<ReleaseRequest> request =
            request_release(url, timeout_seconds, proxies_for(url), [&](Answer a) {
                result = std::move(a);
                answered = true;
                loop.quit();
            });
        if (!answered)
            loop.exec();
        // Its deletion was posted to an event loop that may not turn again.
        delete request.data();
        return result;
    }
    // A worker finds the proxies, hands the exchange to the application's
    // thread and waits. The promise goes unkept when the application ends
    // first: no answer then.
    QList<QNetworkProxy> proxies = proxies_for(url);
    auto promise = std::make_shared<std::promise<Answer>>();
    std::future<Answer> result = promise->get_future();
    QMetaObject::invokeMethod(
        application,
        [url, timeout_seconds, proxies = std::move(proxies), promise] {
            request_release(url, timeout_seconds, proxies,
                            [promise](Answer a) { promise->set_value(std::move(a)); });
        },
        Qt::QueuedConnection);
    try {
        return result.get();
    } catch (const std::future_error&) {
        return std::nullopt;
    }
}

}  // namespace dustora::app
