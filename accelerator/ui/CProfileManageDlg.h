#pragma once
// The profile manager hosted on its frame: every profile of the settings model in the profile
// list, the selected one's description and rules in three grids (programs, web addresses,
// content types), and New, Copy, Rename, Delete and Save, each stored change written to the user
// profiles file at once. Default and policy profiles are read-only: their edits can only be kept
// as a copy under a new name.

#include "BvlTypes.h"
#include "CStandardDialog.h"
#include "IBvlWindow.h"

#include <QPixmap>

#include <functional>

struct BvlProfile;
class CCustomComboBox;
class CImageButton;
class CProfileManageGrids;
class CVEdit;
class QLabel;

class CProfileManageDlg : public CStandardDialog, public IBvlWindow
{
    Q_OBJECT
public:
    enum { IDD = 22003 };
    enum Control {
        IDC_PROFILES = 22007,
        IDC_DESCRIPTION = 22083,
        IDC_NEW = 22036,
        IDC_SAVE = 22018,
        IDC_COPY = 22029,
        IDC_DELETE = 22051,
        IDC_RENAME = 22048,
        IDC_CLOSE = 2,
        IDC_TAB_PROGRAMS = 1050,
        IDC_TAB_ADDRESSES = 1052,
        IDC_TAB_CONTENT = 1054,
        IDC_PICTURE_PROGRAMS = 1056,
        IDC_PICTURE_ADDRESSES = 1057,
        IDC_PICTURE_CONTENT = 1058,
        IDC_LABEL_PROFILE = 1055,
        IDC_LABEL_DESCRIPTION = 1059,
        IDC_GRID_PROGRAMS = 22114,
        IDC_GRID_ADDRESSES = 22115,
        IDC_GRID_CONTENT = 22061,
        ID_ADD_PROGRAM = 22093,
        ID_ADD_ADDRESS = 22094,
        ID_ADD_CONTENT = 22095,
    };
    static const QSize kSize;

    explicit CProfileManageDlg(CTranslucentDialog *frame);
    ~CProfileManageDlg() override;

    // The one open profile manager (null when none).
    static CProfileManageDlg *current();
    // The open-file dialog of the program browse: (parent, filter) -> chosen file or empty. Tests
    // replace it; null restores the standard dialog.
    using FileChooser = std::function<QString(QWidget *parent, const QString &filter)>;
    static void setFileChooser(FileChooser chooser);

    void cancelWindow() override { OnCancel(); }
    void OnCancel() override;
    void OnOK() override {}

    void OnNewProfile();
    void OnCopyProfile();
    void OnRenameProfile();
    void OnDeleteProfile();
    void OnSave();
    void OnProfileSelected();
    void OnDescriptionChanged();
    void OnUpdateButtons();
    void selectTab(int tab);

    // What tests and the screens read.
    CProfileManageGrids *grids() const { return m_grids; }
    const BvlProfile *selectedProfile() const { return m_pProfile; }
    bool selectedReadOnly() const { return m_bReadOnly; }
    bool modified() const { return m_bModified; }
    int currentTab() const { return m_nCurTab; }
    // Whether the stored window position was found (both values readable, neither -1).
    bool storedPositionFound() const { return m_bStoredPosition; }

protected:
    void OnInitDialog() override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createControls();
    void prepareButtons();
    void restorePosition();
    void storePosition();
    void fillProfileList();
    void selectProfile(const BvlProfile *profile, bool readOnly);
    // Saves the edits of the profile being left: as a copy when it is read-only or there is none.
    void saveLeftEdits();
    // Closes open cell editors with what they hold, so that a command sees every typed value.
    void finishEdits();
    // Shows "%s,Hresult:%d" of string 22068 when hr is a failure; true when it succeeded.
    static bool reportSave(HRESULT hr);
    bool busy() const;
    BvlProfile *editableProfile() const;
    void setModified();
    void paintBand(QPainter &p);

    CCustomComboBox *m_cbProfiles = nullptr;
    CVEdit *m_edDescription = nullptr;
    CImageButton *m_btnNew = nullptr;
    CImageButton *m_btnSave = nullptr;
    CImageButton *m_btnCopy = nullptr;
    CImageButton *m_btnDelete = nullptr;
    CImageButton *m_btnClose = nullptr;
    CImageButton *m_btnRename = nullptr;
    QLabel *m_tabCaption[3] = {};
    QLabel *m_tabPicture[3] = {};
    QLabel *m_labelProfile = nullptr;
    QLabel *m_labelDescription = nullptr;
    QWidget *m_placeholder[3] = {}; // programs, addresses, content types
    CProfileManageGrids *m_grids = nullptr;

    const BvlProfile *m_pProfile = nullptr;
    bool m_bReadOnly = false;
    bool m_bModified = false;
    bool m_bLoading = false;
    bool m_bStoredPosition = false;
    int m_nCurTab = 0;
    QPixmap m_tabImages[6]; // selected and unselected, per tab
    QPixmap m_band;         // bitmap 1032
    QPixmap m_bandScaled;   // the band at the window's width, redrawn when the width changes
    QFont m_fonts[5];       // A to E
};
