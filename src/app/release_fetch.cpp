#include "app/release_fetch.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace dustora::app {

namespace {

constexpr qint64 max_body_bytes = 1 << 20;

}  // namespace

std::optional<updater::HttpResponse> fetch_release(const std::string& url, int timeout_seconds) {
    QNetworkAccessManager network;
    QNetworkRequest request(QUrl(QString::fromStdString(url)));
    request.setRawHeader("Accept", "application/vnd.github+json");
    request.setRawHeader("User-Agent", "Dustora-update-check");
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setTransferTimeout(timeout_seconds * 1000);

    QNetworkReply* reply = network.get(request);
    bool refused = false;
    QObject::connect(reply, &QNetworkReply::redirected, reply, [&](const QUrl& target) {
        if (target.scheme() == "https") {
            emit reply->redirectAllowed();
        } else {
            refused = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [&](qint64 received, qint64) {
        if (received > max_body_bytes) {
            refused = true;
            reply->abort();
        }
    });
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, reply, [&] {
        refused = true;
        reply->abort();
    });
    deadline.start(timeout_seconds * 1000);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    std::optional<updater::HttpResponse> response;
    const QByteArray body = reply->readAll();
    if (!refused && status.isValid() && body.size() <= max_body_bytes) {
        response = updater::HttpResponse{status.toInt(), body.toStdString()};
    }
    reply->deleteLater();
    return response;
}

}  // namespace dustora::app
