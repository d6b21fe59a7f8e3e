/*
 * Turns one network reply into a stream of data pieces followed by one result code. get() wraps
 * each reply in a QtFetch, whose handlers for data, redirects, the end of the reply and silence
 * can each lead to finish(). Body bytes are passed on only when the status is 2xx, and m_done
 * keeps a second ending from being reported.
 */
#include "QtUpdateNetwork.h"

#include "UpdateConfig.h"

#include <QDebug>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

namespace {

// Bytes Qt may hold for one reply before the body is written out.
constexpr qint64 kReadBuffer = 256 * 1024;

class QtFetch : public UpdateFetch
{
public:
    QtFetch(QNetworkReply *reply, int timeoutMs, QObject *parent)
        : UpdateFetch(parent)
        , m_reply(reply)
    {
        reply->setParent(this);
        reply->setReadBufferSize(kReadBuffer);
        // The limit counts from the last sign of life, not from the start: with 30000 ms a long
        // download goes on as long as no gap reaches 30 seconds.
        m_silence.setSingleShot(true);
        m_silence.setInterval(timeoutMs);
        connect(&m_silence, &QTimer::timeout, this, [this] {
            qWarning().noquote() << "update request timed out:" << m_reply->url().toString();
            finish(QNetworkReply::TimeoutError);
        });
        connect(reply, &QNetworkReply::readyRead, this, &QtFetch::onReadyRead);
        connect(reply, &QNetworkReply::metaDataChanged, this, [this] { m_silence.start(); });
        connect(reply, &QNetworkReply::redirected, this, &QtFetch::onRedirected);
        connect(reply, &QNetworkReply::finished, this, &QtFetch::onFinished);
        m_silence.start();
    }

    void abort() override { finish(QNetworkReply::OperationCanceledError); }

private:
    void onReadyRead()
    {
        m_silence.start();
        if (!bodyIsContent())
            return; // left unread; the reply fails or finishes as something that is not content
        while (m_reply && m_reply->bytesAvailable() > 0) {
            const QByteArray piece = m_reply->read(64 * 1024);
            if (piece.isEmpty())
                break;
            // A receiver may abort or delete this fetch while handling the piece, so both are
            // checked before a member is used again.
            QPointer<QtFetch> self(this);
            emit data(piece);
            if (!self || m_done)
                return;
        }
    }

    void onRedirected(const QUrl &target)
    {
        // Under the user-verified policy the reply waits for redirectAllowed(); a refused target
        // ends the fetch instead.
        const QUrl from = m_reply->url();
        if (!UpdateConfig::isSafeRedirect(from, target)) {
            qWarning().noquote() << "update redirect refused:" << from.toString() << "->" << target.toString();
            finish(QNetworkReply::InsecureRedirectError);
            return;
        }
        emit m_reply->redirectAllowed();
    }

    void onFinished()
    {
        if (m_done)
            return;
        const int error = m_reply->error();
        if (error != QNetworkReply::NoError) {
            finish(error);
            return;
        }
        if (!bodyIsContent()) {
            qWarning().noquote() << "update answer is no content: HTTP" << status() << m_reply->url().toString();
            finish(QNetworkReply::UnknownContentError);
            return;
        }
        // Passes on what is still buffered, so the last pieces go out before the final code.
        onReadyRead();
        if (!m_done)
            finish(0);
    }

    int status() const
    {
        // Gives 0 when the reply has no HTTP status, which bodyIsContent() rejects.
        return m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    }

    // Only a 2xx answer carries the content; a 3xx that was not followed never becomes a file.
    bool bodyIsContent() const
    {
        const int s = status();
        return s >= 200 && s < 300;
    }

    void finish(int error)
    {
        if (m_done)
            return;
        m_done = true;
        m_silence.stop();
        if (m_reply) {
            // Disconnected before abort(), which would otherwise bring the reply's finished signal
            // back into this object.
            m_reply->disconnect(this);
            if (error != 0)
                m_reply->abort();
        }
        emit finished(error);
    }

    QPointer<QNetworkReply> m_reply;
    QTimer m_silence;
    bool m_done = false;
};

} // namespace

// Zero or a negative limit becomes 30000 ms, since a zero interval would time out a request at
// once.
QtUpdateNetwork::QtUpdateNetwork(int transferTimeoutMs)
    : m_manager(std::make_unique<QNetworkAccessManager>())
    , m_timeoutMs(transferTimeoutMs > 0 ? transferTimeoutMs : 30000)
{
}

// Defined here because the header only forward-declares QNetworkAccessManager, and destroying the
// unique_ptr needs the full type.
QtUpdateNetwork::~QtUpdateNetwork() = default;

UpdateFetch *QtUpdateNetwork::get(const QString &address, QObject *parent)
{
    QNetworkRequest request(QUrl(address, QUrl::TolerantMode));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    return new QtFetch(m_manager->get(request), m_timeoutMs, parent);
}
