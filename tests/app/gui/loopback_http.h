// A one-answer HTTP server on the loopback interface for the update check:
// it serves the same raw answer to every request, or stays silent. It lives
// on the test's thread; the client's waiting loop drives its sockets.
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

class LoopbackHttp : public QObject {
public:
    enum class Mode { Answer, Silent };

    explicit LoopbackHttp(QByteArray answer, Mode mode = Mode::Answer) : m_answer(std::move(answer)), m_mode(mode)
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                m_sockets.append(socket);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { OnRead(socket); });
            }
        });
    }

    // status with reason, the body, and a Content-Length unless streamed
    // (then the end of the body is the end of the connection).
    static QByteArray Answer(const QByteArray& status, const QByteArray& body, bool withLength = true)
    {
        QByteArray answer = "HTTP/1.1 " + status + "\r\nContent-Type: text/plain\r\nConnection: close\r\n";
        if (withLength)
            answer += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
        return answer + "\r\n" + body;
    }

    QString Url(const QString& path = "/update/tessaline.txt") const
    {
        return QString("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }
    // Request heads received, in order.
    const QList<QByteArray>& Requests() const { return m_requests; }

    // A port on which nothing listens.
    static quint16 RefusedPort()
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        const quint16 port = probe.serverPort();
        probe.close();
        return port;
    }

private:
    void OnRead(QTcpSocket* socket)
    {
        QByteArray& pending = m_pending[socket];
        pending += socket->readAll();
        const qsizetype end = pending.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        m_requests.append(pending.left(end));
        pending.clear();
        if (m_mode == Mode::Silent)
            return;
        socket->write(m_answer);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QByteArray m_answer;
    Mode m_mode;
    QList<QTcpSocket*> m_sockets;
    QHash<QTcpSocket*, QByteArray> m_pending;
    QList<QByteArray> m_requests;
};
