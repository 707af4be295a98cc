// A tiny HTTP server on 127.0.0.1 (a free port) for the real-engine tests:
// serves fixed pages, records every request with its body, and can hold a
// path's answer back for ever.
#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QVector>

namespace webpane::test {

// Buffers each connection's bytes until a whole request is in, records it, then answers and closes
// unless its path is held. The socket's readyRead signal drives Read, so a test needs a running Qt
// event loop; pages and holds must be set before the request arrives.
struct Request {
  QByteArray method;
  QByteArray path;
  QByteArray body;
};

class TestServer : public QObject {
 public:
  TestServer() {
    server_.listen(QHostAddress::LocalHost, 0);
    connect(&server_, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* socket = server_.nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Read(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      }
    });
  }
  QString Url(const QString& path) const {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path);
  }
  void Serve(const QByteArray& path, const QByteArray& html) { pages_[path] = html; }
  void Hold(const QByteArray& path) { held_.append(path); }
  QVector<Request> requests;

 private:
  void Read(QTcpSocket* socket) {
    QByteArray& data = buffers_[socket];
    data += socket->readAll();
    int head_end = data.indexOf("\r\n\r\n");
    // The request may come in pieces; what has arrived stays buffered for the next readyRead.
    if (head_end < 0) return;
    QByteArray head = data.left(head_end);
    int length = 0;
    for (const QByteArray& line : head.split('\n'))
      if (line.toLower().startsWith("content-length:")) length = line.mid(15).trimmed().toInt();
    // With a 30-byte head and a length of 7, the request is whole at 30 + 4 + 7 = 41 bytes.
    if (data.size() < head_end + 4 + length) return;
    QList<QByteArray> first = head.left(head.indexOf('\r')).split(' ');
    Request request{first.value(0), first.value(1), data.mid(head_end + 4, length)};
    // This ends the life of data, so the request must have its copies by now.
    buffers_.remove(socket);
    if (request.path != "/favicon.ico") requests.append(request);
    // Pages and holds match without the query: /a?q=1 finds /a, while the recorded path keeps it.
    QByteArray path = request.path.left(request.path.indexOf('?') < 0 ? request.path.size()
                                                                      : request.path.indexOf('?'));
    if (held_.contains(path)) return;
    QByteArray body = pages_.value(path, "<html><body>ok</body></html>");
    socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nConnection: close\r\n"
                  "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    // Qt closes the socket only once the queued answer is written.
    socket->disconnectFromHost();
  }

  QTcpServer server_;
  QMap<QByteArray, QByteArray> pages_;
  QVector<QByteArray> held_;
  QMap<QTcpSocket*, QByteArray> buffers_;
};

}  // namespace webpane::test
