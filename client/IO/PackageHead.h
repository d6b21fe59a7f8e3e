#pragma once
// Wire headers of the farm protocol, the process-wide sequence counter and the check value.
// The local farm server uses this same code, so both sides always agree.

#include "Protocol.h"

#include <QByteArray>
#include <QMetaType>
#include <QtGlobal>

enum farmLinkType_e {
    FARM_LINK_BUSINESS = 0,
    FARM_LINK_UPLOAD = 1,
    FARM_LINK_DOWNLOAD = 2,
    FARM_LINK_QUERY = 3,
};

enum sendType_e {
    SEND_TYPE_FILE_DATA = 0,
    SEND_TYPE_REQUEST = 1,
};

Q_DECLARE_METATYPE(farmLinkType_e)
Q_DECLARE_METATYPE(sendType_e)

// Registers the two enums under their own names for queued connections (safe to call often).
void registerPackageMetaTypes();

// The next request sequence number: one atomic fetch-and-add, shared by every thread.
int takeSequenceNumber();

// Check value: FNV-1a over signed bytes of big-endian module, command and body, then the
// finaliser that the client and the farm's servers share.
int getHash(int module, int cmd);
int getHash(int module, int cmd, const QByteArray &body);
// The same over bytes in place (a chunk packet's body, without a copy).
int getHash(int module, int cmd, const char *body, qint64 size);
// The check values of several bodies under one module and command, each exactly as the one above
// gives it: the serial loops of up to sixteen bodies run side by side (AVX-512, else AVX2, else
// four in scalar registers), so one thread does the work of several in about the time of one.
void getHashes(int module, int cmd, const char *const *bodies, const qint64 *sizes, int *checks, int count);
// Bodies getHashes takes side by side in one vector: 16, 8, or 1 without a vector unit to use.
int hashVectorLanes();
// At most that many (16, 8, 1): the narrower paths are tested on a machine that has the wider.
void limitHashVectorLanes(int lanes);
inline int getHash(const proto::Command_c &c) { return getHash(c.module, c.cmd); }
inline int getHash(const proto::Command_c &c, const QByteArray &body) { return getHash(c.module, c.cmd, body); }

// The same check built up over a body that comes in parts; addCopy also copies the part to dst
// (a large body is read once for both).
class CheckValue_c
{
public:
    CheckValue_c(int module, int cmd);
    void add(const char *data, qint64 size);
    void addCopy(const char *data, qint64 size, char *dst);
    int value() const;

private:
    quint32 m_h;
};

// Request header, 28 bytes. Words are held in network order so serialising is a plain copy.
class SendPackageHead_c
{
public:
    static constexpr int kSize = 28;

    SendPackageHead_c(int length, int type, int check, int module, int cmd, int sn = -1);

    QByteArray toByteArray() const;
    int sequenceNumber() const;   // host order

    char head[4];
    qint32 nLength;
    qint32 nSn;
    qint32 nType;
    qint32 nHash;
    qint32 nModule;
    qint32 nCmd;
};

// Reply header, 36 bytes, parsed into host order.
class RecvPackageHead_c
{
public:
    static constexpr int kSize = 36;

    bool fromByteArray(const QByteArray &frame);

    char head[4] = {0, 0, 0, 0};
    qint32 nLength = 0;
    qint32 nSn = 0;
    qint32 nType = 0;
    qint32 nModule = 0;
    qint32 nCmd = 0;
    qint64 i64Value = 0;
    qint32 nState = 0;
};

// A request header read back in host order: the local farm server and tests read what a client sent.
struct ParsedRequestHead_c
{
    static constexpr int kSize = 28;

    qint32 nLength = 0;
    qint32 nSn = 0;
    qint32 nType = 0;
    qint32 nHash = 0;
    qint32 nModule = 0;
    qint32 nCmd = 0;

    // False (and nothing set) for fewer than 28 bytes; the magic is not tested here.
    bool fromByteArray(const QByteArray &packet);
    // The check value recomputed over module, command and the body that follows the header.
    bool checkMatches(const QByteArray &packet) const;
};

// Builds a whole request packet: header (type 0) and the body, hashed over module, command and body.
// sn -1 takes the next sequence number; *usedSn (when given) receives the number in the header.
QByteArray buildRequestPacket(int module, int cmd, const QByteArray &body, int sn = -1, int *usedSn = nullptr);

// Builds a reply frame as the farm's servers send it (the local farm server and tests use this).
QByteArray buildReplyPacket(int sn, int type, int module, int cmd, qint64 value, int state, const QByteArray &body);

// Magic bytes that start every frame in both directions.
constexpr char kPackageMagic[4] = {0x11, 0x12, 0x13, 0x14};
