#pragma once
// The plug-in's network object: hands a job to the client, asks the price server for a price.
// One is made for each use and deleted right after it.

#include "TrelvixMessageTable.h"

#include "Win32.h"

#include <json/value.h>

#include <atomic>
#include <string>

// 1 when a process named exactly "Korvane.exe" runs, else 0.
int isClientRunning();

// The whole text of a PluginFrame: the 4-byte little-endian length and the JSON bytes.
std::string pluginFrameHeader(std::size_t jsonBytes);

// Appends to getPrice.txt under the one lock all price queries share (emptied past 50000 bytes
// when emptyIfLarge is set).
void appendPriceLog(const std::string &ansiText, bool emptyIfLarge = false);

class TrelvixNet
{
public:
    TrelvixNet();

    // Starts the client (never elevated, only the client's own program file); the caller waits 4 s.
    void startClient();
    // Adds priceparams to the job, sends it to the client as one frame, logs it, tells the user.
    void sendJobToClient(Json::Value &job, const Json::Value &priceParams);

    void priceHost();
    // The JSON part of the price server's answer, or empty (errorText then says why, if known).
    std::string requestPrice(Json::Value &priceParams, int speed, int rateFlag);
    std::string httpPost(const std::string &body, std::string &log);
    int connectAndSendData(const std::string &host, int port, const char *request, std::size_t length,
                           std::string &log, char *reply, std::size_t *replySize);

    // The request exactly as it goes on the wire.
    std::string buildRequest(const std::string &body) const;
    // The form value: the JSON with "%", "&" and "+" percent-encoded.
    static std::string formEncode(const std::string &json);
    // Where the client takes jobs: 127.0.0.1 and this port.
    static int jobPort();

    TrelvixMessageTable messages;
    std::string hostName;
    std::string hostHeader;
    int hostPort = 80;
    std::wstring errorText;
    // The wait for each piece of the reply (10 s and 1000 us); tests shorten it.
    long replyWaitSeconds = 10;
    long replyWaitMicroseconds = 1000;
    // The whole reply never takes longer than this, however the server dribbles.
    long queryTimeoutMs = 10000;
    // Set by the owner to abandon the query (looked at every 100 ms of waiting).
    const std::atomic<bool> *abort = nullptr;
    // How the last reply's reading ended: by the length it gave (Content-Length or its chunk), by
    // the server closing, by a wait running out, by the buffer filling, or abandoned.
    enum class ReplyEnd { None, Length, Closed, Waited, Full, Abandoned };
    ReplyEnd replyEnd = ReplyEnd::None;
};
