#pragma once
// The cloud drives of a Maya project: one row per drive, a drive added under a letter the farm
// still offers, a drive removed from its row's menu, a double click opens the drive's folder.

#include "AnnouncementPage.h"
#include "WebDiskRecords.h"

#include <QStringList>

class ListStatusRow;
class QLabel;
class QPushButton;
class QTableWidget;
class StyledComboBox;

class FormProjectDrivers : public AnnouncementPage
{
    Q_OBJECT
public:
    explicit FormProjectDrivers(QWidget *parent = nullptr);
    void setProjectNum(const QString &projectnum);
    QString projectNum() const;
    void showRefreshing();
    // The project's drives and the drive letters the farm offers for a new one.
    void setDriversData(const QList<IdName_c> &drives, const QStringList &letters);
    // The offered letters that no drive has yet ("E:" is taken by a drive named "E").
    QStringList buildDriverList(const QStringList &letters) const;
    void setRowColor(int row, int type);

    QList<IdName_c> drives() const { return m_drives; }
    QStringList offeredLetters() const { return m_letters; }
    QStringList freeLetters() const { return m_freeLetters; }
    QTableWidget *table() const { return m_tableWidget; }
    StyledComboBox *letterBox() const { return m_comboBoxDrivers; }
    QPushButton *addButton() const { return m_pushButtonAddDriver; }
    ListStatusRow *statusRow() const { return m_status; }
    // The row's drive is removed after the question (a test answers it).
    void deleteDrive(int row);

signals:
    void signalCreateMayaDriver(QString projectnum, QString drivername);
    void signalRequestSkyDrive_mayaDrivers(QString projectnum, qint64 fileid);
    void signalDeleteMayaDriver(QString projectnum, qlonglong driverid);

public slots:
    void on_m_pushButtonAddDriver_clicked();
    void slotCellDoubleClicked(int row, int column);
    void slotCellEnter(int row, int col);

private:
    void buildForm();
    void showTextRow(const QString &text);
    void showContextMenu(const QPoint &pos);
    bool isDriveRow(int row) const;

    QString m_projectNum;
    QList<IdName_c> m_drives;
    QStringList m_letters;       // as the farm offered them
    QStringList m_freeLetters;   // what the combo box offers
    bool m_bEmpty = false;       // the table shows "空"
    int m_hoverRow = -1;
    ListStatusRow *m_status = nullptr;
    QLabel *m_label_addDrivers = nullptr;
    StyledComboBox *m_comboBoxDrivers = nullptr;
    QPushButton *m_pushButtonAddDriver = nullptr;
    QTableWidget *m_tableWidget = nullptr;
};
