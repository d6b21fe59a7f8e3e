#pragma once
// The home window, in its least form: the prioritisation and teaming switches, the current and
// the teaming profile, and the rates of up to three network interfaces. It shows the settings
// model, changes it only through the model's operations and calls the host back after every
// change the user makes here. Modeless; created, refreshed and destroyed by the model.

#include "CPolicyWatch.h"
#include "IBvlWindow.h"

#include <QDialog>

class CMainControl;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;

class CHomeDlg : public QDialog, public IBvlHomeWindow
{
    Q_OBJECT
public:
    static constexpr int kMaxInterfaceRows = 3;

    // parent: the host's window id, or null for none.
    CHomeDlg(CMainControl *model, void *parent);
    ~CHomeDlg() override;

    // IBvlHomeWindow
    void postRefresh(bool evenHidden, bool relayout) override;
    void sendRefresh(bool evenHidden, bool relayout) override;
    void showAndRaise() override;
    bool isWindowVisible() const override;
    void cancelWindow() override;

    CPolicyWatch *policyWatch() { return &m_policyWatch; }

private slots:
    void OnPrioritizationClicked();
    void OnTeamingClicked();
    void OnProfileSelected(int index);
    void OnTeamingProfileSelected(int index);
    void OnPolicyChanged();

private:
    void OnRefresh(bool evenHidden, bool relayout);
    void UpdateView(bool relayout);
    void ReloadProfiles();

    CMainControl *m_model;
    bool m_updating = false;
    QCheckBox *m_prioritization = nullptr;
    QCheckBox *m_teaming = nullptr;
    QLabel *m_profileCaption = nullptr;
    QComboBox *m_profiles = nullptr;
    QComboBox *m_teamingProfiles = nullptr;
    QGroupBox *m_interfaceBox = nullptr;
    QLabel *m_rowName[kMaxInterfaceRows] = {};
    QLabel *m_rowIn[kMaxInterfaceRows] = {};
    QLabel *m_rowOut[kMaxInterfaceRows] = {};
    QLabel *m_rowInCaption[kMaxInterfaceRows] = {};
    QLabel *m_rowOutCaption[kMaxInterfaceRows] = {};
    CPolicyWatch m_policyWatch;
};
