#pragma once
// The repair offer (template 114). Its states:
//
//   choosing --OK, choice 0--> starting --started--> waiting (marquee) --ended 0--> full bar, 1.5 s --> ends 0
//      ^                          |  \--refused prompt (1223)--> choosing   \--ended otherwise--> ends IDOK
//      |                          \--other failure--> ends IDOK
//   OK with choice 1 ends IDCANCEL; choice 2 writes NoEngineLight 1 and ends IDCANCEL.
//   Cancel or the close box ends IDCANCEL in any state; the elevated copy is then not awaited.
//
// The elevated copy's end comes through the program's waitable set: the dialog waits on its
// process handle there.

#include "CFixDriver.h"
#include "CWinWaitableSet.h"

#include <QDialog>
#include <QIcon>
#include <QTimer>

class QButtonGroup;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;

class CFixDriver::CFixItDlg : public QDialog, public IWinWaitable
{
public:
    enum : int { IDD = 114, IDC_ICON = 1083, IDC_TEXT = 1084, IDC_REPAIR = 1085, IDC_NOT_NOW = 1086,
                 IDC_NEVER = 1087, IDC_PROGRESS = 1065, TIMER_DONE = 3 };
    static constexpr int kSuccessDelayMs = 1500;
    static constexpr int kMarqueeStepMs = 30;

    explicit CFixItDlg(QWidget *parent = nullptr);
    ~CFixItDlg() override;

    // IWinWaitable
    std::uint32_t GetWaitHandle(int *handle) override;
    void OnSignaled(bool signaled) override;

    std::int32_t Choice() const { return m_choice; }
    bool ShieldShown() const;
    // How long the full bar stays before the dialog ends (tests).
    void SetSuccessDelay(int ms) { m_doneTimer.setInterval(ms); }

    void reject() override; // IDCANCEL, never 0 (0 means repaired)

private:
    void OnInitDialog();
    void DoDataExchange();
    void OnChoiceClicked();
    void OnOK();
    void DoIt();
    void OnTimer();
    void CloseProcess();

    std::int32_t m_choice = 0;
    QLabel *m_icon = nullptr;
    QLabel *m_text = nullptr;
    QButtonGroup *m_choices = nullptr;
    QProgressBar *m_progress = nullptr;
    QPushButton *m_ok = nullptr;
    QIcon m_okIcon; // the style's own, shown where it has no shield
    QPushButton *m_cancel = nullptr;
    QString m_programPath;
    QString m_parameters;
    int m_process = -1;
    QTimer m_doneTimer;
};
