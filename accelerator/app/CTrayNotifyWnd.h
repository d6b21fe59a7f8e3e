#pragma once
// The program's hidden window: a local socket server ("Brannic-Accelerator-Main" in the runtime
// folder, mode 0600) that other programs reach with a 20-byte message, little-endian
// {u32 message (0 the interprocess message, 0x10 WM_CLOSE, 0x8002 show the home window), u64 wParam,
// i64 lParam}, answered with an i64. It holds the binding of the GUI library.

#include "CBvlUI.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>

class QLocalServer;
class QLocalSocket;

class CTrayNotifyWnd : public QObject
{
    Q_OBJECT
public:
    static constexpr std::uint32_t kInterprocessMessage = 0;
    static constexpr std::uint32_t WM_CLOSE_ = 0x10;
    // Velocast's own: a start with -show asks the running copy for the library's home window.
    static constexpr std::uint32_t kShowHomeMessage = 0x8002; // WM_APP + 2
    static const char kServerName[]; // "Brannic-Accelerator-Main"

    CTrayNotifyWnd();
    ~CTrayNotifyWnd() override; // WM_DESTROY: unloads the library and ends the loop

    // Listens and applies the configuration; raises on failure.
    void Create();
    void OnClose();
    std::int64_t OnInterprocessMessage(std::uint64_t wParam, std::int64_t lParam);
    // The library's home window; 0, or the library's failure (nothing shown).
    std::int64_t ShowHomeWindow();
    // One message as the socket delivers it; exceptions that escape go to the application.
    std::int64_t Dispatch(std::uint32_t message, std::uint64_t wParam, std::int64_t lParam);

    // How often a close inside a modal dialog checks whether the dialog has ended.
    static void SetCloseCheckPeriod(int ms);

    bool QuitFlag() const { return m_quit; }
    CBvlUI::CDll &Dll() { return m_dll; }

    // <runtime folder>/Brannic-Accelerator-Main; "" without a private runtime folder.
    static QString ServerPath();
    // Sends one message and waits (bounded) for the answer; false when nobody answers.
    static bool Send(std::uint32_t message, std::uint64_t wParam, std::int64_t lParam, std::int64_t *answer,
                     int timeoutMs = 2000);
    // The same to the hidden window listening at server (another user's copy, for a test run as root).
    static bool SendTo(const QString &server, std::uint32_t message, std::uint64_t wParam, std::int64_t lParam,
                       std::int64_t *answer, int timeoutMs = 2000);

signals:
    void destroyed_(); // the window object is going away

private:
    void OnReadyRead(QLocalSocket *socket);
    void DestroyWhenOutermost();

    static int s_closeCheckMs;
    QTimer m_closeCheck;

    QLocalServer *m_server = nullptr;
    CBvlUI::CDll m_dll;
    bool m_quit = false;
};
