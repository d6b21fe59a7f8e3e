#pragma once
// Streamed SHA-1 of one whole file: constant memory (one read buffer), any size, abortable.
// Pure function of the file's bytes; the hashing threads and the background hasher call it.

#include <QByteArray>
#include <QString>

#include <memory>

#include <atomic>

class FileHasher
{
public:
    enum Result {
        Ok = 0,
        Missing,     // no such file (or not a regular file)
        Unreadable,  // could not be opened or a read failed
        Aborted,     // the abort flag was raised while reading
    };

    struct Outcome
    {
        Result result = Missing;
        QByteArray hex;     // 40 lower-case hex characters when result is Ok, else empty
        qint64 bytes = 0;   // bytes read
        QString error;      // readable reason when result is not Ok
    };

    // A SHA-1 taken over bytes as they come (a download's chunks as they are written).
    class Running
    {
    public:
        Running();
        ~Running();
        Running(const Running &) = delete;
        Running &operator=(const Running &) = delete;
        void add(const char *data, qint64 size);
        // 40 lower-case hex characters; the digest starts afresh after it.
        QByteArray finish();

    private:
        struct Context;
        std::unique_ptr<Context> m_context;
    };

    // Reads the file in blocks of blockSize bytes; checks *abort (when given) between blocks.
    static Outcome sha1OfFile(const QString &path, const std::atomic_bool *abort = nullptr,
                              int blockSize = kDefaultBlockSize);
    // Adds the file's first bytes bytes (all of it when negative) to running; the outcome carries
    // no digest. A file shorter than bytes is Unreadable.
    static Outcome addFile(Running &running, const QString &path, qint64 bytes = -1,
                           const std::atomic_bool *abort = nullptr, int blockSize = kDefaultBlockSize);

    // SHA-1 of a byte string as 40 lower-case hex characters (tests and small bodies).
    static QByteArray sha1Hex(const QByteArray &data);

    // Two hash texts equal without regard to letter case, each taken up to its first zero byte.
    static bool sameHash(const QByteArray &a, const QByteArray &b);

    static constexpr int kDefaultBlockSize = 1 << 20;

    // Tests only: called on the reading thread as the read of each file begins, with its path. A
    // test holds a read there as a share that stopped answering would: no abort flag reaches it.
    using ReadHook = void (*)(const QString &path);
    static void setReadHookForTests(ReadHook hook);
};
