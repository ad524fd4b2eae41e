#include "app/release_fetch.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace dustora::app {

namespace {

constexpr qint64 max_body_bytes = 1 << 20;
// What Qt may hold of the body before it is taken here.
constexpr qint64 read_buffer_bytes = 64 * 1024;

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
    reply->setReadBufferSize(read_buffer_bytes);
    bool refused = false;
    QByteArray body;
    QEventLoop loop;
    const auto refuse = [&] {
        refused = true;
        reply->abort();
        loop.quit();
    };
    QObject::connect(reply, &QNetworkReply::redirected, reply, [&](const QUrl& target) {
        if (target.scheme() == "https")
            emit reply->redirectAllowed();
        else
            refuse();
    });
    // An announced length over the cap ends the exchange before any of it is read.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [&] {
        if (reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() > max_body_bytes)
            refuse();
    });
    // What was read counts, not what was announced: an endless body is cut
    // as soon as it passes the cap.
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [&] {
        body += reply->read(max_body_bytes + 1 - body.size());
        if (body.size() > max_body_bytes)
            refuse();
    });
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, reply, refuse);
    deadline.start(timeout_seconds * 1000);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!refused && !reply->isFinished())
        loop.exec();

    std::optional<updater::HttpResponse> response;
    if (!refused) {
        body += reply->read(max_body_bytes + 1 - body.size());
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (status.isValid() && whole_answer(reply->error()) && body.size() <= max_body_bytes)
            response = updater::HttpResponse{status.toInt(), body.toStdString()};
    }
    reply->deleteLater();
    return response;
}

}  // namespace dustora::app
