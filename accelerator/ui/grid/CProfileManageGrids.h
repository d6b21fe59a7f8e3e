#pragma once
// What the profile manager does with its three rule grids (programs, web addresses, content
// types): making them in place of their placeholders with their columns and choice lists,
// adding, removing and checking rows, the program browse, the duplicate rule, and collecting the
// rows back into a profile. The profile manager's window owns one and shows its messages.

#include "CProfileRecord.h"
#include "ReportGrid.h"

#include <QHash>
#include <QObject>
#include <QPointer>

#include <functional>

class CProfileManageGrids : public QObject, public IRuleGridOwner
{
    Q_OBJECT
public:
    explicit CProfileManageGrids(QObject *parent = nullptr);
    ~CProfileManageGrids() override;

    // Replaces the three placeholders (22061 content types, 22114 programs, 22115 addresses) by
    // grids of the same rectangle; false when one is missing (the manager then cancels itself).
    bool createGrids(QWidget *contentPlaceholder, QWidget *programPlaceholder, QWidget *addressPlaceholder);

    ReportGrid *programGrid() const { return m_programGrid; }
    ReportGrid *addressGrid() const { return m_addressGrid; }
    ReportGrid *contentGrid() const { return m_contentGrid; }
    const ReportChoices &programChoices() const { return *m_programChoices; }

    // The rows of a profile (the manager shows the selected one).
    void showProfile(const BvlProfile &profile);
    // Commands 22093, 22094, 22095.
    void addRule(BvlRuleKind kind);
    // The profile's description and its three rule lists from the grids; empty program and
    // address rows leave their grids.
    void collectRules(BvlProfile *profile, const QString &description);

    // IRuleGridOwner
    bool isDuplicateTarget(ReportGrid *grid, int row, const QString &value) override;
    int getIconIndex(const QString &icon) override;
    void showCellMessage(int stringId) override;
    void postBrowseProgram(CProfileTargetAppRecordItem *cell) override;

    // Seams of the window: its message frame, and the open-file dialog (tests answer both).
    void setMessageShower(std::function<void(int stringId)> show) { m_showMessage = std::move(show); }
    void setFileChooser(std::function<QString(const QString &filter)> choose) { m_chooseFile = std::move(choose); }

public slots:
    void OnGridValueChanged();
    void OnGridChecked(int row, int column);
    void OnGridItemClick(int row, int column);
    void OnAddressHyperlink(int row, int column);
    void OnFieldFocus();
    void OnBrowseProgram(CProfileTargetAppRecordItem *cell);

signals:
    // The modified flag is set and the button states want refreshing.
    void modified();

private:
    ReportGrid *makeGrid(QWidget *placeholder);
    void addColumns();
    void buildProgramChoices(const QList<ReportChoices::Choice> &first = {});
    void addRow(ReportGrid *grid, BvlRuleKind kind, const BvlProfileRule &rule);
    static QString rowText(BvlRuleKind kind);
    static QString targetOf(const CProfileRecord *record);

    QPointer<ReportGrid> m_programGrid;
    QPointer<ReportGrid> m_addressGrid;
    QPointer<ReportGrid> m_contentGrid;
    std::shared_ptr<ReportChoices> m_programChoices;
    std::shared_ptr<ReportChoices> m_contentChoices;
    QList<QPixmap> m_images;
    QHash<QString, int> m_iconIndex;
    std::function<void(int)> m_showMessage;
    std::function<QString(const QString &)> m_chooseFile;
};
