// A plain HTTP GET that the caller waits for, with a time limit and a cap on
// the body's size, so that a silent or misbehaving server cannot hang the
// program or fill its memory.
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace platform {

struct HttpGetLimits {
    int timeoutMs = 10000;        // the whole exchange, connecting included
    qint64 maxBodyBytes = 1024;   // a longer body is a failure
};

enum class HttpGetStatus {
    Ok,        // a 2xx answer whose body is in the result
    Failed,    // no connection, a failed request or an error status
    TimedOut,  // no complete answer within the time limit
    TooLarge,  // the body was longer than the cap
};

struct HttpGetResult {
    HttpGetStatus status = HttpGetStatus::Failed;
    int httpStatus = 0;  // 0 when no answer came
    QByteArray body;     // only for Ok
    bool Succeeded() const { return status == HttpGetStatus::Ok; }
};

// Fetches url with the user agent given, bypassing caches. The GUI thread's
// events go on meanwhile (painting, timers, sockets), but user input is held
// back until the exchange has ended.
HttpGetResult HttpGet(const QUrl& url, const QString& userAgent, const HttpGetLimits& limits = {});

}  // namespace platform
