/*
 * Waits for an asynchronous Qt request by running a local event loop until the reply finishes. The
 * handlers share the body and two flags with the function by reference; a handler that gives up
 * sets its flag and aborts the reply, which ends the loop as well. Once the loop is left, the
 * flags, the reply's error and the HTTP status decide the result.
 */
#include "platform/gui/http_get.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace platform {

HttpGetResult HttpGet(const QUrl& url, const QString& userAgent, const HttpGetLimits& limits)
{
    HttpGetResult result;
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        return result;

    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, userAgent);
    request.setRawHeader("Accept", "*/*");
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setRawHeader("Cache-Control", "no-cache");

    QNetworkReply* reply = manager.get(request);
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    bool timedOut = false;
    bool tooLarge = false;
    QByteArray body;

    // The cap itself still passes: with 1024 allowed and 1000 held, 24 more bytes fit and 25 do
    // not.
    const auto overCap = [&](qint64 more) { return body.size() + more > limits.maxBodyBytes; };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, [&] {
        // A declared length can end the exchange before the body is read; readyRead still counts,
        // since the header may be missing.
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > limits.maxBodyBytes) {
            tooLarge = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        if (tooLarge || timedOut)
            return;
        if (overCap(reply->bytesAvailable())) {
            tooLarge = true;
            reply->abort();
            return;
        }
        body += reply->readAll();
    });
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);

    timer.start(limits.timeoutMs);
    // quit() has no effect on a loop that is not yet running, so entering it after the reply
    // finished would miss the signal.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    timer.stop();

    if (!tooLarge && !timedOut && reply->bytesAvailable() > 0) {
        if (overCap(reply->bytesAvailable()))
            tooLarge = true;
        else
            body += reply->readAll();
    }
    result.httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // abort() leaves an error on the reply too, so the flags are tested first; otherwise both
    // cases would read as Failed.
    if (timedOut)
        result.status = HttpGetStatus::TimedOut;
    else if (tooLarge)
        result.status = HttpGetStatus::TooLarge;
    else if (reply->error() != QNetworkReply::NoError || result.httpStatus < 200 || result.httpStatus > 299)
        result.status = HttpGetStatus::Failed;
    else {
        result.status = HttpGetStatus::Ok;
        result.body = body;
    }
    delete reply;
    return result;
}

}  // namespace platform
