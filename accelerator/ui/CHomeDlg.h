#pragma once
// The home window: the prioritisation and teaming switches, the current and the teaming profile,
// the rates of up to three network interfaces, the profile manager and the help file. A skinned,
// modeless dialog that the model creates, refreshes and destroys; it reads every value from the
// model, changes settings only through it and calls the host back after every change made here.

#include "CPolicyWatch.h"
#include "CSkinDialog.h"
#include "IBvlWindow.h"

#include <QTimer>

class CCustomComboBox;
class CCustomGroupBox;
class CImageButton;
class CMainControl;
class QLabel;

class CHomeDlg : public CSkinDialog, public IBvlHomeWindow
{
    Q_OBJECT
public:
    enum {
        IDD = 22001,
        IDC_PROFILE = 22082, IDC_TEAMING_PROFILE = 22112, IDC_RATES_GROUP = 22033, IDC_PRIORITIZATION = 22057,
        IDC_TEAMING = 22059, IDC_MANAGE = 22013, IDC_SECOND_GROUP = 22023, IDC_PROFILE_CAPTION = 22081,
        IDC_TEAMING_CAPTION = 22106, TIMER_FOCUS = 1002
    };
    static constexpr int kRows = 3;
    static constexpr int kWidth = 294;
    static constexpr int kFocusDelayMs = 300;
    // The ids of a row's name, incoming, incoming caption, outgoing and outgoing caption labels.
    static const int kRowIds[kRows][5];

    // parent: the host's window id, or null for none.
    CHomeDlg(CMainControl *model, void *parent);
    ~CHomeDlg() override;

    // IBvlHomeWindow
    void postRefresh(bool evenHidden, bool relayout) override;
    void sendRefresh(bool evenHidden, bool relayout) override;
    void showAndRaise() override;
    bool isWindowVisible() const override;
    void cancelWindow() override;
    void releaseWindow() override;

    // WM_SETTINGCHANGE: section "Policy" with flags 0 is a policy change.
    void OnSettingChange(quint32 flags, const QString &section);
    // The tooltip text of a control as it would show now.
    QString ToolTipText(int id) const;
    // The localized help file OnHelp opens: "<program>.chm" in the folder of the first of the
    // languages (the library's own, then the user's preferred ones) that has it as a file; "" for none.
    static QString FindHelpFile(const QString &program, quint16 language, const QStringList &uiLanguages);
    CPolicyWatch *policyWatch() { return &m_policyWatch; }
    static bool ProfileManagerOpen();

    void accept() override; // Enter: hides
    void reject() override; // Escape, close: hides

protected:
    void OnHelp() override;
    void paintEvent(QPaintEvent *event) override; // OnEraseBkgnd
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void OnInitDialog();
    void CreateControls();
    void RestorePosition();
    void OnRefresh(bool evenHidden, bool relayout);
    void UpdateView(bool relayout);
    void ReloadProfiles();
    void InvalidateRates();
    void OnPrioritizationClicked();
    void OnTeamingClicked();
    void OnProfileChanged(int index);
    void OnTeamingProfileChanged(int index);
    void OnManageProfiles();
    void OnTimer();
    void FocusClose();
    void StorePosition();
    static int SelectComboText(CCustomComboBox *box, const QString &name);

    CMainControl *m_model;
    CCustomComboBox *m_profiles = nullptr;
    CCustomComboBox *m_teamingProfiles = nullptr;
    QLabel *m_rows[kRows][5] = {};
    CCustomGroupBox *m_ratesGroup = nullptr;
    CCustomGroupBox *m_secondGroup = nullptr;
    CImageButton *m_prioritization = nullptr;
    CImageButton *m_teaming = nullptr;
    CImageButton *m_manage = nullptr;
    QLabel *m_profileCaption = nullptr;
    QLabel *m_teamingCaption = nullptr;
    QFont m_rowFont;
    QFont m_groupFont;
    QTimer m_focusTimer;
    CPolicyWatch m_policyWatch;
    bool m_updating = false;
    int m_modalDepth = 0;
    bool m_releasePending = false;
    bool m_positionStored = false;
};
