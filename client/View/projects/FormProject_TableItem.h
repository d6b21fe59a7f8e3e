#pragma once
// One project as a row of the project lists: software picture, name, number, start time, owner,
// the detail button, the job count and the state. A closed project's row is greyed and inert;
// the mouse entering any row is still reported so that the list can highlight it.

#include "ProjectListModel.h"
#include "WebDiskRecords.h"

#include <QWidget>

class QLabel;
class QPushButton;

class FormProject_TableItem : public QWidget
{
    Q_OBJECT
public:
    explicit FormProject_TableItem(const RecvProjectList_c &project, QWidget *parent = nullptr);

    // Shows another project in the same widgets: a list reuses its cards from page to page.
    void setProject(const RecvProjectList_c &project);
    // The sheet a card of this project has on a row of this colour (none: no row yet).
    static QString styleSheetFor(const RecvProjectList_c &project, const QString &rowColour);

    const RecvProjectList_c &project() const { return m_project; }
    bool isInProgress() const { return ProjectListModel::isInProgress(m_project); }
    // The row's background ("#ffffff", "#f2f7fd", "#d3e2f4"), painted behind every widget of the card.
    void setRowColour(const QString &colour);
    QString rowColour() const { return m_rowColour; }

signals:
    void signalDetail(QString projectnum);
    void signalJobList(QString projectnum);
    void signalEnter(QString projectnum);

public slots:
    void slotDetail();
    void slotJobList();

protected:
    void enterEvent(QEvent *event) override;

private:
    void setupUi();
    void applyStyle();
    static QString baseStyleFor(const RecvProjectList_c &project);

    RecvProjectList_c m_project;
    QString m_baseStyle;
    QString m_rowColour;
    QPushButton *m_pushButtonProjectIcon = nullptr;
    QPushButton *m_pushButtonProjectName = nullptr;
    QLabel *m_labelProjectNum = nullptr;
    QLabel *m_labelProjectTime = nullptr;
    QLabel *m_labelProjectOwner = nullptr;
    QPushButton *m_pushButtonProjectDetail = nullptr;
    QPushButton *m_pushButtonProjectJobCount = nullptr;
    QPushButton *m_pushButtonProjectStatePic = nullptr;
    QLabel *m_labelProjectStateText = nullptr;
};
